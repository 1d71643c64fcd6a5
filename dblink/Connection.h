#pragma once

#include <QSqlDatabase>
#include <QString>

// The connection string of the program's database: "key=value" pairs separated by ";", keys
// compared without regard to letter case, a value containing ";" or quotes written between
// double quotes (a quote inside doubled). For example
//   Driver=QSQLITE;Database=/path/register.sqlite
//   Driver=QPSQL;Host=localhost;Port=5432;Database=reg;User=u;Password=p
//   Driver=QODBC;DSN=name
struct ConnectionParams {
    QString driver;  // QSQLITE, QPSQL or QODBC
    QString database;
    QString host;
    int port = 0;  // 0: the driver's default
    QString user;
    QString password;
    QString dsn;
};

// Reads a connection string; raises UserError for a malformed pair, a missing or unknown driver.
ConnectionParams parseConnectionString(const QString& text);
// Writes the pairs that are set, in a fixed order.
QString buildConnectionString(const ConnectionParams& params);

// The one connection of the program, shared by every query and command. Created once, when the
// database configuration window is created at start-up, and kept until the program ends. Its
// fixed settings are applied where the driver offers them: a connection time-out of 15 s, a
// command time-out of 3 s, never a login prompt.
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
};

// Creates the shared connection if it does not exist yet; returns it.
SharedConnection& createSharedConnection();
// The shared connection, nullptr before it is created.
SharedConnection* sharedConnection();
// Ends the shared connection (at program end).
void destroySharedConnection();

// Opens a connection of its own with the string and closes it again; raises UserError with the
// database's text when it cannot connect. The shared connection is not touched.
void testConnection(const QString& connectionString);
