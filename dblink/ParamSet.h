#pragma once

#include <QDialog>

// Database configuration window: connection, query templates, matching list.
class TfrmParamSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParamSet(QWidget* parent = nullptr);
};
