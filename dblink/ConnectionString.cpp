// Reading and writing connection strings: the program's own "Driver=..." form and the
// "Provider=..." form of the Windows-era ADO tools.

#include <QRegularExpression>

#include "Connection.h"
#include "Errors.h"

namespace {

// The key keeps its written case and blanks; callers compare it through keyOf.
struct Pair {
    QString key;    // as written, trimmed
    QString value;  // unquoted
};

// Splits at ";" outside double quotes. A part without "=" is reported by its number only: it
// may be a piece of a password that held an unquoted ";".
QList<Pair> splitPairs(const QString& text) {
    QStringList parts;
    QString current;
    bool quoted = false;
    // Quote characters stay in the part text so the unquoting below can see whether the whole
    // value was quoted; a doubled quote inside quotes is copied as is and does not end the quoted
    // run.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1String("\"\"");
                ++i;
                continue;
            }
            quoted = !quoted;
            current += c;
        } else if (c == QLatin1Char(';') && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Raised before any part is examined, so an unclosed quote is reported instead of an error
    // about one of the parts.
    if (quoted) raiseError(QStringLiteral("Незакрытая кавычка в строке соединения"));
    parts.append(current);

    QList<Pair> pairs;
    int number = 0;
    for (const QString& part : parts) {
        // Blank parts, as from a trailing or doubled ";", are skipped and do not count towards the
        // part number shown in the error.
        if (part.trimmed().isEmpty()) continue;
        ++number;
        const int eq = part.indexOf(QLatin1Char('='));
        // eq <= 0 covers both a part with no "=" and one that starts with it, such as "=x".
        if (eq <= 0 || part.left(eq).trimmed().isEmpty())
            raiseError(QStringLiteral("Неверная часть №%1 строки соединения: нет имени параметра "
                                      "и знака \"=\" (значение, в котором есть \";\", пишется в "
                                      "двойных кавычках)")
                           .arg(number));
        QString value = part.mid(eq + 1).trimmed();
        // A value is unquoted only when the whole trimmed value is wrapped in quotes:
        // Password="a;b""c" gives a;b"c, while a quote in the middle stays as written.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
            value.replace(QLatin1String("\"\""), QLatin1String("\""));
        }
        // Duplicate keys are all kept here; the readers assign in order, so the last one wins.
        pairs.append(Pair{part.left(eq).trimmed(), value});
    }
    return pairs;
}

// Key names compared as the ADO tools do: letter case and blanks do not matter.
QString keyOf(const QString& key) {
    // For example, "Data Source" becomes "datasource" and "User ID" becomes "userid"; only spaces
    // are removed, not tabs.
    QString k = key.toLower();
    k.remove(QLatin1Char(' '));
    return k;
}

// An unknown key right after a password is most likely a piece of the password that held an
// unquoted ";": it is not repeated.
[[noreturn]] void unknownKey(const Pair& pair, bool afterPassword) {
    // Callers set the flag only for the pair right after a password pair, because their password
    // branch skips the reset with continue.
    if (afterPassword)
        raiseError(
            QStringLiteral("Непонятная часть строки соединения после пароля: пароль, в "
                           "котором есть \";\", пишется в двойных кавычках"));
    raiseError(QStringLiteral("Неизвестный параметр строки соединения: \"%1\"").arg(pair.key));
}

// Accepts 1 to 65535 only, so a port of 0 in the parameters keeps meaning that none was given;
// "0", "-1", "80a" and "70000" all raise.
int portOf(const QString& value) {
    bool ok = false;
    const int port = value.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        raiseError(QStringLiteral("Неверный номер порта в строке соединения: \"%1\"").arg(value));
    return port;
}

// Lower-case names, matched after checkParams lower-cases the given mode.
const QStringList& sslModes() {
    static const QStringList modes{"disable", "allow",     "prefer",
                                   "require", "verify-ca", "verify-full"};
    return modes;
}

