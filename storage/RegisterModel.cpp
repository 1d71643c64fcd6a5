/*
 * Table model of a register query, shown in the grid. Rows come from a RegisterReading and are
 * kept in blocks of kBlockRows in a size-limited cache, and rows_ grows as the reading learns of
 * more rows. Work that talks to the server goes through awaited(), which runs it via awaitDatabase
 * and can be cancelled. withReading() adds one reopen and retry on failure. Failures and misses
 * that happen while painting are queued (queueRecovery, rowReady's block queue) and handled from
 * the event loop. One row at a time is edited in buffer_; while a row is being inserted, the model
 * rows after it shift by one (modelRow/resultRow). post() and deleteRow() build parameterised SQL
 * for the single table with a primary key that checkEditable() found. write() ends the reading,
 * runs the command and rereads the rows. An idle timer lets the reading finish its work through
 * settle().
 */
#include "RegisterModel.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>

#include "Connection.h"
#include "DatabaseWait.h"
#include "Errors.h"
#include "LocaleFormats.h"
#include "QueryTemplates.h"
#include "RowSpool.h"

namespace {

using reading::errorText;

// A name as the driver reported it, up to the NUL that ends it: Qt's ODBC driver takes the
// whole buffer of the ODBC driver's answer (table names, the quote character), NUL and what
// follows it included.
QString reportedName(const QString& name) {
    // For example "orders" followed by a NUL and leftover bytes gives "orders"; a name without a
    // NUL is returned whole.
    const int end = name.indexOf(QChar(0));
    return end < 0 ? name : name.left(end);
}

QString quoteName(const QSqlDatabase& db, const QString& name, QSqlDriver::IdentifierType type) {
    // The quote characters the driver reports can carry NULs of their own, so NULs are also
    // removed from the quoted result.
    QString quoted = db.driver()->escapeIdentifier(reportedName(name), type);
    quoted.remove(QChar(0));
    return quoted;
}

// "yyyy-mm-dd", optionally with a time of day: the text SQLite keeps for a date.
bool parseIsoDateTime(const QString& text, QDate* date, QTime* time) {
    // Matches a date alone, or a date followed by a space or 'T' and hours:minutes with optional
    // seconds. A fraction of a second is accepted but dropped.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    *date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    *time = m.captured(4).isEmpty()
                ? QTime(0, 0)
                : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern does not check ranges, so a month of 13 or an hour of 25 is rejected here by
    // QDate/QTime validity.
    return date->isValid() && time->isValid();
}

}  // namespace

RegisterModel::RegisterModel(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)) {
    cache_.setLimit(kCachedBlocks);
    // Single-shot, and restarted by touched(), so settle() runs only after the reading has been
    // left alone for settleDelayMs_.
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &RegisterModel::settle);
}

RegisterModel::~RegisterModel() {
    reading_.reset();
}

std::unique_ptr<RegisterReading> RegisterModel::makeReading(QString* error) const {
    return openRegisterReading(db_, statementWithoutTail(sql_), error);
}

void RegisterModel::adopt(std::unique_ptr<RegisterReading> reading) {
    reading_ = std::move(reading);
    cache_.clear();
    fields_ = reading_->fields();
    dateColumns_ = reading_->dateColumns();
    // The padding gives exactly one flag per column; columns the reading does not mark are not
    // dates.
    dateColumns_.resize(fields_.count());
    // Captions are kept when the number of columns is unchanged, so captions set through
    // setHeaderData survive a reopen or a reread.
    if (headers_.size() != fields_.count()) headers_.resize(fields_.count());
    QVector<RegisterRow> first = reading_->takeFirstBlock();
    // The reading's first block goes into cache slot 0, so the grid's first rows need no further
    // read.
    if (!first.isEmpty()) cache_.put(0, std::move(first));
    rows_ = reading_->known();
    touched();
}

bool RegisterModel::open(const QString& sql) {
    // A first reset empties the grid before the long wait, so views do not ask the dropped reading
    // for rows.
    beginResetModel();
    dropReading();
    sql_ = sql;
    open_ = false;
    error_.clear();
    fields_ = QSqlRecord();
    dateColumns_.clear();
    headers_.clear();
    editable_ = false;
    table_.clear();
    primaryKey_ = QSqlIndex();
    tableColumns_ = QSqlRecord();
    reopenCount_ = 0;
    cancelled_ = false;
    endResetModel();
    // The statement runs off the interface thread; the grid stays empty meanwhile.
    DatabaseWaitSpan span(QStringLiteral("Чтение реестра..."));
    std::unique_ptr<RegisterReading> reading;
    awaited([&] {
        reading = makeReading(&error_);
        return true;
    });
    // A reading that was made but cancelled by the user is discarded here.
    if (reading && !cancelled_) {
        beginResetModel();
        open_ = true;
        adopt(std::move(reading));
        endResetModel();
        // Runs after the reset because it queries the catalogue through awaited(). A failure there
        // only makes the register read-only.
        checkEditable();
    }
    if (cancelled_ && error_.isEmpty()) error_ = QStringLiteral("Чтение реестра отменено.");
    emit stateChanged();
    return open_;
}

