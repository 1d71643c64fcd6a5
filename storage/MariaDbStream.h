#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVector>

#include "RowSpool.h"

struct st_mysql;
struct st_mysql_res;

// A statement of a MariaDB server read row by row as the server sends them (Qt's driver would
// receive the whole result before giving its first row). It runs on a connection of its own
// with the settings of the given one: while its result is unfinished a connection can run
// nothing else, and the given one, the program's shared connection, stays free for writes; a
// reading given up is ended by closing its connection, not by receiving the rest of its rows.
// That connection has no read time-out: a server may compute a long sorted result for minutes
// before its first row, as a cursor of PostgreSQL may; the session's command time-out is lifted
// for the statement as on the shared connection.
class MariaDbStream {
public:
    MariaDbStream(const QSqlDatabase& shared, const QString& statement);
    ~MariaDbStream();
    MariaDbStream(const MariaDbStream&) = delete;
    MariaDbStream& operator=(const MariaDbStream&) = delete;
    bool ok() const { return ok_; }
    // The connection of its own was made (a server may refuse a second session of the user).
    bool connected() const { return connected_; }
    QString error() const { return error_; }
    QSqlRecord fields() const { return fields_; }

    // Writes the next row to the spool; false at the end of the result, or on a failure
    // (then error() says why). *markAt: where the value of the column `mark` starts.
    bool next(spool::SpoolWriter& out, int mark, qsizetype* markAt, bool* failed);

private:
    QString serverError() const;

    QString name_;
    st_mysql* mysql_ = nullptr;
    st_mysql_res* result_ = nullptr;
    bool ok_ = false;
    bool connected_ = false;
    bool done_ = false;
    QString error_;
    QSqlRecord fields_;
    QVector<QMetaType::Type> types_;
};
