// Telling a lost connection from a failing statement, driver by driver.

#include <sql.h>
#include <sqlext.h>
#include <QSqlDriver>
#include <QVariant>

#include "Connection.h"

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    const QString lower = text.toLower();
    for (const char* part : parts)
        if (lower.contains(QLatin1String(part))) return true;
    return false;
}

// ODBC's own question, where the driver answers it (PostgreSQL's and MariaDB's drivers do).
int odbcConnectionDead(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>()) return -1;
    SQLHANDLE connection = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!connection) return -1;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return -1;
    return dead == SQL_CD_TRUE ? 1 : 0;
}

}  // namespace

bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error) {
    const QString driver = db.driverName();
    // Qt's driver reports the connection open exactly while libpq's PQstatus is CONNECTION_OK.
    if (driver == QLatin1String("QPSQL")) return !db.isOpen();
    if (driver == QLatin1String("QMYSQL")) {
        // Server gone away, connection lost (twice), server shutting down, connection killed,
        // disconnected for inactivity.
        static const QStringList codes{"2006", "2013", "2055", "1053", "1927", "4031"};
        return codes.contains(error.nativeErrorCode());
    }
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (driver == QLatin1String("QIBASE"))
        return containsAny(
            text, {"connection shutdown", "connection lost",
                   "error reading data from the connection", "error writing data to the connection",
                   "unable to complete network request", "database shutdown"});
    if (driver == QLatin1String("QODBC")) {
        const int dead = odbcConnectionDead(db);
        if (dead >= 0) return dead == 1;
        return containsAny(text, {"08s01", "08003", "08007", "communication link failure",
                                  "connection has been lost", "connection lost",
                                  "server has gone away", "lost connection"});
    }
    return false;  // SQLite: a file, no connection to lose
}
