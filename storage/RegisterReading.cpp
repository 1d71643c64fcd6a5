#include "RegisterReading.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>

#include <malloc.h>

#include "Connection.h"
#include "RowSpool.h"

namespace reading {

namespace {

// Each call on a reading runs on a thread of its own, and the rows it reads are freed on the
// interface thread when their block leaves the cache. With an arena of the allocator for each
// thread the memory freed so stays with the arena of the thread that read it, unused, and the
// program grows with the rows scrolled; the readings run one at a time, so one arena for every
// thread costs no waiting. Set before any thread starts.
//
// A search reads a result of a million rows in blocks of some megabytes each (a FETCH of the
// cursor, a block of the spool), freed before the next is read. With the allocator's own
// thresholds the free top of the heap is given back to the system after each block and the next
// one is faulted in again page by page, a quarter of a search's processor time: free memory up
// to kKeptFree stays with the program, and blocks up to kHeapBlock come from the heap.
constexpr int kKeptFree = 32 * 1024 * 1024;
constexpr int kHeapBlock = 16 * 1024 * 1024;
const bool g_oneArena = [] {
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
    mallopt(M_MMAP_THRESHOLD, kHeapBlock);
#endif
    return true;
}();

// The first word of a statement, after blanks, comments and opening parentheses, in capitals.
QString leadingWord(const QString& sql) {
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
            while (i < n && sql.at(i) != QLatin1Char('\n') && sql.at(i) != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    int end = i;
    while (end < n && sql.at(end).isLetter()) ++end;
    return sql.mid(i, end - i).toUpper();
}

}  // namespace

// Between the blocks of a long read the window goes on painting; the user's input waits.
void keepWindowPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString errorText(const QSqlError& error, const QString& fallback) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

// The statement of a reading as it is sent. The command time-out of the connection bounds
// every write, but a reading of the register may take longer than that: a result of years of
// certificates, sorted, is read in one statement. On MariaDB the session's max_statement_time
// is lifted for that one statement (SET STATEMENT ... FOR), so nothing has to be set back
// while the driver may still be receiving its rows; a statement that is no query stays
// bounded. PostgreSQL's cursor lifts its statement_timeout in its own transaction.
QString exemptFromCommandTimeout(const QSqlDatabase& db, const QString& sql) {
    if (dbmsOf(db) != QSqlDriver::MySqlServer) return sql;
    static const QStringList queries{QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                     QStringLiteral("VALUES")};
    if (!queries.contains(leadingWord(sql))) return sql;
    // MySQL has no such variable, and a session without a limit needs no exemption.
    QSqlQuery limit(db);
    if (!limit.exec(QStringLiteral("SELECT @@SESSION.max_statement_time")) || !limit.next() ||
        limit.value(0).toDouble() <= 0)
        return sql;
    // On the statement's first line, so that the server's line numbers stay the template's.
    return QStringLiteral("SET STATEMENT max_statement_time=0 FOR ") + sql;
}

}  // namespace reading

using namespace reading;

bool RegisterReading::find(int* from, int end, const PrefixMatch& m, int* found) {
    *found = -1;
    while (end < 0 || *from < end) {
        const int count = end < 0 ? kScanRows : std::min(kScanRows, end - *from);
        QVector<RegisterRow> values;
        if (!read(*from, count, m.column, &values)) return false;
        for (int i = 0; i < values.size(); ++i)
            if (m.shown(values.at(i).at(0))) {
                *from += i;
                *found = *from;
                return true;
            }
        if (values.size() < count) break;
        *from += count;
        keepWindowPainted();
    }
    return true;
}

std::unique_ptr<RegisterReading> openRegisterReading(const QSqlDatabase& db, const QString& sql,
                                                     QString* error) {
    // PostgreSQL through its ODBC driver too: that driver would receive the whole result
    // before the first row.
    if (dbmsOf(db) == QSqlDriver::PostgreSQL) {
        auto cursor = openCursorReading(db, sql);
        if (cursor->ok()) return cursor;
        // Not a statement a cursor can run (or a failing one): it runs as it stands.
    }
    auto spooled = openSpoolReading(db, sql);
    if (!spooled->ok()) {
        *error = spooled->error();
        return nullptr;
    }
    return spooled;
}