void RegisterModel::close() {
    beginResetModel();
    dropReading();
    open_ = false;
    fields_ = QSqlRecord();
    headers_.clear();
    endResetModel();
}

void RegisterModel::dropReading() {
    // Stops any pending settle(), so it does not start on the reading that is about to go.
    settleTimer_.stop();
    reading_.reset();
    cache_.clear();
    rows_ = 0;
    state_ = State::Browse;
    // Back to Browse with no edit row, so a row being inserted disappears with the reset that
    // surrounds this call.
    editRow_ = -1;
}

void RegisterModel::checkEditable() {
    auto refuse = [this](const QString& reason) {
        editable_ = false;
        readOnlyReason_ = reason;
    };
    QString table;
    // Every column must report the same non-empty table. For example, columns joined from two
    // tables, or a computed column with no table, make the register read-only.
    for (int i = 0; i < fields_.count(); ++i) {
        const QString t = reportedName(fields_.field(i).tableName());
        if (t.isEmpty() || (!table.isEmpty() && t != table))
            return refuse(QStringLiteral("столбцы запроса взяты не из одной таблицы"));
        table = t;
    }
    if (table.isEmpty()) return refuse(QStringLiteral("запрос не вернул столбцов"));
    QSqlRecord columns;
    QSqlIndex key;
    // The table's columns and primary key are read from the server inside a wait; cancelling that
    // wait leaves the register read-only.
    if (!awaited([&] {
            columns = db_.record(table);
            key = db_.primaryIndex(table);
            return true;
        }))
        return refuse(QStringLiteral("чтение реестра отменено"));
    // Each query column must exist in the table under the same name, since post() writes it back
    // by that name.
    for (int i = 0; i < fields_.count(); ++i)
        if (columns.indexOf(fields_.fieldName(i)) < 0)
            return refuse(QStringLiteral("столбец «%1» не является столбцом таблицы «%2»")
                              .arg(fields_.fieldName(i), table));
    if (key.isEmpty())
        return refuse(QStringLiteral("у таблицы «%1» нет первичного ключа").arg(table));
    // Every primary key column must be in the query, because post() and deleteRow() build their
    // WHERE clause from the row's own key values.
    for (int i = 0; i < key.count(); ++i)
        if (fields_.indexOf(key.fieldName(i)) < 0)
            return refuse(
                QStringLiteral("первичный ключ таблицы «%1» не входит в запрос").arg(table));
    editable_ = true;
    readOnlyReason_.clear();
    table_ = table;
    primaryKey_ = key;
    tableColumns_ = columns;
}

QSqlRecord RegisterModel::record(int row) const {
    QSqlRecord r = fields_;
    // A row out of range gives a record with the field names and empty values.
    if (row < 0 || row >= rowCount()) return r;
    // EditRole through data() means the row being edited returns its pending values, not those
    // read from the server.
    for (int c = 0; c < r.count(); ++c) r.setValue(c, data(index(row, c), Qt::EditRole));
    return r;
}

bool RegisterModel::atEnd() const {
    // At the end when there is no reading, or when the reading is complete and every row it knows
    // has been added to the model.
    return !reading_ || (reading_->complete() && rows_ >= reading_->known());
}

bool RegisterModel::readingSettled() const {
    return !reading_ || reading_->settled();
}

int RegisterModel::loadedRows() const {
    return cache_.rows();
}

int RegisterModel::modelRow(int resultRow) const {
    // While inserting at editRow_ 5, result row 5 becomes model row 6 and result row 4 stays at 4.
    // resultRow() maps model row 6 back to 5. Model row 5 is the new row itself; callers check
    // editRow_ before asking about it.
    return state_ == State::Insert && resultRow >= editRow_ ? resultRow + 1 : resultRow;
}

int RegisterModel::resultRow(int modelRow) const {
    return state_ == State::Insert && modelRow > editRow_ ? modelRow - 1 : modelRow;
}

// --- The reading ---------------------------------------------------------------------------

