#include "Connection.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <memory>

#include <sql.h>
#include <sqlext.h>

#include "DatabaseWait.h"
#include "Errors.h"
#include "Reachability.h"
#include "ServerChecks.h"

const char* const SharedConnection::kConnectionName = "QuendralShared";

namespace {

std::unique_ptr<SharedConnection>& instance() {
    static std::unique_ptr<SharedConnection> connection;
    return connection;
}

SqlQuoting& quotingInUse() {
    static SqlQuoting quoting;
    return quoting;
}

bool isDriver(const ConnectionParams& p, const char* name) {
    return p.driver == QLatin1String(name);
}

// A value of libpq's connection options, between apostrophes.
QString libpqValue(const QString& value) {
    QString v = value;
    v.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    v.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// An attribute value of an ODBC connection string.
QString odbcValue(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// Applies the parameters and the fixed settings of the program to a Qt database object.
void applyParams(QSqlDatabase& db, const ConnectionParams& params, const QString& defaultDatabase) {
    const int connectSec = SharedConnection::kConnectTimeoutSec;
    const int commandSec = SharedConnection::kCommandTimeoutSec;
    QString databaseName = defaultDatabase.isEmpty() ? params.database : defaultDatabase;
    QString user = params.user;
    QString password = params.password;
    QStringList options;
    if (isDriver(params, "QODBC")) {
        // The ODBC driver takes the data source name, or a whole ODBC connection string; it
        // never prompts for a login.
        if (params.dsn.isEmpty())
            raiseError(
                QStringLiteral("В строке соединения не указан источник данных ODBC (DSN=...)"));
        QStringList attributes{QStringLiteral("DSN=") + odbcValue(params.dsn)};
        if (!params.host.isEmpty())
            attributes << QStringLiteral("SERVER=") + odbcValue(params.host);
        if (params.port > 0) attributes << QStringLiteral("PORT=%1").arg(params.port);
        if (!databaseName.isEmpty())
            attributes << QStringLiteral("DATABASE=") + odbcValue(databaseName);
        // Qt's driver takes the text as a whole connection string only when it names a driver or
        // a server; any other text gets "DSN=" written before it.
        const QString joined = attributes.join(QLatin1Char(';'));
        if (attributes.size() == 1)
            databaseName = params.dsn;
        else if (joined.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                 joined.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            databaseName = joined;
        else
            databaseName = joined.mid(4);
        options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectSec)
                << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(connectSec);
        // Qt's driver appends ";UID=" and ";PWD=" with the values as they are: a password
        // holding ";" would be cut there (and refused whole by MariaDB's driver).
        user = odbcValue(user);
        password = odbcValue(password);
    } else if (isDriver(params, "QPSQL")) {
        options << QStringLiteral("connect_timeout=%1").arg(connectSec)
                << QStringLiteral("options='-c statement_timeout=%1'").arg(commandSec * 1000);
        if (!params.sslMode.isEmpty()) options << QStringLiteral("sslmode=") + params.sslMode;
        if (!params.sslRootCert.isEmpty())
            options << QStringLiteral("sslrootcert=") + libpqValue(params.sslRootCert);
        if (!params.sslCert.isEmpty())
            options << QStringLiteral("sslcert=") + libpqValue(params.sslCert);
        if (!params.sslKey.isEmpty())
            options << QStringLiteral("sslkey=") + libpqValue(params.sslKey);
    } else if (isDriver(params, "QMYSQL")) {
        // A read time-out too: a server that takes the connection and never greets (another
        // kind of server on the port) must not hold the program.
        options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectSec)
                << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(connectSec)
                << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(connectSec);
        options << mariaDbTlsOptions(params);
        // An update counts the rows its condition found, not only those whose values differ,
        // as every other engine does: the program tells the user when that count is not one.
        options << QStringLiteral("CLIENT_FOUND_ROWS");
    } else if (isDriver(params, "QSQLITE")) {
        if (databaseName.isEmpty())
            raiseError(
                QStringLiteral("В строке соединения не указан файл базы данных (Database=...)"));
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(commandSec * 1000);
    } else if (isDriver(params, "QIBASE")) {
        if (databaseName.isEmpty())
            raiseError(QStringLiteral(
                "В строке соединения не указан файл или псевдоним базы данных (Database=...)"));
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setDatabaseName(databaseName);
    db.setHostName(params.host);
    db.setPort(params.port > 0 ? params.port : -1);
    db.setUserName(user);
    db.setPassword(password);
}

// The driver's text with the password taken out (no driver is known to repeat it; this makes
// sure), and a Russian first line for the failures a user can mend.
QString connectFailure(const ConnectionParams& params, QString text) {
    text = text.trimmed();
    if (params.password.size() >= 3)
        text.replace(params.password, QLatin1String("***"), Qt::CaseSensitive);
    const QString lower = text.toLower();
    QString lead;
    if (lower.contains(QLatin1String("does not match host name")) ||
        lower.contains(QLatin1String("hostname mismatch")) ||
        lower.contains(QLatin1String("validation of ssl server certificate failed")))
        lead = QStringLiteral(
                   "Сертификат сервера выдан не на имя \"%1\": защищённое соединение "
                   "(SslMode=verify-full) не установлено.")
                   .arg(params.host);
    else if (lower.contains(QLatin1String("certificate verify failed")) ||
             lower.contains(QLatin1String("self-signed certificate")) ||
             lower.contains(QLatin1String("self signed certificate")) ||
             lower.contains(QLatin1String("unable to get local issuer")) ||
             lower.contains(QLatin1String("unknown ca")))
        lead = QStringLiteral(
            "Сертификат сервера не подписан центром сертификации из "
            "SslRootCert: защищённое соединение не установлено.");
    else if (lower.contains(QLatin1String("does not support ssl")) ||
             lower.contains(QLatin1String("doesn't support ssl")) ||
             lower.contains(QLatin1String("ssl is required")) ||
             lower.contains(QLatin1String("tls is required")) ||
             lower.contains(QLatin1String("ssl connection is required")))
        lead = QStringLiteral(
                   "Сервер не поддерживает защищённое соединение (TLS), а строка "
                   "соединения его требует (SslMode=%1).")
                   .arg(params.sslMode.isEmpty() ? QStringLiteral("require") : params.sslMode);
    else if (lower.contains(QLatin1String("password authentication failed")) ||
             lower.contains(QLatin1String("access denied for user")) ||
             lower.contains(QLatin1String("user name and password are not defined")) ||
             lower.contains(QLatin1String("authentication failed")))
        lead = QStringLiteral("Сервер не принял имя пользователя или пароль.");
    const QString where =
        params.host.isEmpty()
            ? engineName(params.driver)
            : QStringLiteral("%1, %2%3")
                  .arg(engineName(params.driver), params.host,
                       params.port > 0 ? QStringLiteral(":%1").arg(params.port) : QString());
    if (lead.isEmpty())
        lead = QStringLiteral("Не удалось подключиться к базе данных (%1).").arg(where);
    else
        lead += QStringLiteral(" (%1)").arg(where);
    return text.isEmpty() ? lead : lead + QLatin1Char('\n') + text;
}

// Reads how the DBMS behind the open connection (behind an ODBC driver too) treats backslashes
// and double quotes in literals: the driver passes the SQL on as it is, the DBMS reads it.
SqlQuoting readQuoting(const QSqlDatabase& db, const ConnectionParams& params) {
    SqlQuoting quoting = defaultSqlQuoting(params.driver);
    const QSqlDriver::DbmsType kind = dbmsOf(db);
    QSqlQuery q(db);
    if (kind == QSqlDriver::MySqlServer) {
        if (q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && q.next()) {
            const QString mode = q.value(0).toString().toUpper();
            quoting.backslashInSingle = !mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
            quoting.backslashInDouble =
                quoting.backslashInSingle && !mode.contains(QLatin1String("ANSI_QUOTES"));
        } else {
            quoting.backslashInSingle = quoting.backslashInDouble = true;
        }
    } else if (kind == QSqlDriver::PostgreSQL) {
        if (q.exec(QStringLiteral("SHOW standard_conforming_strings")) && q.next())
            quoting.backslashInSingle =
                q.value(0).toString().compare(QLatin1String("on"), Qt::CaseInsensitive) != 0;
        quoting.backslashInDouble = false;
    }
    q.finish();
    return quoting;
}

// Opens the Qt database object with the parameters; raises with a clear message.
void openDatabase(QSqlDatabase& db, const ConnectionParams& params,
                  const QString& defaultDatabase) {
    applyParams(db, params, defaultDatabase);
    try {
        awaitServer(params);
    } catch (const UserError& e) {
        raiseError(connectFailure(params, e.message()));
    }
    // The driver's own connecting waits on the server: it runs off the interface thread.
    const QString where =
        params.host.isEmpty()
            ? engineName(params.driver)
            : QStringLiteral("%1, сервер «%2»").arg(engineName(params.driver), params.host);
    QString failure;
    bool failed = false;
    awaitDatabase(db, QStringLiteral("Подключение к базе данных (%1)...").arg(where), [&] {
        if (isDriver(params, "QMYSQL")) {
            try {
                mariaDbTlsPreflight(params, db.databaseName());
            } catch (const UserError& e) {
                failure = e.message();
                failed = true;
                return;
            }
        }
        if (!db.open()) {
            failure = db.lastError().text();
            failed = true;
            db.close();
            return;
        }
        if (isDriver(params, "QMYSQL")) {
            failure = mariaDbCheckSession(db, params);
            failed = !failure.isEmpty();
            if (!failed) {
                // The command time-out of the program, on the server.
                QSqlQuery q(db);
                q.exec(QStringLiteral("SET SESSION max_statement_time=%1")
                           .arg(SharedConnection::kCommandTimeoutSec));
            } else {
                db.close();
            }
        }
    });
    if (failed) raiseError(connectFailure(params, failure));
}

}  // namespace

QString odbcDbmsName(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QODBC") || !db.isOpen() || !db.driver()) return QString();
    // Qt's ODBC driver hands out its connection handle (SQLHDBC).
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return QString();
    const SQLHDBC hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!hdbc) return QString();
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)))
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(name),
                             qBound(0, int(length), int(sizeof name) - 1))
        .trimmed();
}