// Checks what depends on the driver: the keys that make sense for it and their values.
void checkParams(ConnectionParams& p) {
    // Runs after all pairs are read, so it sees the final value of each key whatever order they
    // were written in; it also rewrites sslMode and charset in place.
    if (p.driver.isEmpty())
        raiseError(
            QStringLiteral("В строке соединения не указан драйвер (Driver=QSQLITE, QPSQL, "
                           "QMYSQL, QIBASE или QODBC)"));
    if (!knownDrivers().contains(p.driver))
        raiseError(QStringLiteral("Неизвестный драйвер базы данных: \"%1\"").arg(p.driver));
    // Only PostgreSQL and MySQL take the TLS keys; Firebird, ODBC and SQLite refuse all four.
    const bool tlsEngine =
        p.driver == QLatin1String("QPSQL") || p.driver == QLatin1String("QMYSQL");
    // Each refusal raises at once, so only the first key that does not fit is reported.
    auto refuse = [&p](const char* key) {
        raiseError(QStringLiteral("Параметр %1 не применяется к драйверу %2 (%3)")
                       .arg(QLatin1String(key), p.driver, engineName(p.driver)));
    };
    if (!tlsEngine) {
        if (!p.sslMode.isEmpty()) refuse("SslMode");
        if (!p.sslRootCert.isEmpty()) refuse("SslRootCert");
        if (!p.sslCert.isEmpty()) refuse("SslCert");
        if (!p.sslKey.isEmpty()) refuse("SslKey");
    }
    // SQLite takes only a database file, so host, port, user, password and charset are refused;
    // DSN is refused below for every driver but ODBC.
    if (p.driver == QLatin1String("QSQLITE")) {
        if (!p.host.isEmpty()) refuse("Host");
        if (p.port > 0) refuse("Port");
        if (!p.user.isEmpty()) refuse("User");
        if (!p.password.isEmpty()) refuse("Password");
        if (!p.charset.isEmpty()) refuse("Charset");
    }
    if (p.driver != QLatin1String("QODBC") && !p.dsn.isEmpty()) refuse("DSN");
    if (!p.sslMode.isEmpty()) {
        // Lower-cased before the check, so SslMode=Require is accepted and stored as require.
        p.sslMode = p.sslMode.toLower();
        if (!sslModes().contains(p.sslMode))
            raiseError(QStringLiteral("Неизвестный режим TLS: SslMode=%1 (возможны disable, allow, "
                                      "prefer, require, verify-ca, verify-full)")
                           .arg(p.sslMode));
        // Done after the name is checked, so for MySQL a string read back never carries "allow".
        if (p.driver == QLatin1String("QMYSQL") && p.sslMode == QLatin1String("allow"))
            p.sslMode = QStringLiteral("prefer");
    }
    // Checked after the lower-casing above, so VERIFY-CA is caught too; PostgreSQL is not held to
    // this rule.
    if ((p.sslMode == QLatin1String("verify-ca") || p.sslMode == QLatin1String("verify-full")) &&
        p.driver == QLatin1String("QMYSQL") && p.sslRootCert.isEmpty())
        raiseError(QStringLiteral("Для проверки сертификата сервера (SslMode=%1) нужен файл "
                                  "центра сертификации: SslRootCert=...")
                       .arg(p.sslMode));
    // The drivers take their options as one text split at ";".
    for (const QString* file : {&p.sslRootCert, &p.sslCert, &p.sslKey})
        if (file->contains(QLatin1Char(';')))
            raiseError(
                QStringLiteral("Путь к файлу TLS не может содержать \";\": \"%1\"").arg(*file));
    if (!p.charset.isEmpty()) {
        // Dashes and case are ignored: "utf-8", "UTF8", "utf8mb4" and "Unicode" all pass, and each
        // is stored as "UTF8".
        const QString c = p.charset.toUpper().remove(QLatin1Char('-'));
        if (c != QLatin1String("UTF8") && c != QLatin1String("UTF8MB4") &&
            c != QLatin1String("UNICODE"))
            raiseError(QStringLiteral("Кодировка соединения %1 не поддерживается: программа "
                                      "обменивается с сервером текстом в UTF8, а сервер сам "
                                      "перекодирует данные базы (например, WIN1251). Укажите "
                                      "Charset=UTF8 или уберите этот параметр")
                           .arg(p.charset));
        p.charset = QStringLiteral("UTF8");
    }
}

// --- The ADO form

enum class Provider { Odbc, Postgres, MySql, Firebird };

Provider providerOf(const QString& value) {
    QString name = value.trimmed();
    // Only the last ".digits" is dropped: "MSDASQL.1" becomes "MSDASQL" and "LCPI.IBProvider.5"
    // becomes "LCPI.IBProvider".
    name.remove(QRegularExpression(QStringLiteral("\\.\\d+$")));  // "SQLOLEDB.1"
    const QString n = keyOf(name);
    if (n == QLatin1String("msdasql")) return Provider::Odbc;
    // Names pass through keyOf, so "PostgreSQL OLE DB Provider" matches as
    // "postgresqloledbprovider".
    if (n == QLatin1String("postgresql") || n == QLatin1String("postgresqloledbprovider") ||
        n == QLatin1String("pgnp") || n == QLatin1String("pgoledb"))
        return Provider::Postgres;
    if (n == QLatin1String("mysqlprov") || n == QLatin1String("mysqloledb") ||
        n == QLatin1String("mysql"))
        return Provider::MySql;
    if (n == QLatin1String("lcpi.ibprovider") || n == QLatin1String("ibprovider") ||
        n == QLatin1String("sibprovider") || n == QLatin1String("firebird"))
        return Provider::Firebird;
    raiseError(
        QStringLiteral("Поставщик данных \"%1\" строки соединения Windows не поддерживается: "
                       "программа соединяется с PostgreSQL, MySQL/MariaDB, Firebird, SQLite "
                       "и с источниками данных ODBC (Driver=QODBC;DSN=...)")
            .arg(value.trimmed()));
}

