#include "Data.h"

#include "AppInfo.h"

TfrmData::TfrmData(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("frmData"));
    noteWindowCreated(QStringLiteral("TfrmData"));
}
