#include "DBGrid.h"

#include "AppInfo.h"

TfrmDBGrid::TfrmDBGrid(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBGrid"));
    setWindowTitle(QStringLiteral("База данных"));
    noteWindowCreated(QStringLiteral("TfrmDBGrid"));
}