// "host:port" or "host" (PostgreSQL, MySQL); a port given apart wins.
void hostAndPort(const QString& dataSource, ConnectionParams& p) {
    // The last colon splits off the port, so "db.local:5433" gives host db.local and port 5433; a
    // text holding "]" is kept whole as the host.
    const int colon = dataSource.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !dataSource.contains(QLatin1Char(']'), Qt::CaseSensitive)) {
        p.host = dataSource.left(colon).trimmed();
        // p.port already holds any separate Port pair, read before the data source, so that value
        // wins; a non-numeric tail after the colon raises through portOf.
        if (p.port == 0) p.port = portOf(dataSource.mid(colon + 1).trimmed());
    } else {
        p.host = dataSource.trimmed();
    }
}

// Firebird's "host[/port]:file" or a file alone ("C:\db\reg.fdb" is a file: one letter before
// the colon is a drive).
void firebirdDataSource(const QString& dataSource, ConnectionParams& p) {
    // The first colon is used, because the file path after it may hold colons of its own.
    const int colon = dataSource.indexOf(QLatin1Char(':'));
    // Two or more characters must come before the colon: "C:\db\reg.fdb" (colon at 1) is a file,
    // while "srv/3051:/data/reg.fdb" gives host srv, port 3051 and database /data/reg.fdb.
    if (colon > 1) {
        QString host = dataSource.left(colon).trimmed();
        const int slash = host.indexOf(QLatin1Char('/'));
        if (slash > 0) {
            if (p.port == 0) p.port = portOf(host.mid(slash + 1));
            host = host.left(slash);
        }
        p.host = host;
        p.database = dataSource.mid(colon + 1).trimmed();
    } else {
        p.database = dataSource.trimmed();
    }
}

// ODBC attributes inside "Extended Properties" of MSDASQL ("DSN=reg;UID=u;PWD=p").
void odbcProperties(const QString& text, ConnectionParams& p) {
    bool afterPassword = false;
    for (const Pair& pair : splitPairs(text)) {
        const QString k = keyOf(pair.key);
        // Only these four ODBC attributes are read; any other raises instead of reaching the
        // driver.
        if (k == QLatin1String("dsn")) {
            p.dsn = pair.value;
        } else if (k == QLatin1String("uid")) {
            p.user = pair.value;
        } else if (k == QLatin1String("pwd")) {
            p.password = pair.value;
            afterPassword = true;
            continue;
        } else if (k == QLatin1String("database")) {
            p.database = pair.value;
        } else {
            unknownKey(pair, afterPassword);
        }
        afterPassword = false;
    }
}

