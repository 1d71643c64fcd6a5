#pragma once

#include <QDialog>

// Support window: shows Support.rtf from the program's folder.
class TfrmSupport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSupport(QWidget* parent = nullptr);
};
