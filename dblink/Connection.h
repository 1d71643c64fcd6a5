#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>

// The connection string of the program's database: "key=value" pairs separated by ";", keys
// compared without regard to letter case, a value containing ";" or quotes written between
// double quotes (a quote inside doubled). For example
//   Driver=QSQLITE;Database=/path/register.sqlite
//   Driver=QPSQL;Host=db.lpu;Port=5432;Database=reg;User=u;Password=p;SslMode=verify-full;
//       SslRootCert=/etc/quendral/ca.crt
//   Driver=QMYSQL;Host=db.lpu;Port=3306;Database=reg;User=u;Password=p
//   Driver=QIBASE;Host=db.lpu;Port=3050;Database=/var/lib/firebird/data/reg.fdb;User=u;Password=p
//   Driver=QODBC;DSN=name;User=u;Password=p
// Keys: Driver, Host, Port, Database (the file of SQLite, the database file or alias of
// Firebird, the database of the other servers), User, Password, DSN (ODBC), Charset (UTF8: the
// program always exchanges text in Unicode and the server converts its own encoding),
// SslMode, SslRootCert, SslCert, SslKey (PostgreSQL and MariaDB/MySQL).
//
// The strings of the Windows-era ADO tools, "Provider=...;Data Source=...;Initial Catalog=...;
// User ID=...;Password=...", are understood for the providers of the engines above (the ODBC
// provider MSDASQL, the PostgreSQL, MySQL and IBProvider/Firebird providers); any other
// provider or key is refused with a message naming it.
struct ConnectionParams {
    QString driver;  // QSQLITE, QPSQL, QMYSQL, QIBASE or QODBC
    QString database;
    QString host;
    int port = 0;  // 0: the driver's default
    QString user;
    QString password;
    QString dsn;
    QString charset;
    QString sslMode;  // disable, allow, prefer, require, verify-ca, verify-full
    QString sslRootCert;
    QString sslCert;
    QString sslKey;

    bool operator==(const ConnectionParams& o) const;
};

// The drivers the program speaks, in the order the connection dialog offers them.
const QStringList& knownDrivers();
// A readable name of the engine of a driver ("PostgreSQL"), the driver itself when unknown.
QString engineName(const QString& driver);

// Reads a connection string; raises UserError for a malformed pair, a missing or unknown driver,
// a key or value it does not understand. No message repeats a password.
ConnectionParams parseConnectionString(const QString& text);
// Writes the pairs that are set, in a fixed order.
QString buildConnectionString(const ConnectionParams& params);
// The connection string with the value of every password key ("Password", "Pwd") replaced by
// asterisks, for showing; an unreadable rest after such a key is hidden whole.
QString maskConnectionPassword(const QString& text);

// The database system that reads the SQL of an open connection: the driver's own engine, and
// for an ODBC data source the DBMS the data source reports (SQL_DBMS_NAME: "PostgreSQL",
// "MariaDB", "MySQL", "Firebird", "SQLite"); UnknownDbms for any other.
QSqlDriver::DbmsType dbmsOf(const QSqlDatabase& db);
// The name an open ODBC data source reports for its DBMS (SQL_DBMS_NAME); empty for other drivers.
QString odbcDbmsName(const QSqlDatabase& db);

// How the open database reads string literals: whether a backslash inside quotes is an escape
// character (MariaDB/MySQL unless NO_BACKSLASH_ESCAPES; PostgreSQL with
// standard_conforming_strings off), and whether double quotes enclose a string (MariaDB/MySQL
// unless ANSI_QUOTES) rather than a name.
struct SqlQuoting {
    bool backslashInSingle = false;
    bool backslashInDouble = false;
};
// The quoting of the database the program speaks to (the shared connection's), used when
// values are put into templates. Read from the DBMS behind the driver when the connection opens
// (sql_mode of MariaDB/MySQL, standard_conforming_strings of PostgreSQL), through ODBC too.
SqlQuoting currentSqlQuoting();
void setCurrentSqlQuoting(const SqlQuoting& quoting);
// What the engine of a driver does by default, before its settings are read.
SqlQuoting defaultSqlQuoting(const QString& driver);

