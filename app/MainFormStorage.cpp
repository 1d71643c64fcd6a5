// Saving, updating and opening certificates through the store the program chose, and the
// register window that opening the register shows.

#include "AppInfo.h"
#include "CertificateFile.h"
#include "CertificateStore.h"
#include "Commands.h"
#include "DBGrid.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "Prompts.h"
#include "QueryTemplates.h"
#include "TextUtils.h"

QString TfrmMain::proposedFileName() const {
    const QString name = fieldText(QStringLiteral("edPatientSurName")).trimmed() +
                         QLatin1Char(' ') + fieldText(QStringLiteral("edPatientName")).trimmed() +
                         QLatin1Char(' ') +
                         fieldText(QStringLiteral("edPatientSecondName")).trimmed();
    return QStringLiteral("ЛН - ") + CollapseSpaces(name);
}

void TfrmMain::btnSaveClick() {
    if (!entriesAreValid()) return;
    const QString done = store().save(certificate(), proposedFileName());
    if (!done.isEmpty()) showStatus(done);
}

void TfrmMain::btnLoadClick() {
    if (const std::optional<Certificate> opened = store().open()) show(*opened);
}

void TfrmMain::btnUpdateClick() {
    if (!entriesAreValid()) return;
    const MsgButton answer =
        showMessage(QStringLiteral("Подтверждение обновления"),
                    QStringLiteral("Запись в базе данных будет заменена текущими данными.\r\n\r\n"
                                   "Заменить?"),
                    MsgIcon::Question, mbYes | mbNo, mbNo);
    if (answer == mbNo) return;
    const QString done = store().update(certificate());
    if (!done.isEmpty()) showStatus(done);
}

// The Part's entry points of each store, whichever store is in use.

void TfrmMain::SaveListToFile() {
    const QString done = CertificateFileStore().save(certificate(), proposedFileName());
    if (!done.isEmpty()) showStatus(done);
}

void TfrmMain::LoadListFromFile() {
    if (const std::optional<Certificate> opened = CertificateFileStore().open()) show(*opened);
}

void TfrmMain::SaveListToDatabase() {
    showStatus(CertificateRegisterStore(nullptr).save(certificate(), QString()));
}

void TfrmMain::UpdateListInDatabase() {
    const QString done = CertificateRegisterStore(nullptr).update(certificate());
    if (!done.isEmpty()) showStatus(done);
}

// --- Certificate register ----------------------------------------------------------------------

TfrmDBGrid* TfrmMain::registerWindow() {
    if (!windows_->dbGrid) windows_->dbGrid = new TfrmDBGrid(this);
    return windows_->dbGrid;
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
