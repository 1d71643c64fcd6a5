// Saving and opening certificates: text files when the storage type is 0.

#include "AppInfo.h"
#include "CertificateFile.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "TextUtils.h"

namespace {
const QString kFileFilter = QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)");
}

QString TfrmMain::proposedFileName() const {
    const QString name = fieldText(QStringLiteral("edPatientSurName")).trimmed() +
                         QLatin1Char(' ') + fieldText(QStringLiteral("edPatientName")).trimmed() +
                         QLatin1Char(' ') +
                         fieldText(QStringLiteral("edPatientSecondName")).trimmed();
    return QStringLiteral("ЛН - ") + CollapseSpaces(name);
}

void TfrmMain::btnSaveClick() {
    if (SaveType == 0) SaveListToFile();
}

void TfrmMain::btnLoadClick() {
    if (SaveType == 0) LoadListFromFile();
}

void TfrmMain::SaveListToFile() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.caption = QStringLiteral("Сохранить листок нетрудоспособности");
    request.directory = programFolder();
    request.fileName = proposedFileName();
    request.filter = kFileFilter;
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString path = prompter().fileDialog(request);
    if (path.isEmpty()) return;
    SaveQuendral(path, *this);
}

void TfrmMain::LoadListFromFile() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.caption = QStringLiteral("Открыть листок нетрудоспособности");
    request.directory = programFolder();
    request.filter = kFileFilter;
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = prompter().fileDialog(request);
    if (path.isEmpty()) return;  // the certificate on the window stays as it is
    ResetFields();
    SetWarningOff();
    LoadQuendral(path, *this);
}
