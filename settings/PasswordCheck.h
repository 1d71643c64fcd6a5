#pragma once

#include <QDialog>

// Prompt that asks for the settings password.
class TfrmPasswordCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordCheck(QWidget* parent = nullptr);
};
