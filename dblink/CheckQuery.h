#pragma once

#include <QDialog>

// Shows a query template turned into SQL.
class TfrmCheckQuery : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckQuery(QWidget* parent = nullptr);
};