const RegisterRow* RegisterModel::rowAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int b = row / kBlockRows;
    // While a read runs off the interface thread, only a row already cached can be shown, and it
    // is copied into partial_ slot 0. The returned pointer is valid until the next call.
    if (databaseBusy()) {
        // The reading is in use off the interface thread: a row in memory is shown (copied, as
        // the reading may drop its block meanwhile), any other when the reading is done.
        partial_.resize(1);
        if (!cache_.copy(b, row - b * kBlockRows, &partial_[0])) {
            // Makes awaited() repaint every cell once the running wait ends.
            missedWhileBusy_ = true;
            return nullptr;
        }
        return &partial_.at(0);
    }
    if (!cache_.has(b)) {
        // While a recovery is pending, nothing is read; the cell stays empty until the recovery
        // reloads the block.
        if (!reading_ || recoveryQueued_) return nullptr;
        QVector<RegisterRow> rows;
        // A synchronous read on the interface thread of the whole block holding the row.
        if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) {
            // Painting is no place to open the reading again.
            queueRecovery(b * kBlockRows);
            return nullptr;
        }
        // Restarts the idle timer, so settle() does not start right after this read.
        touched();
        // A short block from an unfinished reading is not cached, since cache_.has() would then
        // report a block that is missing rows. It lives in partial_ only until the next call.
        if (rows.size() < kBlockRows && !reading_->complete()) {
            // Part of a block (read while a long read paints the window): shown, not kept.
            partial_ = std::move(rows);
            const int i = row - b * kBlockRows;
            return i < partial_.size() ? &partial_.at(i) : nullptr;
        }
        cache_.put(b, std::move(rows));
    }
    return cache_.row(b, row - b * kBlockRows);
}

void RegisterModel::touched() const {
    // Can be called from the thread that runs a wait; the timer must be started on the model's own
    // thread, so the call is re-posted there.
    if (QThread::currentThread() != thread()) {
        auto* self = const_cast<RegisterModel*>(this);
        QMetaObject::invokeMethod(
            self, [self] { self->touched(); }, Qt::QueuedConnection);
        return;
    }
    // Each call pushes settle() back by settleDelayMs_, so it runs only after rows stop being
    // read.
    if (reading_ && !reading_->settled()) settleTimer_.start(settleDelayMs_);
}

void RegisterModel::settle() {
    if (!reading_ || reading_->settled()) return;
    // Another read or a pending recovery is running: settle() is tried again after the same delay.
    if (busy_ || recoveryQueued_ || databaseBusy()) {
        settleTimer_.start(settleDelayMs_);
        return;
    }
    busy_ = true;
    bool more = false;
    DatabaseWaitSpan span(QStringLiteral("Завершение чтения реестра..."));
    awaited([&] {
        more = reading_->settle();
        return true;
    });
    busy_ = false;
    // The reading can be gone once the wait is over, so it is checked again before use.
    if (!reading_) return;
    if (reading_->broken()) {
        // A lost session is opened again; a reading that fails again here is left for the
        // rows it has, the failure being said when the user reaches it.
        if (!settleFailed_) {
            settleFailed_ = true;
            // Recovery reloads the block of the last known row, rows_ - 1, or row 0 when there are
            // no rows.
            queueRecovery(std::max(0, rows_ - 1));
        }
        return;
    }
    settleFailed_ = false;
    // While settle() reports more to do, it runs again from a zero timer, letting events run
    // between its steps.
    if (more) settleTimer_.start(0);
}

void RegisterModel::growTo(int rows) {
    // Only grows. At is the current row count, so the insert row, if any, is counted. For example,
    // with rows_ 100 and no insert row, growTo(150) announces model rows 100 to 149.
    if (rows <= rows_) return;
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at + rows - rows_ - 1);
    rows_ = rows;
    endInsertRows();
}

bool RegisterModel::loadBlock(int row) {
    // Nothing to read for a row out of range or a block already cached; this counts as success.
    if (row < 0 || row >= rows_ || cache_.has(row / kBlockRows)) return true;
    const int b = row / kBlockRows;
    QVector<RegisterRow> rows;
    if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) return false;
    cache_.put(b, std::move(rows));
    touched();
    return true;
}

bool RegisterModel::extendTo(int lastRow, bool now) {
    if (!reading_ || lastRow < rows_) return true;
    auto op = [this, lastRow] {
        // A target 4*kBlockRows or more beyond the known rows only advances the reading with
        // reach(). Nearer ones read and cache every missing block in between, so the grid can show
        // them next.
        if (lastRow - rows_ >= 4 * kBlockRows) return reading_->reach(lastRow);
        // Near the rows shown: the blocks in between are read, the grid shows them next.
        for (int b = rows_ / kBlockRows; b <= lastRow / kBlockRows; ++b) {
            if (cache_.has(b)) continue;
            QVector<RegisterRow> rows;
            if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) return false;
            const bool full = rows.size() == kBlockRows;
            cache_.put(b, std::move(rows));
            // A short block means the end of the result, so the later blocks are not asked for.
            if (!full) break;
        }
        return true;
    };
    // busy_ holds back settle(), recover() and readQueuedBlocks() while this read runs; its
    // previous value is restored after.
    const bool wasBusy = std::exchange(busy_, true);
    bool ok;
    if (now) {
        // Synchronous, with one reopen: a second failure ends in fail(), which empties the grid.
        ok = withReading(rows_, op);
    } else {
        // Off the interface thread as well: the grid goes on painting the rows it has.
        const bool cancelledBefore = std::exchange(cancelled_, false);
        ok = !reading_->broken() && awaited(op);
        const bool cancelledNow = cancelled_;
        cancelled_ = cancelledBefore || cancelledNow;
        // A background failure is not shown to the user: a recovery is queued from the current end
        // of the rows.
        if (!ok && !cancelledNow && reading_) queueRecovery(rows_);
    }
    busy_ = wasBusy;
    // The model grows to what the reading now knows, even if fewer rows than asked were found.
    if (ok && reading_) growTo(reading_->known());
    touched();
    return ok;
}

