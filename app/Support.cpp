#include "Support.h"

#include "AppInfo.h"

TfrmSupport::TfrmSupport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Поддержка"));
    noteWindowCreated(QStringLiteral("TfrmSupport"));
}
