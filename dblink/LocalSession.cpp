/*
 * Keeps, in memory, a session of named aliases for a folder of Paradox or dBASE tables, and a
 * database object that opens one of those aliases. LocalSession stores aliases under upper-cased
 * names and checks its two folders when activated; LocalDatabase::open requires an active session,
 * a known alias and a readable folder. openLocalDatabase runs the steps in order: configure the
 * session, activate it, remake the fixed alias, then open. Each failure stops at raiseError with a
 * message for the user.
 */
#include "LocalSession.h"

#include <QDir>
#include <QFileInfo>

#include "AppInfo.h"
#include "Errors.h"

const char* const kLocalAliasName = "Quendral_Files";

namespace {
// Case is ignored, so "paradox" and "dbase" pass; the caller trims the driver first.
bool isKnownDriver(const QString& driver) {
    return driver.compare(QLatin1String("Paradox"), Qt::CaseInsensitive) == 0 ||
           driver.compare(QLatin1String("DBASE"), Qt::CaseInsensitive) == 0;
}
}  // namespace

void LocalSession::activate() {
    if (!QFileInfo(privateDir).isDir())
        raiseError(QStringLiteral("Каталог временных файлов не найден: %1").arg(privateDir));
    if (!QFileInfo(netFileDir).isDir())
        raiseError(QStringLiteral("Каталог NetFileDir не найден: %1").arg(netFileDir));
    active = true;
}

bool LocalSession::isAlias(const QString& name) const {
    // Upper-casing makes names case-insensitive: "quendral_files" and "Quendral_Files" are the
    // same alias.
    return aliases_.contains(name.toUpper());
}

void LocalSession::deleteAlias(const QString& name) {
    // Removing a name that is not there does nothing.
    aliases_.remove(name.toUpper());
}

void LocalSession::addStandardAlias(const QString& name, const QString& path,
                                    const QString& driver) {
    if (driver.trimmed().isEmpty())
        raiseError(QStringLiteral("Не задан драйвер для локальных баз данных!"));
    if (!isKnownDriver(driver.trimmed()))
        raiseError(
            QStringLiteral("Неизвестный драйвер локальных баз данных: \"%1\" (допустимы Paradox и "
                           "DBASE)")
                .arg(driver));
    // A duplicate raises rather than replacing, which is why openLocalDatabase deletes the alias
    // before adding it.
    if (isAlias(name)) raiseError(QStringLiteral("Псевдоним %1 уже существует").arg(name));
    // The driver is kept trimmed but with the case it was given.
    aliases_.insert(name.toUpper(), LocalAlias{path, driver.trimmed()});
}

LocalAlias LocalSession::alias(const QString& name) const {
    // An unknown name gives an empty LocalAlias; open checks isAlias before it gets here.
    return aliases_.value(name.toUpper());
}

void LocalDatabase::open(const LocalSession& session) {
    // Cleared first, so any raise below leaves the database closed.
    connected = false;
    if (!session.active) raiseError(QStringLiteral("Сеанс локальных баз данных не активен"));
    if (!session.isAlias(aliasName))
        raiseError(QStringLiteral("Псевдоним %1 не найден").arg(aliasName));
    const LocalAlias a = session.alias(aliasName);
    const QFileInfo info(a.path);
    if (!info.isDir())
        raiseError(QStringLiteral("Каталог локальных баз данных не найден: %1").arg(a.path));
    // Both the file entry and the directory must report readable.
    if (!info.isReadable() || !QDir(a.path).isReadable())
        raiseError(QStringLiteral("Нет доступа к каталогу локальных баз данных: %1").arg(a.path));
    connected = true;
}

void openLocalDatabase(LocalSession& session, LocalDatabase& database, const QString& folder,
                       const QString& driver, bool netFileInFolder) {
    // The database is closed before its alias is remade, so that a failure leaves it closed
    // rather than open on an alias that no longer exists.
    database.close();
    session.sessionOnlyAliases = true;
    session.privateDir = QDir::tempPath();
    // With netFileInFolder off, the lock control file goes to the program's folder.
    session.netFileDir = netFileInFolder ? folder : programFolder();
    // Activation checks the folders before any alias is touched, so a missing folder leaves the
    // old alias in place.
    session.activate();
    const QString alias = QLatin1String(kLocalAliasName);
    if (session.isAlias(alias)) session.deleteAlias(alias);
    session.addStandardAlias(alias, folder, driver);
    database.close();
    database.aliasName = alias;
    database.databaseName = alias;
    database.sessionName = session.sessionName;
    database.open(session);
}