bool RegisterModel::withReading(int firstRow, const std::function<bool()>& op) {
    if (!reading_) return false;
    // A reading already broken skips the first attempt and goes straight to a reopen.
    if (!reading_->broken() && awaited(op)) return true;
    // "Отмена": the reading stays as it is, a lost one is opened again when next used.
    if (cancelled_) return false;
    const QString first = reading_->error();
    QString why;
    // One reopen, then one more try of op; a failure of either ends in fail() with both reasons.
    if (!reopen(&why)) {
        fail(QStringLiteral("Чтение реестра прервано (строки с %1-й): %2\r\n\r\n"
                            "Открыть запрос заново не удалось: %3")
                 .arg(firstRow + 1)
                 .arg(first, why));
        return false;
    }
    if (awaited(op)) return true;
    if (cancelled_) return false;
    fail(QStringLiteral("Не удалось прочитать строки реестра с %1-й: %2")
             .arg(firstRow + 1)
             .arg(reading_ ? reading_->error() : first));
    return false;
}

bool RegisterModel::reopen(QString* why) {
    ++reopenCount_;
    // The current row count is kept so the new reading can be walked forward to it again.
    const int keep = rows_;
    settleTimer_.stop();
    reading_.reset();
    // A server that went away (restarted, or ended the session) is connected to again.
    bool answers = false;
    // A trivial statement tests whether the session still answers before a new reading is made.
    awaited([&] {
        QSqlQuery ping(db_);
        answers = db_.isOpen() && ping.exec(trivialQuery(db_));
        return true;
    });
    if (cancelled_) {
        *why = QStringLiteral("отменено");
        return false;
    }
    if (!answers) {
        try {
            SharedConnection* shared = sharedConnection();
            // The program's shared connection is reopened through its owner. Any other connection
            // is closed and opened directly, and a UserError thrown on either path becomes the
            // reason.
            if (shared &&
                db_.connectionName() == QLatin1String(SharedConnection::kConnectionName)) {
                shared->open();
            } else {
                db_.close();
                if (!db_.open())
                    raiseError(errorText(db_.lastError(), QStringLiteral("Нет связи с базой")));
            }
        } catch (const UserError& e) {
            *why = e.message();
            return false;
        }
    }
    QString error;
    std::unique_ptr<RegisterReading> fresh;
    awaited([&] {
        fresh = makeReading(&error);
        return true;
    });
    if (!fresh) {
        *why = cancelled_ ? QStringLiteral("отменено") : error;
        return false;
    }
    // The reset around adopt() makes views drop every row of the old reading.
    beginResetModel();
    adopt(std::move(fresh));
    bool reached = false;
    // For example, keep 5000 with a new reading that knows 200 rows: it is walked to row 4999, and
    // rows_ becomes min(5000, known). If reach() fails, the grid keeps only what is known.
    if (keep > rows_) awaited([&] { return reached = reading_->reach(keep - 1); });
    if (reached) rows_ = std::min(keep, reading_->known());
    endResetModel();
    return true;
}

void RegisterModel::fail(const QString& message) {
    beginResetModel();
    dropReading();
    error_ = message;
    endResetModel();
    emit stateChanged();
    emit readingFailed(message);
}

bool RegisterModel::rowReady(int row) const {
    // Rows out of range are ready, and so is the row being edited, which is shown from buffer_
    // without the reading.
    if (row < 0 || row >= rowCount() || (state_ != State::Browse && row == editRow_)) return true;
    const int b = resultRow(row) / kBlockRows;
    // A reading busy off the interface thread shows what is in memory and the rest when it
    // ends; a reading lost is opened again first.
    if (!reading_ || recoveryQueued_ || databaseBusy() || cache_.has(b)) return true;
    if (!queuedBlocks_.contains(b)) {
        queuedBlocks_.append(b);
        // Only the blocks of the latest places are read: as many as are kept.
        while (queuedBlocks_.size() > cache_.limit()) queuedBlocks_.removeFirst();
    }
    // A single queued call reads every queued block; the flag prevents posting it again meanwhile.
    if (!blocksQueued_) {
        blocksQueued_ = true;
        auto* self = const_cast<RegisterModel*>(this);
        QMetaObject::invokeMethod(
            self, [self] { self->readQueuedBlocks(); }, Qt::QueuedConnection);
    }
    // False leaves the cell empty; readQueuedBlocks() emits dataChanged for the block once it is
    // loaded.
    return false;
}

