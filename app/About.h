#pragma once

#include <QDialog>

class QLabel;

// Information window: the application title as the version line, the icon and a short text.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QLabel* lbVersion = nullptr;
    QLabel* lbText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
