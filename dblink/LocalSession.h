#pragma once

#include <QMap>
#include <QString>

// The local database of the Paradox/dBASE kind: a folder of table files opened through a
// session that keeps its aliases to itself. The program opens it at start-up when asked to,
// but runs no query on it: every query goes through the shared connection.

struct LocalAlias {
    QString path;    // folder of the tables
    QString driver;  // default driver: "Paradox" or "DBASE"
};

class LocalSession {
public:
    QString sessionName = QStringLiteral("Session1");
    bool autoSessionName = true;
    bool sessionOnlyAliases = false;  // nothing is written to a global configuration
    QString privateDir;               // folder of temporary tables
    QString netFileDir;               // folder of the lock control file
    bool active = false;

    // Activates the session: the private and net-file folders must exist.
    void activate();
    bool isAlias(const QString& name) const;
    void deleteAlias(const QString& name);
    // Adds a standard alias; raises when the driver is neither Paradox nor dBASE.
    void addStandardAlias(const QString& name, const QString& path, const QString& driver);
    LocalAlias alias(const QString& name) const;

private:
    QMap<QString, LocalAlias> aliases_;  // upper-case name -> alias
};

class LocalDatabase {
public:
    QString aliasName;
    QString databaseName;
    QString sessionName;
    bool connected = false;

    void close() { connected = false; }
    // Opens the alias of the session: its folder must exist and hold readable files.
    void open(const LocalSession& session);
};

// The session-private alias of the local database.
extern const char* const kLocalAliasName;  // "Quendral_Files"

// Prepares the session and opens the local database (OpenBDE): session-only aliases, the
// private folder is the system's temporary folder, the net-file folder is the local folder when
// netFileInFolder is on and the program's folder otherwise; the alias Quendral_Files is
// (re)made for the folder and driver and the database opens it. Raises UserError on failure.
void openLocalDatabase(LocalSession& session, LocalDatabase& database, const QString& folder,
                       const QString& driver, bool netFileInFolder);
