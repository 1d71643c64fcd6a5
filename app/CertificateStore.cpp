#include "CertificateStore.h"

#include <QDir>
#include <QSqlQuery>

#include "AppInfo.h"
#include "CertificateFile.h"
#include "Commands.h"
#include "MatchingList.h"
#include "Prompts.h"
#include "QueryTemplates.h"
#include "Registry.h"
#include "StoredLists.h"

namespace {
const QString kFileFilter = QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)");
const QString kListsSection = QStringLiteral("MedOrgSettings");

void writeList(const StoredList& list, const QStringList& entries) {
    RegistryIni reg;
    reg.writeString(kListsSection, list.registryValue, joinStoredLines(entries));
}
}  // namespace

// --- Text files --------------------------------------------------------------------------------

QString CertificateFileStore::save(const Certificate& certificate, const QString& proposedName) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.caption = QStringLiteral("Сохранить листок нетрудоспособности");
    request.directory = programFolder();
    request.fileName = proposedName;
    request.filter = kFileFilter;
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString path = prompter().fileDialog(request);
    if (path.isEmpty()) return QString();
    SaveQuendral(path, certificate);
    return QStringLiteral("ЛН сохранен в файл \"%1\"").arg(QDir::toNativeSeparators(path));
}

QString CertificateFileStore::update(const Certificate&) {
    // A file is replaced by saving it again under its name.
    return QString();
}

std::optional<Certificate> CertificateFileStore::open() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.caption = QStringLiteral("Открыть листок нетрудоспособности");
    request.directory = programFolder();
    request.filter = kFileFilter;
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = prompter().fileDialog(request);
    if (path.isEmpty()) return std::nullopt;  // the certificate shown stays as it is
    // A file that cannot be read or is no certificate is refused before anything is shown.
    return LoadQuendral(path);
}

std::optional<QStringList> CertificateFileStore::readList(const StoredList& list,
                                                          const std::function<Certificate()>&) {
    RegistryIni reg;
    return splitStoredLines(reg.readString(kListsSection, list.registryValue, {}));
}

void CertificateFileStore::addToList(const StoredList& list, const QStringList& entries,
                                     const QString& text, const Certificate&) {
    writeList(list, sortedWithoutDuplicates(entries + QStringList{text}));
}

bool CertificateFileStore::removeFromList(const StoredList& list, const QStringList& entries,
                                          int index, const std::function<Certificate()>&) {
    QStringList kept = entries;
    kept.removeAt(index);
    writeList(list, kept);
    return true;
}

// --- The register ------------------------------------------------------------------------------

QString CertificateRegisterStore::save(const Certificate& certificate, const QString&) {
    // No check comes first and nothing tests for a duplicate: the template decides. A write
    // that adds no row, or more than one, is said.
    ExecTemplateWrite(tplInsertQuendral, certificate);
    // The certificate shown is now the new row, whose key the program does not know: an update
    // must not find the row read before through its key.
    clearLoadedRow();
    return QStringLiteral("ЛН внесен в реестр");
}

QString CertificateRegisterStore::update(const Certificate& certificate) {
    // The template's own condition decides which row is replaced; a condition that finds no
    // row or several is said (several are rolled back). Fields of the update that neither came
    // from the row read nor were typed since would write their empty values over stored ones.
    requireConnectionFor(tplUpdateQuendral);
    requireTemplate(tplUpdateQuendral);
    const QStringList untouched =
        untouchedPlaceholders(templateText(tplUpdateQuendral), certificate);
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
            return QString();
    }
    ExecTemplateWrite(tplUpdateQuendral, certificate);
    return QStringLiteral("ЛН обновлен в реестре");
}

std::optional<Certificate> CertificateRegisterStore::open() {
    if (browse_) browse_();
    return std::nullopt;
}

std::optional<QStringList> CertificateRegisterStore::readList(
    const StoredList& list, const std::function<Certificate()>& shown) {
    QStringList entries;
    bool any = false;
    const std::unique_ptr<QSqlQuery> query =
        openAdoQuery(templateText(list.selectTemplate), shown());
    while (query->next()) {
        any = true;
        entries << query->value(0).toString();
    }
    // No rows: the lists keep what they have.
    if (!any) return std::nullopt;
    return entries;
}

void CertificateRegisterStore::addToList(const StoredList& list, const QStringList&, const QString&,
                                         const Certificate& shown) {
    ExecTemplateWrite(list.insertTemplate, shown);
}

bool CertificateRegisterStore::removeFromList(const StoredList& list, const QStringList&, int,
                                              const std::function<Certificate()>& showEntry) {
    if (list.deleteTemplate < 0) return false;
    // The template names the entry through the box's placeholder, that is by the text the box
    // shows: the entry is put into the box first, as keyboard highlighting does on the desktop,
    // so that the entry the user chose is the one deleted.
    ExecTemplateWrite(list.deleteTemplate, showEntry());
    return true;
}

// --- The store in use --------------------------------------------------------------------------

StorageInUse::StorageInUse(std::function<void()> browseRegister)
    : browseRegister_(std::move(browseRegister)) {
    choose(settings_.SaveType);
}

void StorageInUse::use(const DataSettings& settings) {
    const bool sameStore = settings.SaveType == settings_.SaveType;
    settings_ = settings;
    if (!sameStore) choose(settings.SaveType);
}

void StorageInUse::choose(int saveType) {
    if (saveType == 1)
        store_ = std::make_unique<CertificateRegisterStore>(browseRegister_);
    else
        store_ = std::make_unique<CertificateFileStore>();
}