// The one connection of the program, shared by every query and command. Created once, when the
// database configuration window is created at start-up, and kept until the program ends. Its
// fixed settings are applied where the driver offers them: a connection time-out of 15 s, a
// command time-out of 3 s (a reading of the register lifts it for itself), never a login prompt.
class SharedConnection {
public:
    static constexpr int kConnectTimeoutSec = 15;
    static constexpr int kCommandTimeoutSec = 3;
    // Name of the connection in Qt's connection registry.
    static const char* const kConnectionName;

    // The Qt database object (invalid before the first connection string is set).
    QSqlDatabase database() const;
    // Open, that is connected.
    bool isConnected() const;
    void close();

    // Takes a new connection string (the connection must be closed); raises on a bad string.
    void setConnectionString(const QString& text);
    QString connectionString() const { return connectionString_; }
    // Database selected at the next open; blank: the one the connection string names.
    void setDefaultDatabase(const QString& name) { defaultDatabase_ = name.trimmed(); }
    QString defaultDatabase() const { return defaultDatabase_; }

    // Opens the connection; raises UserError with the database's own text on failure.
    void open();
    // Whether the connection was opened and the program has not closed it since. The server
    // may have ended it in between: a restart, a session ended by an administrator, a network
    // fault (the driver may then report it closed, or not know it yet).
    bool wasOpened() const { return configured_ && opened_; }
    // The engine, server and database of the connection string, for messages: "PostgreSQL,
    // сервер db.lpu:5432, база «reg»". Never the password.
    QString serverCaption() const;
    // The database the open connection has selected (the file of SQLite, the current database
    // of a server); empty when closed.
    QString currentDatabase() const;

    ~SharedConnection();

private:
    friend SharedConnection& createSharedConnection();
    SharedConnection() = default;
    QString connectionString_;
    QString defaultDatabase_;
    ConnectionParams params_;
    bool configured_ = false;
    bool opened_ = false;
    QSqlDatabase held_;  // the connection, for a worker thread
};

// Creates the shared connection if it does not exist yet; returns it.
SharedConnection& createSharedConnection();
// The shared connection, nullptr before it is created.
SharedConnection* sharedConnection();
// Ends the shared connection (at program end).
void destroySharedConnection();

// Whether a failure on the connection means that the connection itself is lost (the server
// stopped or restarted, the session ended by the server, the network gone), rather than that
// the statement failed: PostgreSQL's connection is bad (Qt's driver reports it closed then),
// MariaDB/MySQL's client errors 2006 "Server has gone away", 2013 and 2055 "Lost connection",
// a session killed or a server shutting down; Firebird's network and shutdown errors; an ODBC
// connection its driver reports dead (else SQLSTATE 08xxx in the driver's text). A SQLite file
// is never lost.
bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error);

// A statement that every engine answers with one row ("SELECT 1", on Firebird from
// RDB$DATABASE).
QString trivialQuery(const QSqlDatabase& db);

// A connection of its own, opened with the string the way the shared connection is (time-outs,
// TLS checks, the same messages), for work that must not touch the shared connection. Closed
// and removed from Qt's registry when the object ends. Raises UserError when it cannot connect.
class OwnConnection {
public:
    OwnConnection(const QString& name, const QString& connectionString);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;
    QSqlDatabase& database() { return db_; }
    const ConnectionParams& params() const { return params_; }

private:
    QString name_;
    QSqlDatabase db_;
    ConnectionParams params_;
};

// Opens a connection of its own with the string and closes it again; raises UserError with the
// database's text when it cannot connect. The shared connection is not touched.
void testConnection(const QString& connectionString);
