#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <memory>
#include <utility>

namespace spool {
struct PrefixMatch;
}
using spool::PrefixMatch;

using RegisterRow = QVector<QVariant>;

// One reading of the statement: the rows of one result set, in its one order.
class RegisterReading {
public:
    virtual ~RegisterReading() = default;
    bool ok() const { return ok_; }
    // The reading cannot go on (the last failure in error()).
    bool broken() const { return broken_; }
    QString error() const { return error_; }
    QSqlRecord fields() const { return fields_; }
    QVector<bool> dateColumns() const { return dateColumns_; }
    QVector<RegisterRow> takeFirstBlock() { return std::exchange(first_, {}); }
    // Rows known to exist; complete(): that is all of them.
    virtual int known() const = 0;
    virtual bool complete() const = 0;
    // Rows [first, first + count) of the result, fewer at its end; with a column, rows of that
    // value only. False when the reading failed.
    virtual bool read(int first, int count, int column, QVector<RegisterRow>* rows) = 0;
    // Makes the row known when the result has it (row < 0: every row, which counts them).
    virtual bool reach(int row) = 0;
    // Tests the rows from *from on (up to end, -1: to the last) and sets found to the first
    // that matches (-1: none), reading the rows not read yet. *from follows the rows tested,
    // so that a search read again goes on where it stopped. False when the reading failed.
    virtual bool find(int* from, int end, const PrefixMatch& m, int* found);
    // One step of the work done while the user only looks; true while more remains.
    virtual bool settle() = 0;
    // Nothing of the reading holds the server any longer.
    virtual bool settled() const = 0;

protected:
    bool failed(const QString& text) {
        error_ = text;
        broken_ = true;
        return false;
    }
    bool ok_ = false;
    bool broken_ = false;
    QString error_;
    QSqlRecord fields_;
    QVector<bool> dateColumns_;
    QVector<RegisterRow> first_;
};

// Opens the one reading of the statement fit for the connection's engine: on PostgreSQL
// (through its ODBC driver too) a cursor on the server, on every other engine the statement
// stepped forward into a spool. Null with the reason when the statement fails.
std::unique_ptr<RegisterReading> openRegisterReading(const QSqlDatabase& db, const QString& sql,
                                                     QString* error);

// --- What the readings of each engine share.
namespace reading {

// Rows of a block of the register, and rows read at once by a search and by each step of the
// reading while the user only looks.
inline constexpr int kBlock = 256;
inline constexpr int kScanRows = kBlock * 16;
void keepWindowPainted();
QString errorText(const QSqlError& error, const QString& fallback);
QString exemptFromCommandTimeout(const QSqlDatabase& db, const QString& sql);

// The engines' readings; null readings are not ok() and say why in error().
std::unique_ptr<RegisterReading> openCursorReading(const QSqlDatabase& db, const QString& sql);
std::unique_ptr<RegisterReading> openSpoolReading(const QSqlDatabase& db, const QString& sql);

}  // namespace reading