QSqlDriver::DbmsType dbmsOf(const QSqlDatabase& db) {
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE")) return QSqlDriver::SQLite;
    if (driver == QLatin1String("QPSQL")) return QSqlDriver::PostgreSQL;
    if (driver == QLatin1String("QMYSQL")) return QSqlDriver::MySqlServer;
    if (driver == QLatin1String("QIBASE")) return QSqlDriver::Interbase;
    if (driver == QLatin1String("QODBC")) {
        // Qt's driver knows PostgreSQL and MySQL by this name, but not MariaDB, whose ODBC
        // driver reports "MariaDB": the name is read here, for every DBMS alike.
        const QString name = odbcDbmsName(db).toLower();
        if (name.contains(QLatin1String("postgresql"))) return QSqlDriver::PostgreSQL;
        if (name.contains(QLatin1String("mariadb")) || name.contains(QLatin1String("mysql")))
            return QSqlDriver::MySqlServer;
        if (name.contains(QLatin1String("firebird")) || name.contains(QLatin1String("interbase")))
            return QSqlDriver::Interbase;
        if (name.contains(QLatin1String("sqlite"))) return QSqlDriver::SQLite;
    }
    return db.driver() ? db.driver()->dbmsType() : QSqlDriver::UnknownDbms;
}

SqlQuoting defaultSqlQuoting(const QString& driver) {
    SqlQuoting q;
    if (driver == QLatin1String("QMYSQL")) q.backslashInSingle = q.backslashInDouble = true;
    return q;
}

