#include "Preview.h"

#include "AppInfo.h"

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Лист нетрудоспособности - предварительный просмотр"));
    noteWindowCreated(QStringLiteral("TfrmPreview"));
}
