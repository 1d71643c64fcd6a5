#include "ParamSet.h"

#include "AppInfo.h"

TfrmParamSet::TfrmParamSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParamSet"));
    setWindowTitle(QStringLiteral("Настройка запросов к БД и соответствия данных"));
    noteWindowCreated(QStringLiteral("TfrmParamSet"));
}
