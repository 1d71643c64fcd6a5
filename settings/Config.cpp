#include "Config.h"

#include "AppInfo.h"

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Настройка параметров..."));
    noteWindowCreated(QStringLiteral("TfrmConfig"));
}
