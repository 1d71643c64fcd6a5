#include "PasswordCheck.h"

#include "AppInfo.h"

TfrmPasswordCheck::TfrmPasswordCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPasswordCheck"));
    setWindowTitle(QStringLiteral("Подтверждение пароля..."));
    noteWindowCreated(QStringLiteral("TfrmPasswordCheck"));
}
