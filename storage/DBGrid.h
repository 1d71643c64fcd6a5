#pragma once

#include <QDialog>

// Register window: the rows of one query in a grid, to browse, search, edit and pick.
class TfrmDBGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDBGrid(QWidget* parent = nullptr);
};
