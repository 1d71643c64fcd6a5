// Saving and opening certificates: text files when the storage type is 0, rows of the
// certificate register when it is 1.

#include <QDir>

#include "AppInfo.h"
#include "CertificateFile.h"
#include "Commands.h"
#include "DBGrid.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "QueryTemplates.h"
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
    if (!entriesAreValid()) return;
    if (SaveType == 0) SaveListToFile();
    if (SaveType == 1) SaveListToDatabase();
}

void TfrmMain::btnLoadClick() {
    if (SaveType == 0) LoadListFromFile();
    if (SaveType == 1) ShowQuendrals();
}

void TfrmMain::btnUpdateClick() {
    if (!entriesAreValid()) return;
    const MsgButton answer =
        showMessage(QStringLiteral("Подтверждение обновления"),
                    QStringLiteral("Запись в базе данных будет заменена текущими данными.\r\n\r\n"
                                   "Заменить?"),
                    MsgIcon::Question, mbYes | mbNo, mbNo);
    if (answer == mbNo) return;
    if (SaveType == 1) UpdateListInDatabase();
}

// --- Certificate register ----------------------------------------------------------------------

TfrmDBGrid* TfrmMain::registerWindow() {
    if (!windows_->dbGrid) windows_->dbGrid = new TfrmDBGrid(this);
    return windows_->dbGrid;
}

void TfrmMain::SaveListToDatabase() {
    // No check comes first and nothing tests for a duplicate: the template decides. A write
    // that adds no row, or more than one, is said.
    ExecTemplateWrite(tplInsertQuendral, certificate());
    showStatus(QStringLiteral("ЛН внесен в реестр"));
    // The form is now the new row, whose key the program does not know: an update must not
    // find the row read before through its key.
    clearLoadedRow();
}

void TfrmMain::UpdateListInDatabase() {
    // The template's own condition decides which row is replaced; a condition that finds no
    // row or several is said (several are rolled back). Fields of the update that neither came
    // from the row read nor were typed since would write their empty values over stored ones.
    requireConnectionFor(tplUpdateQuendral);
    requireTemplate(tplUpdateQuendral);
    const QStringList untouched = untouchedPlaceholders(templateText(tplUpdateQuendral), certificate());
    if (!untouched.isEmpty()) {
        QStringList lines;
        for (const QString& p : untouched) lines << QStringLiteral("  ") + placeholderCaption(p);
        const QString text =
            QStringLiteral(
                "Эти поля ЛН не были прочитаны из базы данных (в списке соответствий "
                "нет поля прочитанной строки для них) и не введены после чтения:\r\n") +
            lines.join(QStringLiteral("\r\n")) +
            QStringLiteral(
                "\r\n\r\nОбновление запишет в базу их пустые значения вместо "
                "сохранённых. Обновить запись всё равно?");
        if (showMessage(QStringLiteral("Подтверждение обновления"), text, MsgIcon::Warning,
                        mbYes | mbNo, mbNo) != mbYes)
            return;
    }
    ExecTemplateWrite(tplUpdateQuendral, certificate());
    showStatus(QStringLiteral("ЛН обновлен в реестре"));
}

void TfrmMain::ShowQuendrals() {
    // "Прочитать" of the register window then loads a whole certificate.
    RegisterTarget = this;
    // An empty list template is a configuration not yet complete, and is named as such.
    requireConnection(QStringLiteral("реестр не прочитан"));
    requireTemplate(tplSelectView);
    openRegister(templateText(tplSelectView));
}

void TfrmMain::openRegister(const QString& templateText) {
    using Pick = TfrmDBGrid::PickTarget;
    const QString list = registerTargetList();
    const Pick target = registerTargetIsCertificate() ? Pick::Certificate
                        : list.isEmpty()              ? Pick::None
                                                      : Pick::ListText;
    TfrmDBGrid* window = registerWindow();
    window->OpenAdoQuery(templateText, certificate(), target);
    const TfrmDBGrid::RegisterPick& pick = window->pick();
    if (pick.kind == Pick::ListText) setFieldText(list, pick.text);
    if (pick.kind == Pick::Certificate) showRegisterRow(pick.row, pick.keyFields);
}

void TfrmMain::showRegisterRow(const QSqlRecord& row, const QStringList& keyFields) {
    show(certificateFromRow(row));
    // The row is kept for the update; values that found no field of the certificate are named.
    const QStringList unmatched = noteLoadedRow(row, certificate(), keyFields);
    if (!unmatched.isEmpty())
        showMessage(QStringLiteral("Чтение ЛН из базы данных"), unmatchedFieldsText(unmatched),
                    MsgIcon::Warning);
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
    SaveQuendral(path, certificate());
    showStatus(QStringLiteral("ЛН сохранен в файл \"%1\"").arg(QDir::toNativeSeparators(path)));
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
    // A file that cannot be read or is no certificate is refused before the window is reset.
    show(LoadQuendral(path));
}
