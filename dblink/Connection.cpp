#include "Connection.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "Errors.h"

const char* const SharedConnection::kConnectionName = "QuendralShared";

namespace {

std::unique_ptr<SharedConnection>& instance() {
    static std::unique_ptr<SharedConnection> connection;
    return connection;
}

// Splits at ";" outside double quotes.
QStringList splitPairs(const QString& text) {
    QStringList pairs;
    QString current;
    bool quoted = false;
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
            pairs.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted) raiseError(QStringLiteral("Незакрытая кавычка в строке соединения"));
    pairs.append(current);
    return pairs;
}

QString unquote(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        QString inner = v.mid(1, v.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return v;
}

QString quoteIfNeeded(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
        value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

ConnectionParams parseConnectionString(const QString& text) {
    ConnectionParams p;
    for (const QString& pair : splitPairs(text)) {
        if (pair.trimmed().isEmpty()) continue;
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            raiseError(
                QStringLiteral("Неверная часть строки соединения: \"%1\"").arg(pair.trimmed()));
        const QString key = pair.left(eq).trimmed().toLower();
        const QString value = unquote(pair.mid(eq + 1));
        if (key == QLatin1String("driver")) {
            p.driver = value.toUpper();
        } else if (key == QLatin1String("database")) {
            p.database = value;
        } else if (key == QLatin1String("host")) {
            p.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            p.port = value.toInt(&ok);
            if (!ok || p.port <= 0 || p.port > 65535)
                raiseError(
                    QStringLiteral("Неверный номер порта в строке соединения: \"%1\"").arg(value));
        } else if (key == QLatin1String("user")) {
            p.user = value;
        } else if (key == QLatin1String("password")) {
            p.password = value;
        } else if (key == QLatin1String("dsn")) {
            p.dsn = value;
        } else {
            raiseError(QStringLiteral("Неизвестный параметр строки соединения: \"%1\"")
                           .arg(pair.left(eq).trimmed()));
        }
    }
    if (p.driver.isEmpty())
        raiseError(QStringLiteral(
            "В строке соединения не указан драйвер (Driver=QSQLITE, QPSQL или QODBC)"));
    if (p.driver != QLatin1String("QSQLITE") && p.driver != QLatin1String("QPSQL") &&
        p.driver != QLatin1String("QODBC"))
        raiseError(QStringLiteral("Неизвестный драйвер базы данных: \"%1\"").arg(p.driver));
    return p;
}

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
    return pairs.join(QLatin1Char(';'));
}

SharedConnection& createSharedConnection() {
    if (!instance()) {
        instance().reset(new SharedConnection);
        // Freed with the application object, while Qt's SQL drivers are still there.
        if (QCoreApplication::instance()) qAddPostRoutine(destroySharedConnection);
    }
    return *instance();
}

SharedConnection* sharedConnection() {
    return instance().get();
}

void destroySharedConnection() {
    instance().reset();
}

SharedConnection::~SharedConnection() {
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
    }
}

QSqlDatabase SharedConnection::database() const {
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

bool SharedConnection::isConnected() const {
    return configured_ && database().isOpen();
}

void SharedConnection::close() {
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) database().close();
}

void SharedConnection::setConnectionString(const QString& text) {
    close();
    const ConnectionParams params = parseConnectionString(text);
    if (!QSqlDatabase::isDriverAvailable(params.driver))
        raiseError(QStringLiteral("Драйвер базы данных %1 не установлен").arg(params.driver));
    const QString name = QLatin1String(kConnectionName);
    if (!QSqlDatabase::contains(name) || database().driverName() != params.driver) {
        if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
        QSqlDatabase::addDatabase(params.driver, name);
    }
    params_ = params;
    connectionString_ = text;
    configured_ = true;
}

namespace {

// Applies the parameters and the fixed settings of the program to a Qt database object.
void applyParams(QSqlDatabase& db, const ConnectionParams& params, const QString& defaultDatabase) {
    const QString& d = params.driver;
    QString databaseName = defaultDatabase.isEmpty() ? params.database : defaultDatabase;
    if (d == QLatin1String("QODBC")) {
        // The ODBC driver takes the data source name, or a whole ODBC connection string; it
        // never prompts for a login.
        if (!params.dsn.isEmpty()) databaseName = params.dsn;
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                .arg(SharedConnection::kConnectTimeoutSec));
    } else if (d == QLatin1String("QPSQL")) {
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;options='-c statement_timeout=%2'")
                                 .arg(SharedConnection::kConnectTimeoutSec)
                                 .arg(SharedConnection::kCommandTimeoutSec * 1000));
    } else if (d == QLatin1String("QSQLITE")) {
        if (databaseName.isEmpty())
            raiseError(
                QStringLiteral("В строке соединения не указан файл базы данных (Database=...)"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(SharedConnection::kCommandTimeoutSec * 1000));
    }
    db.setDatabaseName(databaseName);
    db.setHostName(params.host);
    db.setPort(params.port > 0 ? params.port : -1);
    db.setUserName(params.user);
    db.setPassword(params.password);
}

void openOrRaise(QSqlDatabase& db) {
    if (!db.open()) {
        const QString text = db.lastError().text().trimmed();
        raiseError(text.isEmpty() ? QStringLiteral("Не удалось подключиться к базе данных") : text);
    }
}

}  // namespace

void SharedConnection::open() {
    if (!configured_) raiseError(QStringLiteral("Не задана строка соединения с сервером!"));
    QSqlDatabase db = database();
    db.close();
    applyParams(db, params_, defaultDatabase_);
    openOrRaise(db);
}

void testConnection(const QString& connectionString) {
    const ConnectionParams params = parseConnectionString(connectionString);
    if (!QSqlDatabase::isDriverAvailable(params.driver))
        raiseError(QStringLiteral("Драйвер базы данных %1 не установлен").arg(params.driver));
    const QString name = QStringLiteral("QuendralConnectionTest");
    QString error;
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, name);
        try {
            applyParams(db, params, QString());
            opened = db.open();
            error = db.lastError().text().trimmed();
        } catch (const UserError& e) {
            error = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!opened)
        raiseError(error.isEmpty() ? QStringLiteral("Не удалось подключиться к базе данных")
                                   : error);
}

QString SharedConnection::currentDatabase() const {
    if (!isConnected()) return QString();
    QSqlDatabase db = database();
    if (db.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT current_database()")) && q.next())
            return q.value(0).toString();
    }
    return db.databaseName();
}
