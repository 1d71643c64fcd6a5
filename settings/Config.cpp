#include "Config.h"

#include "AppInfo.h"
#include "PrintSettings.h"

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Настройка параметров..."));
    noteWindowCreated(QStringLiteral("TfrmConfig"));
    // The settings are in effect from the creation of this window on.
    LoadSettings();
}