void RegisterModel::readQueuedBlocks() {
    blocksQueued_ = false;
    const QList<int> blocks = std::exchange(queuedBlocks_, {});
    if (!reading_ || blocks.isEmpty()) return;
    // The queue has already been taken and is dropped. awaited() later repaints everything, and
    // the rows still missing queue their blocks again through rowReady().
    if (busy_ || databaseBusy()) {
        // Said again for every row when the reading under way ends.
        missedWhileBusy_ = true;
        return;
    }
    for (int b : blocks) {
        const int first = b * kBlockRows;
        // A block that no longer starts within the rows, for example after a reread gave fewer
        // rows, is skipped.
        if (!reading_ || first >= rows_) continue;
        if (!cache_.has(b)) {
            const bool wasBusy = std::exchange(busy_, true);
            const bool ok = withReading(first, [this, first] { return loadBlock(first); });
            busy_ = wasBusy;
            // A failed withReading() may have called fail() and dropped the reading, so the
            // remaining blocks are not read.
            if (!ok || !reading_) return;
        }
        // The last block is clamped to rows_, and dataChanged is given in model rows so an insert
        // row above is taken into account.
        const int last = std::min(first + kBlockRows, rows_) - 1;
        if (columnCount() > 0)
            emit dataChanged(index(modelRow(first), 0), index(modelRow(last), columnCount() - 1));
    }
}

void RegisterModel::queueRecovery(int firstRow) const {
    // Only one recovery is pending at a time, and it keeps the row of the first failure.
    if (recoveryQueued_) return;
    recoveryQueued_ = true;
    failedRow_ = firstRow;
    auto* self = const_cast<RegisterModel*>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->recover(); }, Qt::QueuedConnection);
}

void RegisterModel::recover() {
    // Tried again every 10 ms until no read is running.
    if (busy_ || databaseBusy()) {
        // A long read paints the window between its steps: the reading is not replaced
        // under it, the recovery waits for its end.
        QTimer::singleShot(10, this, [this] { recover(); });
        return;
    }
    recoveryQueued_ = false;
    if (!reading_) return;
    // failedRow_ is clamped into the current rows, which may have shrunk since the failure was
    // queued.
    const int row = std::min(failedRow_, std::max(0, rows_ - 1));
    withReading(row, [this, row] { return loadBlock(row); });
}

