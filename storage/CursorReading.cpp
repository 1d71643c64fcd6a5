#include <QSqlQuery>

#include "RegisterReading.h"

using namespace reading;

namespace {

// A scrollable cursor on a PostgreSQL server. It is declared WITH HOLD inside a transaction of
// its own, so that the first rows come at once; committing that transaction (settle()) makes
// the server keep the rest of the result, and the cursor lives on without a transaction until
// it is closed.
class CursorReading : public RegisterReading {
public:
    CursorReading(QSqlDatabase db, const QString& sql) : db_(std::move(db)) {
        static int serial = 0;
        name_ = QStringLiteral("quendral_register_%1").arg(++serial);
        if (!db_.transaction()) {
            error_ = errorText(db_.lastError(), QStringLiteral("Транзакция не начата"));
            return;
        }
        inTransaction_ = true;
        // The rows are computed within this transaction, and its commit keeps the rest of the
        // result: none of that is bounded by the command time-out of the session.
        QSqlQuery(db_).exec(QStringLiteral("SET LOCAL statement_timeout = 0"));
        QSqlQuery declare(db_);
        if (!declare.exec(
                QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR\n%2\n").arg(name_, sql))) {
            error_ = errorText(declare.lastError(), QString());
            return;
        }
        declared_ = true;
        ok_ = fetch(0, kBlock, -1, &first_);
    }
    ~CursorReading() override {
        if (!db_.isOpen()) return;  // the session is gone, and the cursor with it
        if (inTransaction_) {
            db_.rollback();  // the cursor goes with its transaction
        } else if (declared_) {
            QSqlQuery close(db_);
            close.exec(QStringLiteral("CLOSE %1").arg(name_));
        }
    }
    int known() const override { return known_; }
    bool complete() const override { return complete_; }
    bool read(int first, int count, int column, QVector<RegisterRow>* rows) override {
        if (broken_) return false;
        if (complete_ && first >= known_) return true;
        return fetch(first, count, column, rows);
    }
    bool reach(int row) override {
        if (broken_) return false;
        if (complete_ || (row >= 0 && row < known_)) return true;
        QSqlQuery q(db_);
        if (row >= 0) {
            if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(row + 1).arg(name_)))
                return failedQuery(q);
            if (q.numRowsAffected() == 1) {
                known_ = row + 1;
                position_ = row + 1;
                return true;
            }
        }
        // The end: the rows after the last known one are counted on the server.
        if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(known_).arg(name_)) ||
            !q.exec(QStringLiteral("MOVE FORWARD ALL IN %1").arg(name_)))
            return failedQuery(q);
        known_ += std::max(0, q.numRowsAffected());
        complete_ = true;
        position_ = -1;
        return true;
    }
    bool settle() override {
        if (!inTransaction_ || broken_) return false;
        inTransaction_ = false;
        if (!db_.commit()) {
            declared_ = false;
            return failed(errorText(db_.lastError(), QStringLiteral("Транзакция не завершена")));
        }
        return false;
    }
    bool settled() const override { return !inTransaction_; }

private:
    bool failedQuery(const QSqlQuery& q) {
        position_ = -1;
        return failed(errorText(q.lastError(), QStringLiteral("Ошибка чтения курсора")));
    }
    // position_ is the row the next FETCH FORWARD gives (-1: not known).
    bool fetch(int first, int count, int column, QVector<RegisterRow>* rows) {
        QSqlQuery q(db_);
        if (position_ != first) {
            if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(first).arg(name_)))
                return failedQuery(q);
            position_ = first;
        }
        if (!q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(count).arg(name_)))
            return failedQuery(q);
        if (fields_.isEmpty()) {
            fields_ = q.record();
            fields_.clearValues();
        }
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            if (column >= 0) {
                rows->append(RegisterRow{q.value(column)});
            } else {
                RegisterRow row(columns);
                for (int c = 0; c < columns; ++c) row[c] = q.value(c);
                rows->append(row);
            }
            ++n;
        }
        known_ = std::max(known_, first + n);
        if (n < count) {
            complete_ = true;
            position_ = -1;
        } else {
            position_ = first + n;
        }
        return true;
    }

    QSqlDatabase db_;
    QString name_;
    bool inTransaction_ = false;
    bool declared_ = false;
    bool complete_ = false;
    int known_ = 0;
    int position_ = 0;
};

}  // namespace

std::unique_ptr<RegisterReading> reading::openCursorReading(const QSqlDatabase& db,
                                                            const QString& sql) {
    return std::make_unique<CursorReading>(db, sql);
}
