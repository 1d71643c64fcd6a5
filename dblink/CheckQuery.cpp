#include "CheckQuery.h"

#include "AppInfo.h"

TfrmCheckQuery::TfrmCheckQuery(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCheckQuery"));
    setWindowTitle(QStringLiteral("Результат обработки текста запроса"));
    noteWindowCreated(QStringLiteral("TfrmCheckQuery"));
}