// Called only when a Provider key is present, so providerPair is never left null; with several
// Provider keys the last one is used.
ConnectionParams parseWindowsString(const QList<Pair>& pairs) {
    ConnectionParams p;
    const Pair* providerPair = nullptr;
    for (const Pair& pair : pairs)
        if (keyOf(pair.key) == QLatin1String("provider")) providerPair = &pair;
    const Provider provider = providerOf(providerPair->value);
    p.driver = provider == Provider::Odbc       ? QStringLiteral("QODBC")
               : provider == Provider::Postgres ? QStringLiteral("QPSQL")
               : provider == Provider::MySql    ? QStringLiteral("QMYSQL")
                                                : QStringLiteral("QIBASE");
    // Port is read in a pass of its own before Data Source is split, so an explicit Port beats one
    // in the data source: "Data Source=h:5433;Port=5432" gives 5432.
    for (const Pair& pair : pairs)
        if (keyOf(pair.key) == QLatin1String("port")) p.port = portOf(pair.value);
    bool afterPassword = false;
    QString dataSource;
    for (const Pair& pair : pairs) {
        const QString k = keyOf(pair.key);
        if (k == QLatin1String("provider") || k == QLatin1String("port") ||
            k == QLatin1String("persistsecurityinfo")) {
            // The provider is read above; whether the tool kept the password is its own affair.
        } else if (k == QLatin1String("datasource")) {
            dataSource = pair.value;
        } else if (k == QLatin1String("initialcatalog") ||
                   (k == QLatin1String("location") && provider != Provider::Odbc)) {
            p.database = pair.value;
        } else if (k == QLatin1String("userid")) {
            p.user = pair.value;
        } else if (k == QLatin1String("password")) {
            p.password = pair.value;
            // The flag survives only to the next pair, because continue skips the reset at the end
            // of the loop body.
            afterPassword = true;
            continue;
        } else if (k == QLatin1String("extendedproperties") && provider == Provider::Odbc) {
            odbcProperties(pair.value, p);
        } else if ((k == QLatin1String("ctype") || k == QLatin1String("characterset")) &&
                   provider != Provider::Odbc) {
            p.charset = pair.value;
        } else {
            unknownKey(pair, afterPassword);
        }
        afterPassword = false;
    }
    // Applied after the loop, so its meaning can follow the provider and a separate Port is
    // already known: a DSN for ODBC, host[/port]:file for Firebird, host[:port] otherwise.
    if (!dataSource.isEmpty()) {
        if (provider == Provider::Odbc)
            p.dsn = dataSource;
        else if (provider == Provider::Firebird)
            firebirdDataSource(dataSource, p);
        else
            hostAndPort(dataSource, p);
    }
    // The same checks as for the program's own form, so both forms end under the same rules.
    checkParams(p);
    return p;
}