bool RegisterModel::awaited(const std::function<bool()>& op, const QString& text) {
    bool ok = false;
    const DatabaseWaitResult wait = awaitDatabase(
        db_, text.isEmpty() ? QStringLiteral("Чтение реестра...") : text, [&] { ok = op(); });
    if (wait.cancelled) cancelled_ = true;
    // missedWhileBusy_ is used once: a single dataChanged over every cell after the wait makes the
    // view ask again for cells it left empty.
    if (std::exchange(missedWhileBusy_, false) && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return ok;
}

bool RegisterModel::fetchUntil(int row) {
    // Without a reading, this only tells whether the row exists.
    if (row < 0 || !reading_) return row >= 0 && row < rowCount();
    // A row beyond the known rows makes the reading extend synchronously to its result row.
    if (row >= rowCount() && !extendTo(resultRow(row), true)) return false;
    if (row >= rowCount()) return false;
    // The row being inserted needs no read.
    if (state_ == State::Insert && row == editRow_) return true;
    const int r = resultRow(row);
    if (cache_.has(r / kBlockRows)) return true;
    return withReading(r, [this, r] { return loadBlock(r); });
}

int RegisterModel::fetchAll() {
    // An earlier cancel is cleared, so it does not stop this walk to the end.
    cancelled_ = false;
    if (reading_) {
        DatabaseWaitSpan span(QStringLiteral("Переход к последней записи реестра..."));
        const bool wasBusy = std::exchange(busy_, true);
        // reach(-1) walks the reading to the end of the result.
        const bool ok = withReading(rows_, [this] { return reading_->reach(-1); });
        busy_ = wasBusy;
        if (ok && reading_) {
            growTo(reading_->known());
            if (rows_ > 0) {
                const int last = rows_ - 1;
                // The last block is loaded, so the grid can show the last row without a further
                // read.
                withReading(last, [this, last] { return loadBlock(last); });
            }
        }
        touched();
    }
    // The last model row, or -1 when there are none.
    return rowCount() - 1;
}

int RegisterModel::scan(int column, const QString& text, int first, int end, bool* ok) {
    PrefixMatch m;
    m.column = column;
    m.text = text;
    m.dateColumn = dateColumns_.value(column);
    // The match is tested against the text as the cell shows it, case-insensitively, so dates
    // match in their displayed form.
    m.shown = [this, column, &text](const QVariant& value) {
        return cellText(column, value).startsWith(text, Qt::CaseInsensitive);
    };
    int from = first;
    int found = -1;
    if (!withReading(first, [&] { return reading_->find(&from, end, m, &found); })) {
        *ok = false;
        return -1;
    }
    return found;
}

int RegisterModel::findPrefix(int column, const QString& text, int after) {
    if (column < 0 || column >= fields_.count() || !reading_) return -1;
    // The search starts after `after`, in result rows, and wraps around. For example, after result
    // row 10 it scans 11 to the end, then 0 up to 11.
    const int start = after < 0 ? 0 : resultRow(after) + 1;
    cancelled_ = false;
    DatabaseWaitSpan span(QStringLiteral("Поиск в реестре..."));
    bool ok = true;
    const bool wasBusy = std::exchange(busy_, true);
    int found = scan(column, text, start, -1, &ok);
    if (ok && found < 0 && start > 0) found = scan(column, text, 0, start, &ok);
    busy_ = wasBusy;
    touched();
    if (!ok || found < 0) return -1;
    const int row = modelRow(found);
    // The found block is loaded before the row is returned, so the caller can show it; -1 when the
    // load fails.
    return fetchUntil(row) ? row : -1;
}

// --- Editing ------------------------------------------------------------------------------------

bool RegisterModel::isModified() const {
    // Only an edit with at least one changed column counts as modified.
    return state_ != State::Browse && changed_.contains(true);
}

void RegisterModel::beginEdit(int row) {
    if (!editable_ || row < 0 || row >= rowCount()) return;
    if (state_ != State::Browse && editRow_ == row) return;
    // Editing another row first posts the current edit, which writes it to the server if it was
    // changed.
    if (state_ != State::Browse) post();
    // When the row is not available, for example while a read is running, no edit is started.
    const RegisterRow* values = rowAt(resultRow(row));
    if (!values) return;
    state_ = State::Edit;
    editRow_ = row;
    // original_ keeps the row as read, and the UPDATE's WHERE clause takes its key values from it.
    original_ = *values;
    buffer_ = original_;
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
}

int RegisterModel::beginInsert(int row) {
    if (!editable_) return -1;
    if (state_ != State::Browse) post();
    // For example, -3 becomes 0 and anything past the end becomes rowCount(), appending the new
    // row.
    row = std::clamp(row, 0, rowCount());
    // The state changes between begin and end, so rowCount() already includes the new row when
    // views are told of it.
    beginInsertRows(QModelIndex(), row, row);
    state_ = State::Insert;
    editRow_ = row;
    endInsertRows();
    original_.clear();
    // The new row starts with every value null.
    buffer_ = QVector<QVariant>(fields_.count());
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
    return row;
}

void RegisterModel::cancel() {
    if (state_ == State::Browse) return;
    const int row = editRow_;
    if (state_ == State::Insert) {
        beginRemoveRows(QModelIndex(), row, row);
        state_ = State::Browse;
        editRow_ = -1;
        endRemoveRows();
    } else {
        state_ = State::Browse;
        editRow_ = -1;
        // The edited row shows its read values again.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit stateChanged();
}

void RegisterModel::post() {
    if (state_ == State::Browse) return;
    // An unchanged row is never written: an empty insert is cancelled, and an edit simply ends.
    if (!isModified()) {
        if (state_ == State::Insert) {
            cancel();
        } else {
            state_ = State::Browse;
            editRow_ = -1;
            emit stateChanged();
        }
        return;
    }
    const QSqlRecord& columns = tableColumns_;
    // The table's own spelling of the name is used when the table has the column.
    auto column = [&](int c) {
        const int i = columns.indexOf(fields_.fieldName(c));
        return quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                         QSqlDriver::FieldName);
    };
    const QString table = quoteName(db_, table_, QSqlDriver::TableName);
    QStringList names;
    QVector<QVariant> values;
    // Only changed columns are written; names and values stay in the same order, matching the
    // placeholders.
    for (int c = 0; c < fields_.count(); ++c) {
        if (!changed_.at(c)) continue;
        names << column(c);
        values << buffer_.at(c);
    }
    QString sql;
    if (state_ == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        QStringList where;
        for (int k = 0; k < primaryKey_.count(); ++k) {
            const int c = fields_.indexOf(primaryKey_.fieldName(k));
            // A null key uses IS NULL with nothing bound, because "= NULL" matches no row. Key
            // values are bound after the SET values, in the order of their placeholders.
            if (original_.value(c).isNull()) {
                where << column(c) + QStringLiteral(" IS NULL");
            } else {
                where << column(c) + QStringLiteral(" = ?");
                values << original_.at(c);
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    write(sql, values, editRow_);
}

void RegisterModel::deleteRow(int row) {
    if (!editable_ || row < 0 || row >= rowCount()) return;
    if (state_ == State::Insert && row == editRow_) {
        cancel();
        return;
    }
    if (state_ != State::Browse) cancel();
    // The row's block read off the interface thread when it is no longer in memory.
    if (!fetchUntil(row)) return;
    const RegisterRow* found = rowAt(resultRow(row));
    if (!found) return;
    // The row is copied, because write() drops the reading and the cache that the pointer refers
    // to.
    const RegisterRow values = *found;
    const QSqlRecord& columns = tableColumns_;
    QStringList where;
    QVector<QVariant> keys;
    for (int k = 0; k < primaryKey_.count(); ++k) {
        const int c = fields_.indexOf(primaryKey_.fieldName(k));
        const int i = columns.indexOf(fields_.fieldName(c));
        const QString name = quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                                       QSqlDriver::FieldName);
        if (values.at(c).isNull()) {
            where << name + QStringLiteral(" IS NULL");
        } else {
            where << name + QStringLiteral(" = ?");
            keys << values.at(c);
        }
    }
    write(QStringLiteral("DELETE FROM %1 WHERE %2")
              .arg(quoteName(db_, table_, QSqlDriver::TableName),
                   where.join(QStringLiteral(" AND "))),
          keys, row);
}

void RegisterModel::write(const QString& sql, const QVector<QVariant>& values, int keepRow) {
    // The reading ends while the table is written (a cursor's transaction would take the
    // write in, a statement still stepping would hold the table); afterwards the rows are
    // read again. Ending it speaks to the server as well: off the interface thread, with the
    // write. The row being written keeps its state (and what the user typed) until the rows
    // read again replace it.
    const int keep = rows_;
    settleTimer_.stop();
    // The reading is moved out of the model and ended inside the wait, on the same thread as the
    // write.
    std::unique_ptr<RegisterReading> ended = std::move(reading_);
    bool ok = false;
    QString text;
    DatabaseWaitResult wait;
    {
        // The scope guard restores busy_ however the wait ends.
        const auto restore =
            qScopeGuard([this, wasBusy = std::exchange(busy_, true)] { busy_ = wasBusy; });
        wait = awaitDatabase(db_, QStringLiteral("Запись в базу данных..."), [&] {
            ended.reset();
            QSqlQuery command(db_);
            ok = command.prepare(sql);
            if (ok) {
                for (const QVariant& v : values) command.addBindValue(v);
                // Firebird's driver reports a failed commit only through the error.
                ok = command.exec() && !command.lastError().isValid();
            }
            if (!ok) text = command.lastError().text().trimmed();
            command.finish();
        });
    }
    // A cancelled write gets a message of its own. When the connection was cut, whether the row
    // was written is unknown.
    if (!ok && wait.cancelled)
        text = wait.connectionCut
                   ? QStringLiteral(
                         "Запись отменена, но сервер не ответил, и связь с ним "
                         "прервана: неизвестно, успел ли сервер записать строку. "
                         "Обновите таблицу и проверьте строку.")
                   : QStringLiteral("Запись отменена: строка в базу не записана.") +
                         (text.isEmpty() ? QString()
                                         : QStringLiteral("\r\n\r\nСообщение сервера:\r\n") + text);
    if (!ok) {
        // The rows as they were, the row being written staying in its state.
        QString error;
        bool reached = false;
        // The old rows are read again, to the former count, before the error is raised.
        if (std::unique_ptr<RegisterReading> fresh = readAgain(keep, &error, &reached)) {
            beginResetModel();
            adopt(std::move(fresh));
            if (reached) rows_ = std::min(keep, reading_->known());
            endResetModel();
        }
        raiseError(text.isEmpty() ? QStringLiteral("Ошибка при записи в базу данных") : text);
    }
    reload(keepRow);
}

std::unique_ptr<RegisterReading> RegisterModel::readAgain(int keepRows, QString* error,
                                                          bool* reached) {
    // One progress window for the reading and its steps to the rows shown before.
    DatabaseWaitSpan span(QStringLiteral("Чтение реестра..."));
    // The old reading is ended inside the wait, before the new one is made.
    std::unique_ptr<RegisterReading> old = std::move(reading_);
    std::unique_ptr<RegisterReading> fresh;
    settleTimer_.stop();
    const auto restore =
        qScopeGuard([this, wasBusy = std::exchange(busy_, true)] { busy_ = wasBusy; });
    cancelled_ = false;
    *reached = false;
    awaited([&] {
        old.reset();
        fresh = makeReading(error);
        // The new reading is walked forward only when it knows fewer rows than asked for.
        if (fresh && keepRows > fresh->known()) *reached = fresh->reach(keepRows - 1);
        return true;
    });
    return fresh;
}

void RegisterModel::reload(int keepRow) {
    // The progress window of the whole re-reading, its steps below included.
    DatabaseWaitSpan span(QStringLiteral("Чтение реестра..."));
    QString error;
    bool reached = false;
    // Reads again without walking forward; the rows up to keepRow are fetched below instead.
    std::unique_ptr<RegisterReading> fresh = readAgain(0, &error, &reached);
    const bool read = fresh != nullptr;
    beginResetModel();
    // Dropping the reading also ends any edit, so the reset gives a browsing grid.
    dropReading();
    if (read) {
        open_ = true;
        error_.clear();
        adopt(std::move(fresh));
    }
    endResetModel();
    if (!read) {
        if (cancelled_) {
            fail(
                QStringLiteral("Чтение реестра отменено: строки не показаны. "
                               "Нажмите «Обновить таблицу», чтобы прочитать их снова."));
            return;
        }
        // The server may have gone away: connected to again once, else the grid, empty now,
        // says why.
        // A connection its driver closed when it was lost gives no text of its own.
        if (error.trimmed().isEmpty())
            error = isConnectionLost(db_, QSqlError())
                        ? QStringLiteral("связь с сервером базы данных потеряна.")
                        : QStringLiteral("запрос не выполнен.");
        QString why;
        if (!reopen(&why)) {
            QString message = QStringLiteral("Чтение реестра прервано: %1").arg(error);
            // The reopen's reason is added only when it differs from the first error, so the same
            // text is not shown twice.
            if (why.trimmed() != error.trimmed())
                message += QStringLiteral("\r\n\r\nОткрыть запрос заново не удалось: ") + why;
            fail(message);
            return;
        }
        error_.clear();
    }
    // For example, refresh() passes the former last row, so the grid is read again up to its
    // previous length.
    if (keepRow >= rows_) fetchUntil(keepRow);
    emit stateChanged();
}

void RegisterModel::refresh() {
    if (!open_) return;
    if (state_ != State::Browse) cancel();
    reload(rowCount() - 1);
}

// --- Model ----------------------------------------------------------------------------------

int RegisterModel::rowCount(const QModelIndex& parent) const {
    // One more row while inserting, for the new row.
    return parent.isValid() ? 0 : rows_ + (state_ == State::Insert ? 1 : 0);
}

int RegisterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fields_.count();
}

QString RegisterModel::displayText(const QVariant& value) {
    if (value.isNull()) return QString();
    switch (value.metaType().id()) {
        case QMetaType::QDate:
            return formatShortDate(dayNumberFromDate(value.toDate()));
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            QString text = formatShortDate(dayNumberFromDate(dt.date()));
            // A midnight time is left out; otherwise it is appended after the date, for example "
            // 14:30:00".
            if (dt.time() != QTime(0, 0)) text += QLatin1Char(' ') + dt.time().toString();
            return text;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return formatGeneral(value.toDouble());
        default:
            return value.toString();
    }
}

QString RegisterModel::cellText(int column, const QVariant& value) const {
    // Date columns that arrive as text, as SQLite keeps them, are shown in the local short date
    // form. Text that does not parse is shown as it is.
    if (column >= 0 && column < dateColumns_.size() && dateColumns_.at(column) &&
        value.metaType().id() == QMetaType::QString && !value.isNull()) {
        QDate date;
        QTime time;
        if (parseIsoDateTime(value.toString().trimmed(), &date, &time)) {
            QString text = formatShortDate(dayNumberFromDate(date));
            if (time != QTime(0, 0)) text += QLatin1Char(' ') + time.toString();
            return text;
        }
    }
    return displayText(value);
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fields_.count())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    // The row being edited is shown from buffer_, not from the reading.
    const bool buffered = state_ != State::Browse && index.row() == editRow_;
    QVariant value;
    if (buffered) {
        value = buffer_.at(index.column());
    } else {
        const RegisterRow* row = rowAt(resultRow(index.row()));
        if (!row) return QVariant();
        value = row->at(index.column());
    }
    // DisplayRole gives formatted text; EditRole gives the raw value.
    return role == Qt::DisplayRole ? QVariant(cellText(index.column(), value)) : value;
}

bool RegisterModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editable_) return false;
    // Setting a value on another row starts an edit of that row, posting the current edit first;
    // if that edit cannot start, nothing is set.
    if (state_ == State::Browse || index.row() != editRow_) beginEdit(index.row());
    if (state_ == State::Browse || index.row() != editRow_) return false;
    const QVariant old = buffer_.at(index.column());
    // Both the value and its nullness must match for "no change", so an empty string replacing
    // NULL still counts as a change.
    if (old == value && (old.isNull() == value.isNull())) return true;
    buffer_[index.column()] = value;
    changed_[index.column()] = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RegisterModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole) return QVariant();
        // While inserting at model row 3, sections 0 to 2 show 1 to 3, section 3 shows "*" and
        // section 4 shows 5.
        if (state_ == State::Insert && section == editRow_) return QStringLiteral("*");
        return section + 1;
    }
    if (section < 0 || section >= fields_.count() || section >= headers_.size()) return QVariant();
    const QVariant v = headers_.at(section).value(role);
    // With no caption set, the column's field name is shown.
    if (!v.isValid() && role == Qt::DisplayRole) return fields_.fieldName(section);
    return v;
}

bool RegisterModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return false;
    // A caption set for EditRole is stored as DisplayRole, so it is what headerData() shows.
    headers_[section].insert(role == Qt::EditRole ? Qt::DisplayRole : role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const {
    // No fetching while a read is running, at the end of the result, or while a recovery is
    // pending.
    return !parent.isValid() && !databaseBusy() && !atEnd() && !recoveryQueued_;
}

void RegisterModel::fetchMore(const QModelIndex& parent) {
    // Each fetch asks, off the interface thread, for one block beyond the known rows.
    if (!parent.isValid() && !databaseBusy()) extendTo(rows_ + kBlockRows - 1, false);
}