SqlQuoting currentSqlQuoting() {
    return quotingInUse();
}

void setCurrentSqlQuoting(const SqlQuoting& quoting) {
    quotingInUse() = quoting;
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
    held_ = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
    }
}

QSqlDatabase SharedConnection::database() const {
    // Qt hands a connection out only on the thread that made it; a call the interface thread
    // awaits on a worker (awaitDatabase) reaches it through the copy kept here.
    if (QCoreApplication::instance() &&
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return held_;
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

bool SharedConnection::isConnected() const {
    return configured_ && database().isOpen();
}

void SharedConnection::close() {
    opened_ = false;
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) database().close();
}

namespace {

void requireDriver(const QString& driver) {
    if (!QSqlDatabase::isDriverAvailable(driver))
        raiseError(QStringLiteral("Драйвер базы данных %1 (%2) не установлен")
                       .arg(driver, engineName(driver)));
}

}  // namespace

void SharedConnection::setConnectionString(const QString& text) {
    close();
    const ConnectionParams params = parseConnectionString(text);
    requireDriver(params.driver);
    const QString name = QLatin1String(kConnectionName);
    if (!QSqlDatabase::contains(name) || database().driverName() != params.driver) {
        held_ = QSqlDatabase();
        if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
        held_ = QSqlDatabase::addDatabase(params.driver, name);
    }
    params_ = params;
    connectionString_ = text;
    configured_ = true;
    setCurrentSqlQuoting(defaultSqlQuoting(params.driver));
}

void SharedConnection::open() {
    if (!configured_) raiseError(QStringLiteral("Не задана строка соединения с сервером!"));
    QSqlDatabase db = database();
    db.close();
    openDatabase(db, params_, defaultDatabase_);
    SqlQuoting quoting;
    awaitDatabase(db, QStringLiteral("Подключение к базе данных..."),
                  [&] { quoting = readQuoting(db, params_); });
    setCurrentSqlQuoting(quoting);
    // A failed opening again (the server still away) leaves the connection lost, not closed:
    // the next action tries once more.
    opened_ = true;
}

QString SharedConnection::serverCaption() const {
    const QString engine = engineName(params_.driver);
    if (params_.driver == QLatin1String("QODBC"))
        return QStringLiteral("%1, источник данных «%2»").arg(engine, params_.dsn);
    const QString database = defaultDatabase_.isEmpty() ? params_.database : defaultDatabase_;
    if (params_.driver == QLatin1String("QSQLITE"))
        return QStringLiteral("%1, файл «%2»").arg(engine, database);
    QString text = engine;
    if (!params_.host.isEmpty())
        text += QStringLiteral(", сервер ") + params_.host +
                (params_.port > 0 ? QStringLiteral(":%1").arg(params_.port) : QString());
    if (!database.isEmpty()) text += QStringLiteral(", база «%1»").arg(database);
    return text;
}

void testConnection(const QString& connectionString) {
    const ConnectionParams params = parseConnectionString(connectionString);
    requireDriver(params.driver);
    const QString name = QStringLiteral("QuendralConnectionTest");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, name);
        try {
            openDatabase(db, params, QString());
        } catch (const UserError& e) {
            error = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) raiseError(error);
}

OwnConnection::OwnConnection(const QString& name, const QString& connectionString)
    : name_(name), params_(parseConnectionString(connectionString)) {
    requireDriver(params_.driver);
    db_ = QSqlDatabase::addDatabase(params_.driver, name_);
    try {
        openDatabase(db_, params_, QString());
    } catch (...) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
}

OwnConnection::~OwnConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QString SharedConnection::currentDatabase() const {
    if (!isConnected()) return QString();
    QSqlDatabase db = database();
    QString sql;
    switch (dbmsOf(db)) {
        case QSqlDriver::PostgreSQL:
            sql = QStringLiteral("SELECT current_database()");
            break;
        case QSqlDriver::MySqlServer:
            sql = QStringLiteral("SELECT DATABASE()");
            break;
        default:
            break;
    }
    if (!sql.isEmpty()) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next()) return q.value(0).toString();
    }
    return db.driverName() == QLatin1String("QODBC") ? params_.dsn : db.databaseName();
}

QString trivialQuery(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QIBASE") ? QStringLiteral("SELECT 1 FROM RDB$DATABASE")
                                                      : QStringLiteral("SELECT 1");
}