// Quotes a value only when splitPairs would change it: a ";" would split it, a quote would be read
// as quoting, and outer blanks would be trimmed. a;b"c comes out as "a;b""c".
QString quoteIfNeeded(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
        value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

// Compares the twelve settings one by one; strings compare case-sensitively, so values that differ
// only in letter case are unequal.
bool ConnectionParams::operator==(const ConnectionParams& o) const {
    return driver == o.driver && database == o.database && host == o.host && port == o.port &&
           user == o.user && password == o.password && dsn == o.dsn && charset == o.charset &&
           sslMode == o.sslMode && sslRootCert == o.sslRootCert && sslCert == o.sslCert &&
           sslKey == o.sslKey;
}

const QStringList& knownDrivers() {
    static const QStringList drivers{"QSQLITE", "QPSQL", "QMYSQL", "QIBASE", "QODBC"};
    return drivers;
}

// Falls back to the driver text itself for a name it does not know, so error messages always have
// a name to show.
QString engineName(const QString& driver) {
    if (driver == QLatin1String("QSQLITE")) return QStringLiteral("SQLite");
    if (driver == QLatin1String("QPSQL")) return QStringLiteral("PostgreSQL");
    if (driver == QLatin1String("QMYSQL")) return QStringLiteral("MySQL/MariaDB");
    if (driver == QLatin1String("QIBASE")) return QStringLiteral("Firebird");
    if (driver == QLatin1String("QODBC")) return QStringLiteral("ODBC");
    return driver;
}

ConnectionParams parseConnectionString(const QString& text) {
    const QList<Pair> pairs = splitPairs(text);
    // Any Provider key anywhere switches the whole string to the ADO reading, even when Driver is
    // also present; Driver is then an unknown key there and raises.
    for (const Pair& pair : pairs)
        if (keyOf(pair.key) == QLatin1String("provider")) return parseWindowsString(pairs);

    ConnectionParams p;
    bool afterPassword = false;
    for (const Pair& pair : pairs) {
        const QString key = keyOf(pair.key);
        const QString& value = pair.value;
        if (key == QLatin1String("driver")) {
            // Upper-cased so that "Driver=qpsql" matches knownDrivers; other values keep their
            // case.
            p.driver = value.toUpper();
        } else if (key == QLatin1String("database")) {
            p.database = value;
        } else if (key == QLatin1String("host")) {
            p.host = value;
        } else if (key == QLatin1String("port")) {
            p.port = portOf(value);
        } else if (key == QLatin1String("user")) {
            p.user = value;
        } else if (key == QLatin1String("password")) {
            p.password = value;
            afterPassword = true;
            continue;
        } else if (key == QLatin1String("dsn")) {
            p.dsn = value;
        } else if (key == QLatin1String("charset")) {
            p.charset = value;
        } else if (key == QLatin1String("sslmode")) {
            p.sslMode = value;
        } else if (key == QLatin1String("sslrootcert")) {
            p.sslRootCert = value;
        } else if (key == QLatin1String("sslcert")) {
            p.sslCert = value;
        } else if (key == QLatin1String("sslkey")) {
            p.sslKey = value;
        } else {
            unknownKey(pair, afterPassword);
        }
        afterPassword = false;
    }
    checkParams(p);
    return p;
}

// Always writes the program's own form, so a parsed ADO string comes back as Driver=...; empty
// fields and a port of 0 are left out, and each value goes through quoteIfNeeded so splitPairs
// gives it back as it was.
QString buildConnectionString(const ConnectionParams& p) {
    QStringList pairs;
    auto add = [&pairs](const char* key, const QString& value) {
        if (!value.isEmpty())
            pairs.append(QLatin1String(key) + QLatin1Char('=') + quoteIfNeeded(value));
    };
    add("Driver", p.driver);
    add("DSN", p.dsn);
    add("Host", p.host);
    if (p.port > 0) add("Port", QString::number(p.port));
    add("Database", p.database);
    add("User", p.user);
    add("Password", p.password);
    add("Charset", p.charset);
    add("SslMode", p.sslMode);
    add("SslRootCert", p.sslRootCert);
    add("SslCert", p.sslCert);
    add("SslKey", p.sslKey);
    return pairs.join(QLatin1Char(';'));
}

namespace {

// Every key the program reads, in either form of the string and inside ODBC's properties.
bool isKnownKey(const QString& k) {
    // Names are written already in keyOf form (lower case, no blanks), since the masker compares
    // keys after keyOf.
    static const QStringList keys =
        QStringLiteral(
            "driver database host port user password dsn charset sslmode sslrootcert sslcert "
            "sslkey provider datasource initialcatalog location userid persistsecurityinfo "
            "extendedproperties ctype characterset uid pwd")
            .split(QLatin1Char(' '));
    return keys.contains(k);
}

const QString kMask = QStringLiteral("********");

}  // namespace

// Works on the raw text and raises no error of its own, so it can mask strings that would not
// parse; everything except password values is kept character for character, separators included.
QString maskConnectionPassword(const QString& text) {
    QString out;
    int partStart = 0;
    // Quote tracking matches splitPairs: a doubled quote toggles twice and so leaves the state
    // unchanged.
    bool quoted = false;
    bool afterPassword = false;
    auto flush = [&](int end) {
        const QString part = text.mid(partStart, end - partStart);
        const int eq = part.indexOf(QLatin1Char('='));
        // A part with no key (no "=" or "=" first) gets an empty key, which isKnownKey does not
        // know, so after a password it is masked.
        const QString k = eq > 0 ? keyOf(part.left(eq)) : QString();
        if (k == QLatin1String("password") || k == QLatin1String("pwd")) {
            // An empty password is left as written, so "Password=" stays "Password=" and the mask
            // does not suggest a password that is not there.
            out += part.mid(eq + 1).trimmed().isEmpty() ? part : part.left(eq + 1) + kMask;
            afterPassword = true;
        } else if (afterPassword && !part.trimmed().isEmpty() && !isKnownKey(k)) {
            // A piece of a password that held an unquoted ";": everything up to the next key
            // the program knows, whatever "=" the piece holds.
            out += kMask;
        } else if (k == QLatin1String("extendedproperties")) {
            // ODBC's own pairs, with their PWD, between quotes.
            QString value = part.mid(eq + 1).trimmed();
            const bool inQuotes = value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                                  value.endsWith(QLatin1Char('"'));
            if (inQuotes)
                value = value.mid(1, value.size() - 2)
                            .replace(QLatin1String("\"\""), QLatin1String("\""));
            // The inner pairs are masked by this same function and the part is rebuilt only when
            // something changed: Extended Properties="DSN=reg;PWD=x" becomes Extended
            // Properties="DSN=reg;PWD=********", with inner quotes doubled again.
            const QString masked = maskConnectionPassword(value);
            if (masked == value)
                out += part;
            else if (inQuotes)
                out += part.left(eq + 1) + QLatin1Char('"') +
                       QString(masked).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                       QLatin1Char('"');
            else
                out += part.left(eq + 1) + masked;
            afterPassword = false;
        } else {
            out += part;
            // Blank parts, as in "Password=a;;b", leave the flag on, matching splitPairs, which
            // skips them, so "b" is still masked.
            if (!part.trimmed().isEmpty()) afterPassword = false;
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            // The ";" is copied after its part, so separators keep their places in the output.
            flush(i);
            out += c;
            partStart = i + 1;
        }
    }
    // The text after the last unquoted ";" (or the whole text when there is none) is the final
    // part.
    flush(int(text.size()));
    return out;
}
