#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <climits>

#include "MariaDbStream.h"
#include "RegisterReading.h"
#include "RowSpool.h"

using namespace reading;
using namespace spool;

namespace {

// The columns of a SQLite statement declared as dates (DATE, DATETIME, TIMESTAMP): SQLite
// keeps their values as text, which the grid shows as dates.
QVector<bool> sqliteDateColumns(const QSqlQuery& query, int count) {
    QVector<bool> dates(count, false);
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return dates;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!statement) return dates;
    for (int c = 0; c < count; ++c) {
        const QByteArray type = QByteArray(sqlite3_column_decltype(statement, c)).toUpper();
        dates[c] = type.contains("DATE") || type.contains("TIMESTAMP");
    }
    return dates;
}

// The statement stepped forward once; each row read is spooled into a temporary file, block by
// block, so rows read once are read again from there and the program's memory stays flat. A
// SQLite statement is stepped by the program itself after its first row, its values written to
// the spool as SQLite holds them, without a value object for each; a MariaDB statement is
// received row by row (MariaDbStream), its values spooled as the server sends them.
class SpoolReading : public RegisterReading {
public:
    SpoolReading(const QSqlDatabase& db, const QString& sql) : query_(db) {
        if (db.driverName() == QLatin1String("QMYSQL")) {
            mariaDb_ = std::make_unique<MariaDbStream>(db, sql);
            if (mariaDb_->ok()) {
                fields_ = mariaDb_->fields();
            } else if (mariaDb_->connected()) {
                error_ = mariaDb_->error();
                return;
            } else {
                // No second session: the result is received whole on the shared connection.
                mariaDb_.reset();
            }
        }
        if (!mariaDb_) {
            query_.setForwardOnly(true);
            if (!query_.exec(exemptFromCommandTimeout(db, sql))) {
                error_ = errorText(query_.lastError(), QString());
                return;
            }
            if (!query_.isSelect()) {
                error_ = QStringLiteral("Запрос не возвращает набор данных");
                return;
            }
            fields_ = query_.record();
            fields_.clearValues();
        }
        columns_ = fields_.count();
        if (db.driverName() == QLatin1String("QSQLITE")) {
            dateColumns_ = sqliteDateColumns(query_, columns_);
            const QVariant handle = query_.result() ? query_.result()->handle() : QVariant();
            if (qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
                sqlite_ = *static_cast<sqlite3_stmt* const*>(handle.constData());
            const QVariant connection = db.driver()->handle();
            if (qstrcmp(connection.typeName(), "sqlite3*") == 0)
                sqliteDb_ = *static_cast<sqlite3* const*>(connection.constData());
            if (!sqliteDb_) sqlite_ = nullptr;
        }
        if (!spool_.open(&error_)) return;
        startBlock();
        ok_ = read(0, kBlock, -1, &first_);
    }
    int known() const override { return spooled_; }
    bool complete() const override { return done_; }
    bool read(int first, int count, int column, QVector<RegisterRow>* rows) override {
        if (!step(first + count)) return false;
        const int end = std::min(first + count, spooled_);
        for (int row = first; row < end;) {
            const int b = row / kBlock;
            QVector<RegisterRow> block;
            if (!decode(b, column, &block)) return false;
            const int stop = std::min(end, (b + 1) * kBlock);
            for (; row < stop; ++row) rows->append(block.at(row - b * kBlock));
        }
        return true;
    }
    bool reach(int row) override { return step(row < 0 ? INT_MAX : row + 1); }
    bool find(int* from, int end, const PrefixMatch& m, int* found) override {
        *found = -1;
        const int last = end < 0 ? INT_MAX : end;
        // The rows spooled already: the bytes of each block walked in place.
        for (int blocks = 1; *from < last && *from < spooled_; ++blocks) {
            const int b = *from / kBlock;
            QByteArray bytes;
            int count = 0;
            if (!blockBytes(b, &bytes, &count)) return false;
            SpoolCursor in(bytes.constData(), bytes.size());
            const int stop = std::min(b * kBlock + count, last);
            for (int row = b * kBlock; row < stop; ++row) {
                if (testRow(in, m) && row >= *from) {
                    *from = row;
                    *found = row;
                    return true;
                }
                if (!in.ok())
                    return failed(QStringLiteral("Временный файл строк реестра повреждён"));
            }
            *from = std::max(*from, stop);
            if (blocks % (kScanRows / kBlock) == 0) keepWindowPainted();
        }
        if (*from >= last || done_) return true;
        // The rows not read yet: each tested as it is spooled, none decoded.
        if (*from > spooled_ && !step(*from)) return false;
        match_ = &m;
        hit_ = -1;
        const bool ok = step(last);
        match_ = nullptr;
        if (hit_ >= 0) {
            *from = hit_;
            *found = hit_;
            return true;
        }
        *from = std::max(*from, spooled_);
        return ok;
    }
    bool settle() override {
        if (done_ || broken_) return false;
        step(spooled_ + kScanRows);
        return !done_ && !broken_;
    }
    bool settled() const override { return done_ || broken_; }

private:
    void startBlock() {
        tailBytes_.clear();
        tailBytes_.reserve(tailReserve_);
        tailRows_ = 0;
    }
    // Puts the next row of the result into the spool; false at its end or on a failure. While a
    // search steps, *markAt is where the searched column's value starts in the block.
    bool nextRow(qsizetype* markAt) {
        SpoolWriter out(&tailBytes_);
        const int mark = match_ ? match_->column : -1;
        if (sqlite_ && firstTaken_) {
            const int rc = sqlite3_step(sqlite_);
            if (rc == SQLITE_DONE) return false;
            if (rc != SQLITE_ROW) {
                failed(QString::fromUtf8(sqlite3_errmsg(sqliteDb_)));
                return false;
            }
            // One call into SQLite for each value: the statement is this reading's alone, so its
            // values are read without taking the connection's lock again for each part.
            for (int c = 0; c < columns_; ++c) {
                if (c == mark) *markAt = out.written();
                sqlite3_value* value = sqlite3_column_value(sqlite_, c);
                switch (sqlite3_value_type(value)) {
                    case SQLITE_INTEGER:
                        out.u8(kInteger);
                        out.i32(QMetaType::LongLong);
                        out.i64(sqlite3_value_int64(value));
                        break;
                    case SQLITE_FLOAT:
                        out.u8(kReal);
                        out.real(sqlite3_value_double(value));
                        break;
                    case SQLITE_TEXT: {
                        // Kept as SQLite gives it; made a text only when it is shown.
                        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                        const int bytes = sqlite3_value_bytes(value);
                        out.u8(kUtf8);
                        out.i32(bytes);
                        out.raw(text, bytes);
                        break;
                    }
                    case SQLITE_BLOB: {
                        const char* blob = static_cast<const char*>(sqlite3_value_blob(value));
                        out.u8(kOther);
                        out.variant(QVariant(QByteArray(blob, sqlite3_value_bytes(value))));
                        break;
                    }
                    default:
                        out.u8(kNull);
                        out.i32(fields_.field(c).metaType().id());
                }
            }
            return true;
        }
        if (mariaDb_) {
            bool failure = false;
            if (mariaDb_->next(out, mark, markAt, &failure)) return true;
            if (failure) failed(mariaDb_->error());
            return false;
        }
        if (!query_.next()) {
            if (query_.lastError().isValid()) failed(errorText(query_.lastError(), QString()));
            return false;
        }
        firstTaken_ = true;
        for (int c = 0; c < columns_; ++c) {
            if (c == mark) *markAt = out.written();
            writeValue(out, query_.value(c));
        }
        return true;
    }
    // Spools rows until there are upTo of them or the result ends. While a long run of rows is
    // spooled the window is painted, which may read rows already spooled, never step.
    bool step(int upTo) {
        if (stepping_ || done_ || spooled_ >= upTo) return !(broken_ && spooled_ < upTo);
        stepping_ = true;
        const bool longRun = upTo - spooled_ > kScanRows;
        while (!done_ && spooled_ < upTo) {
            const qsizetype rowStart = tailBytes_.size();
            qsizetype markAt = -1;
            if (!nextRow(&markAt)) {
                if (broken_) break;
                done_ = true;
                query_.finish();
                mariaDb_.reset();  // its connection is closed
                break;
            }
            // The searched value tested where it was written, the rest of the row not walked.
            bool hit = false;
            if (match_ && markAt >= 0) {
                SpoolCursor in(tailBytes_.constData() + markAt, tailBytes_.size() - markAt);
                hit = in.test(*match_) && in.ok();
            } else if (match_) {
                SpoolCursor in(tailBytes_.constData() + rowStart, tailBytes_.size() - rowStart);
                hit = testRow(in, *match_);
            }
            ++tailRows_;
            ++spooled_;
            if (hit) hit_ = spooled_ - 1;
            if (tailRows_ == kBlock && !flush()) break;
            if (hit) break;
            if (longRun && spooled_ % kScanRows == 0) keepWindowPainted();
        }
        stepping_ = false;
        return !broken_ || spooled_ >= upTo;
    }
    bool flush() {
        QString error;
        if (!spool_.append(tailBytes_, &error)) return failed(error);
        tailReserve_ = tailBytes_.size() + tailBytes_.size() / 8;
        startBlock();
        return true;
    }
    // Whether one row's value in the column matches; the row stepped over.
    bool testRow(SpoolCursor& in, const PrefixMatch& m) const {
        bool hit = false;
        for (int c = 0; c < columns_; ++c) {
            if (c == m.column)
                hit = in.test(m);
            else
                in.skip();
        }
        return hit && in.ok();
    }
    // The spooled bytes of a block and its rows.
    bool blockBytes(int b, QByteArray* bytes, int* count) {
        if (b < spool_.blocks()) {
            *count = kBlock;
            QString error;
            return spool_.block(b, bytes, &error) || failed(error);
        }
        *bytes = tailBytes_;
        *count = tailRows_;
        return true;
    }
    // The rows of a block (with a column, that value only).
    bool decode(int b, int column, QVector<RegisterRow>* rows) {
        if (column < 0 && b == decodedBlock_) {
            *rows = decoded_;
            return true;
        }
        QByteArray bytes;
        int count = kBlock;
        if (!blockBytes(b, &bytes, &count)) return false;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        QVector<RegisterRow> out;
        out.reserve(count);
        for (int r = 0; r < count; ++r) {
            RegisterRow row(column < 0 ? columns_ : 1);
            for (int c = 0; c < columns_; ++c) {
                if (column < 0)
                    row[c] = readValue(in);
                else if (c == column)
                    row[0] = readValue(in);
                else
                    skipValue(in);
            }
            out.append(row);
        }
        if (in.status() != QDataStream::Ok)
            return failed(QStringLiteral("Временный файл строк реестра повреждён"));
        if (column < 0 && b < spool_.blocks()) {
            decoded_ = out;
            decodedBlock_ = b;
        }
        *rows = out;
        return true;
    }

    QSqlQuery query_;
    std::unique_ptr<MariaDbStream> mariaDb_;  // on MariaDB, in place of the query
    SpoolFile spool_;                         // the full blocks
    sqlite3_stmt* sqlite_ = nullptr;
    sqlite3* sqliteDb_ = nullptr;
    bool firstTaken_ = false;
    int columns_ = 0;
    int spooled_ = 0;
    bool done_ = false;
    bool stepping_ = false;
    QByteArray tailBytes_;       // the rows after the last full block
    qsizetype tailReserve_ = 0;  // the size of the last full block
    int tailRows_ = 0;
    int decodedBlock_ = -1;
    QVector<RegisterRow> decoded_;
    // While a search steps: what it looks for, and the row found (-1: none yet).
    const PrefixMatch* match_ = nullptr;
    int hit_ = -1;
};

}  // namespace

std::unique_ptr<RegisterReading> reading::openSpoolReading(const QSqlDatabase& db,
                                                           const QString& sql) {
    return std::make_unique<SpoolReading>(db, sql);
}
