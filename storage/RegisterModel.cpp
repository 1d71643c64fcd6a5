#include "RegisterModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include "Errors.h"
#include "LocaleFormats.h"

namespace {

// A query read forwards: the drivers then read rows as they are asked for. Rows before the
// offset are passed over.
class QueryRowSource : public RowSource {
public:
    QueryRowSource(const QSqlDatabase& db, const QString& sql, QString* error, int offset = 0)
        : query_(db) {
        // PostgreSQL reads a forward-only result row by row and gives it up as soon as another
        // statement runs on the connection (the grid may read a block in between): its results
        // come whole. The cursor keeps the large ones on the server.
        query_.setForwardOnly(db.driverName() != QLatin1String("QPSQL"));
        if (!query_.exec(sql)) {
            *error = query_.lastError().text();
            ok_ = false;
        } else if (!query_.isSelect()) {
            *error = QStringLiteral("Запрос не возвращает набор данных");
            ok_ = false;
        }
        for (int n = 0; ok_ && n < offset && query_.next(); ++n) {
        }
    }
    bool ok() const { return ok_; }
    QSqlRecord fields() const override {
        QSqlRecord r = query_.record();
        r.clearValues();
        return r;
    }
    bool fetch(int count, QVector<QVector<QVariant>>* rows) override {
        const int columns = query_.record().count();
        for (int n = 0; n < count; ++n) {
            if (!query_.next()) return false;
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c) row[c] = query_.value(c);
            rows->append(row);
        }
        return true;
    }
    bool fetchColumn(int count, int column, QStringList* values) override {
        for (int n = 0; n < count; ++n) {
            if (!query_.next()) return false;
            values->append(RegisterModel::displayText(query_.value(column)));
        }
        return true;
    }

private:
    QSqlQuery query_;
    bool ok_ = true;
};

// A cursor on a PostgreSQL server, inside a transaction of its own that ends with the cursor:
// the server keeps the result, the program fetches it block by block; rows before the offset
// are passed over on the server.
class CursorRowSource : public RowSource {
public:
    static constexpr const char* kCursor = "quendral_register";

    CursorRowSource(QSqlDatabase db, const QString& sql, int offset) : db_(std::move(db)) {
        if (!db_.transaction()) return;
        inTransaction_ = true;
        QSqlQuery declare(db_);
        if (!declare.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR\n%2\n")
                              .arg(QLatin1String(kCursor), sql)))
            return;
        if (offset > 0 &&
            !declare.exec(
                QStringLiteral("MOVE FORWARD %1 IN %2").arg(offset).arg(QLatin1String(kCursor))))
            return;
        // The first block tells the fields. Each block is read whole, so that the driver may
        // ask the server about the fields.
        QSqlQuery first(db_);
        if (!first.exec(QStringLiteral("FETCH FORWARD %1 FROM %2")
                            .arg(RegisterModel::kBlockRows)
                            .arg(QLatin1String(kCursor))))
            return;
        fields_ = first.record();
        fields_.clearValues();
        more_ = readAll(first, &pending_) == RegisterModel::kBlockRows;
        ok_ = true;
    }
    ~CursorRowSource() override {
        if (!inTransaction_) return;
        if (!ok_) {
            db_.rollback();
            return;
        }
        // A commit also ends a transaction that a failing fetch has spoilt.
        QSqlQuery(db_).exec(QStringLiteral("CLOSE %1").arg(QLatin1String(kCursor)));
        db_.commit();
    }
    bool ok() const { return ok_; }
    QSqlRecord fields() const override { return fields_; }
    bool fetch(int count, QVector<QVector<QVariant>>* rows) override {
        while (count > 0 && !pending_.isEmpty()) {
            rows->append(pending_.takeFirst());
            --count;
        }
        if (count == 0) return more_ || !pending_.isEmpty();
        if (!more_) return false;
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2")
                        .arg(count)
                        .arg(QLatin1String(kCursor)))) {
            more_ = false;
            return false;
        }
        more_ = readAll(q, rows) == count;
        return more_;
    }

private:
    int readAll(QSqlQuery& q, QVector<QVector<QVariant>>* rows) {
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c) row[c] = q.value(c);
            rows->append(row);
            ++n;
        }
        return n;
    }

    QSqlDatabase db_;
    QSqlRecord fields_;
    QVector<QVector<QVariant>> pending_;
    bool inTransaction_ = false;
    bool more_ = false;
    bool ok_ = false;
};

// A name as the driver reported it, up to the NUL that ends it: Qt's ODBC driver takes the
// whole buffer of the ODBC driver's answer (table names, the quote character), NUL and what
// follows it included.
QString reportedName(const QString& name) {
    const int end = name.indexOf(QChar(0));
    return end < 0 ? name : name.left(end);
}

QString quoteName(const QSqlDatabase& db, const QString& name, QSqlDriver::IdentifierType type) {
    QString quoted = db.driver()->escapeIdentifier(reportedName(name), type);
    quoted.remove(QChar(0));
    return quoted;
}

// Between the blocks of a long read the window goes on painting; the user's input waits.
void keepWindowPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

constexpr int kScanRows = RegisterModel::kBlockRows * 16;

}  // namespace

bool RowSource::fetchColumn(int count, int column, QStringList* values) {
    QVector<QVector<QVariant>> rows;
    const bool more = fetch(count, &rows);
    for (const QVector<QVariant>& row : rows)
        values->append(RegisterModel::displayText(row.value(column)));
    return more;
}

RegisterModel::RegisterModel(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)) {}

RegisterModel::~RegisterModel() {
    source_.reset();
}

namespace {

// The statement as the inner part of another: without a closing semicolon, on lines of its own
// (a comment on its last line ends there).
QString innerStatement(const QString& sql) {
    QString statement = sql.trimmed();
    while (statement.endsWith(QLatin1Char(';'))) statement.chop(1);
    return statement;
}

// The rows of the statement from the offset on (limit 0: all), where the database can say so.
QString rowsFrom(const QSqlDatabase& db, const QString& sql, const QString& select, int offset,
                 int limit) {
    const QString inner =
        QStringLiteral("SELECT %1 FROM (\n%2\n) AS quendral_rows").arg(select, innerStatement(sql));
    if (db.driverName() == QLatin1String("QSQLITE"))
        return inner +
               QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit > 0 ? limit : -1).arg(offset);
    if (db.driverName() == QLatin1String("QPSQL"))
        return inner + QStringLiteral(" OFFSET %1").arg(offset) +
               (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
    return QString();
}

}  // namespace

// A statement of its own while the cursor's transaction is open: a failing one must not spoil
// the transaction, so it runs behind a savepoint.
std::unique_ptr<RowSource> RegisterModel::runBeside(const QString& sql, int offset) const {
    const bool guard = dynamic_cast<CursorRowSource*>(source_.get()) != nullptr;
    if (guard) QSqlQuery(db_).exec(QStringLiteral("SAVEPOINT quendral_rows"));
    QString ignored;
    auto query = std::make_unique<QueryRowSource>(db_, sql, &ignored, offset);
    if (guard)
        QSqlQuery(db_).exec(query->ok() ? QStringLiteral("RELEASE SAVEPOINT quendral_rows")
                                        : QStringLiteral("ROLLBACK TO SAVEPOINT quendral_rows"));
    if (!query->ok()) return nullptr;
    return query;
}

std::unique_ptr<RowSource> RegisterModel::makeSource(int offset, QString* error) {
    if (db_.driverName() == QLatin1String("QPSQL")) {
        auto cursor = std::make_unique<CursorRowSource>(db_, innerStatement(sql_), offset);
        if (cursor->ok()) return cursor;
        // Not a statement a cursor can run (or a failing one): run it as it stands.
    }
    if (offset > 0) {
        const QString from = rowsFrom(db_, sql_, QStringLiteral("*"), offset, 0);
        if (!from.isEmpty())
            if (auto query = runBeside(from, 0)) return query;
    }
    auto query = std::make_unique<QueryRowSource>(db_, sql_, error, offset);
    if (!query->ok()) return nullptr;
    return query;
}

std::unique_ptr<RowSource> RegisterModel::makeColumnSource(int column, int* sourceColumn) {
    const QString name = fields_.fieldName(column);
    int sameName = 0;
    for (int c = 0; c < fields_.count(); ++c)
        if (fields_.fieldName(c).compare(name, Qt::CaseInsensitive) == 0) ++sameName;
    if (sameName == 1) {
        const QString only = rowsFrom(db_, sql_, quoteName(db_, name, QSqlDriver::FieldName), 0, 0);
        if (!only.isEmpty()) {
            auto query = runBeside(only, 0);
            if (query && query->fields().count() == 1) {
                *sourceColumn = 0;
                return query;
            }
        }
    }
    *sourceColumn = column;
    return runBeside(sql_, 0);
}

bool RegisterModel::open(const QString& sql) {
    beginResetModel();
    source_.reset();
    sql_ = sql;
    open_ = false;
    error_.clear();
    fields_ = QSqlRecord();
    rows_.clear();
    headers_.clear();
    state_ = State::Browse;
    editRow_ = -1;
    editable_ = false;
    table_.clear();
    primaryKey_ = QSqlIndex();
    source_ = makeSource(0, &error_);
    if (source_) {
        open_ = true;
        fields_ = source_->fields();
        headers_.resize(fields_.count());
        QVector<QVector<QVariant>> rows;
        if (!source_->fetch(kBlockRows, &rows)) source_.reset();
        rows_ = rows;
        checkEditable();
    }
    endResetModel();
    emit stateChanged();
    return open_;
}

void RegisterModel::close() {
    beginResetModel();
    source_.reset();
    open_ = false;
    fields_ = QSqlRecord();
    rows_.clear();
    headers_.clear();
    state_ = State::Browse;
    editRow_ = -1;
    endResetModel();
}

void RegisterModel::checkEditable() {
    auto refuse = [this](const QString& reason) {
        editable_ = false;
        readOnlyReason_ = reason;
    };
    QString table;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString t = reportedName(fields_.field(i).tableName());
        if (t.isEmpty() || (!table.isEmpty() && t != table))
            return refuse(QStringLiteral("столбцы запроса взяты не из одной таблицы"));
        table = t;
    }
    if (table.isEmpty()) return refuse(QStringLiteral("запрос не вернул столбцов"));
    const QSqlRecord columns = db_.record(table);
    for (int i = 0; i < fields_.count(); ++i)
        if (columns.indexOf(fields_.fieldName(i)) < 0)
            return refuse(QStringLiteral("столбец «%1» не является столбцом таблицы «%2»")
                              .arg(fields_.fieldName(i), table));
    const QSqlIndex key = db_.primaryIndex(table);
    if (key.isEmpty())
        return refuse(QStringLiteral("у таблицы «%1» нет первичного ключа").arg(table));
    for (int i = 0; i < key.count(); ++i)
        if (fields_.indexOf(key.fieldName(i)) < 0)
            return refuse(
                QStringLiteral("первичный ключ таблицы «%1» не входит в запрос").arg(table));
    editable_ = true;
    readOnlyReason_.clear();
    table_ = table;
    primaryKey_ = key;
}

QSqlRecord RegisterModel::record(int row) const {
    QSqlRecord r = fields_;
    if (row < 0 || row >= rows_.size()) return r;
    for (int c = 0; c < r.count(); ++c) r.setValue(c, data(index(row, c), Qt::EditRole));
    return r;
}

int RegisterModel::loadedRows() const {
    int n = 0;
    for (const QVector<QVariant>& row : rows_)
        if (!row.isEmpty()) ++n;
    return n;
}

int RegisterModel::modelRow(int resultRow) const {
    return state_ == State::Insert && resultRow >= editRow_ ? resultRow + 1 : resultRow;
}

int RegisterModel::resultRow(int modelRow) const {
    return state_ == State::Insert && modelRow > editRow_ ? modelRow - 1 : modelRow;
}

void RegisterModel::appendBlock(int count) {
    if (!source_) return;
    QVector<QVector<QVariant>> rows;
    const bool more = source_->fetch(count, &rows);
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), rows_.size(), rows_.size() + rows.size() - 1);
        rows_ += rows;
        endInsertRows();
    }
    if (!more) source_.reset();
}

void RegisterModel::jumpTo(int row) {
    const int have = resultRows();
    if (row < have || !source_) return;
    const int offset = std::max(have, row - row % kBlockRows);
    source_.reset();
    QString error;
    source_ = makeSource(offset, &error);
    if (!source_) return;
    // The rows in between stand empty until the grid shows them.
    if (offset > have) {
        beginInsertRows(QModelIndex(), rows_.size(), rows_.size() + offset - have - 1);
        rows_.resize(rows_.size() + offset - have);
        endInsertRows();
    }
    while (source_ && resultRows() <= row) appendBlock(kBlockRows);
}

void RegisterModel::loadBlock(int row) const {
    if (row < 0 || row >= rows_.size() || !rows_.at(row).isEmpty() || fields_.count() == 0) return;
    auto* self = const_cast<RegisterModel*>(this);
    const int start = resultRow(row) - resultRow(row) % kBlockRows;
    QVector<QVector<QVariant>> block;
    const QString from = rowsFrom(db_, sql_, QStringLiteral("*"), start, kBlockRows);
    std::unique_ptr<RowSource> source;
    if (!from.isEmpty()) source = runBeside(from, 0);
    if (!source) source = runBeside(sql_, start);
    if (source) source->fetch(kBlockRows, &block);
    for (int i = 0; i < kBlockRows; ++i) {
        const int m = self->modelRow(start + i);
        if (m >= rows_.size()) break;
        if (state_ == State::Insert && m == editRow_) continue;
        if (!rows_.at(m).isEmpty()) continue;
        // A row the result no longer gives reads as empty values.
        rows_[m] = i < block.size() && block.at(i).size() == fields_.count()
                       ? block.at(i)
                       : QVector<QVariant>(fields_.count());
    }
}

bool RegisterModel::fetchUntil(int row) {
    if (row < 0) return false;
    if (row >= rows_.size() && source_) {
        if (row - rows_.size() < 4 * kBlockRows)
            while (source_ && row >= rows_.size()) appendBlock(kBlockRows);
        else
            jumpTo(resultRow(row));
    }
    if (row >= rows_.size()) return false;
    loadBlock(row);
    return true;
}

int RegisterModel::fetchAll() {
    if (source_) {
        int total = 0;
        scanColumn(0, QString(), false, 0, &total);
        if (total > 0) jumpTo(total - 1);
        while (source_) {
            appendBlock(kBlockRows * 16);
            keepWindowPainted();
        }
    }
    if (!rows_.isEmpty()) loadBlock(rows_.size() - 1);
    return rows_.size() - 1;
}

int RegisterModel::scanColumn(int column, const QString& text, bool stopAtMatch, int from,
                              int* total) {
    int sourceColumn = 0;
    std::unique_ptr<RowSource> source = makeColumnSource(column, &sourceColumn);
    int n = 0;
    bool more = source != nullptr;
    while (more) {
        QStringList values;
        more = source->fetchColumn(kScanRows, sourceColumn, &values);
        for (const QString& v : values) {
            if (stopAtMatch && n >= from && v.startsWith(text, Qt::CaseInsensitive)) return n;
            ++n;
        }
        if (more) keepWindowPainted();
    }
    if (total) *total = n;
    return -1;
}

int RegisterModel::findInCache(int column, const QString& text, int from) const {
    for (int row = std::max(0, from); row < rows_.size(); ++row) {
        loadBlock(row);
        if (state_ == State::Insert && row == editRow_) continue;
        if (displayText(rows_.at(row).at(column)).startsWith(text, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

int RegisterModel::findPrefix(int column, const QString& text, int from) {
    if (column < 0 || column >= fields_.count()) return -1;
    from = std::max(0, from);
    // All rows at hand: no database work.
    if (!source_ && loadedRows() == rows_.size()) return findInCache(column, text, from);
    // Else the column alone is searched in the database, and the row found is read.
    const int found = scanColumn(column, text, true, resultRow(from), nullptr);
    if (found < 0) return -1;
    const int row = modelRow(found);
    if (fetchUntil(row) &&
        displayText(rows_.at(row).at(column)).startsWith(text, Qt::CaseInsensitive))
        return row;
    // The result came back in another order (a sort with ties): read it in order instead.
    for (int row = from;; ++row) {
        if (row >= rows_.size()) {
            if (!source_) return -1;
            appendBlock(kScanRows);
            if (row >= rows_.size()) return -1;
            keepWindowPainted();
        }
        loadBlock(row);
        if (state_ == State::Insert && row == editRow_) continue;
        if (displayText(rows_.at(row).at(column)).startsWith(text, Qt::CaseInsensitive)) return row;
    }
}

// --- Editing ------------------------------------------------------------------------------------

bool RegisterModel::isModified() const {
    return state_ != State::Browse && changed_.contains(true);
}

void RegisterModel::beginEdit(int row) {
    if (!editable_ || row < 0 || row >= rows_.size()) return;
    if (state_ != State::Browse && editRow_ == row) return;
    if (state_ != State::Browse) post();
    state_ = State::Edit;
    editRow_ = row;
    buffer_ = rows_.at(row);
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
}

int RegisterModel::beginInsert(int row) {
    if (!editable_) return -1;
    if (state_ != State::Browse) post();
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows(QModelIndex(), row, row);
    rows_.insert(row, QVector<QVariant>(fields_.count()));
    endInsertRows();
    state_ = State::Insert;
    editRow_ = row;
    buffer_ = QVector<QVariant>(fields_.count());
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
    return row;
}

void RegisterModel::cancel() {
    if (state_ == State::Browse) return;
    const int row = editRow_;
    const State was = state_;
    state_ = State::Browse;
    editRow_ = -1;
    if (was == State::Insert) {
        beginRemoveRows(QModelIndex(), row, row);
        rows_.removeAt(row);
        endRemoveRows();
    } else {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit stateChanged();
}

void RegisterModel::post() {
    if (state_ == State::Browse) return;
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
    const QSqlRecord columns = db_.record(table_);
    auto column = [&](int c) {
        const int i = columns.indexOf(fields_.fieldName(c));
        return quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                         QSqlDriver::FieldName);
    };
    const QString table = quoteName(db_, table_, QSqlDriver::TableName);
    QStringList names;
    QVector<QVariant> values;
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
        const QVector<QVariant>& original = rows_.at(editRow_);
        for (int k = 0; k < primaryKey_.count(); ++k) {
            const int c = fields_.indexOf(primaryKey_.fieldName(k));
            if (original.at(c).isNull()) {
                where << column(c) + QStringLiteral(" IS NULL");
            } else {
                where << column(c) + QStringLiteral(" = ?");
                values << original.at(c);
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    write(sql, values, editRow_);
    state_ = State::Browse;
    editRow_ = -1;
    emit stateChanged();
}

void RegisterModel::deleteRow(int row) {
    if (!editable_ || row < 0 || row >= rows_.size()) return;
    if (state_ == State::Insert && row == editRow_) {
        cancel();
        return;
    }
    if (state_ != State::Browse) cancel();
    const QSqlRecord columns = db_.record(table_);
    QStringList where;
    QVector<QVariant> values;
    for (int k = 0; k < primaryKey_.count(); ++k) {
        const int c = fields_.indexOf(primaryKey_.fieldName(k));
        const int i = columns.indexOf(fields_.fieldName(c));
        const QString name = quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                                       QSqlDriver::FieldName);
        if (rows_.at(row).at(c).isNull()) {
            where << name + QStringLiteral(" IS NULL");
        } else {
            where << name + QStringLiteral(" = ?");
            values << rows_.at(row).at(c);
        }
    }
    write(QStringLiteral("DELETE FROM %1 WHERE %2")
              .arg(quoteName(db_, table_, QSqlDriver::TableName),
                   where.join(QStringLiteral(" AND "))),
          values, row);
}

void RegisterModel::write(const QString& sql, const QVector<QVariant>& values, int keepRow) {
    // The reading stops while the table is written (a cursor's transaction would fail with a
    // refused statement); afterwards the rows are read again.
    const int readRows = rows_.size() - (state_ == State::Insert ? 1 : 0);
    const bool wasAtEnd = !source_;
    source_.reset();
    QSqlQuery command(db_);
    bool ok = command.prepare(sql);
    if (ok) {
        for (const QVariant& v : values) command.addBindValue(v);
        // Firebird's driver reports a failed commit only through the error.
        ok = command.exec() && !command.lastError().isValid();
    }
    if (!ok) {
        const QString text = command.lastError().text().trimmed();
        command.finish();
        if (!wasAtEnd) {
            QString ignored;
            source_ = makeSource(readRows, &ignored);
        }
        raiseError(text.isEmpty() ? QStringLiteral("Ошибка при записи в базу данных") : text);
    }
    command.finish();
    state_ = State::Browse;
    editRow_ = -1;
    reload(keepRow);
}

void RegisterModel::reload(int keepRow) {
    beginResetModel();
    source_.reset();
    rows_.clear();
    state_ = State::Browse;
    editRow_ = -1;
    QString error;
    source_ = makeSource(0, &error);
    if (source_) {
        QVector<QVector<QVariant>> block;
        if (!source_->fetch(kBlockRows, &block)) source_.reset();
        rows_ = block;
    } else {
        error_ = error;
    }
    endResetModel();
    if (keepRow >= rows_.size()) fetchUntil(keepRow);
    emit stateChanged();
}

void RegisterModel::refresh() {
    if (!open_) return;
    if (state_ != State::Browse) cancel();
    reload(rows_.size() - 1);
}

// --- Model
// ----------------------------------------------------------------------------------------

int RegisterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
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

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fields_.count())
        return QVariant();
    const bool buffered = state_ != State::Browse && index.row() == editRow_;
    if (!buffered) loadBlock(index.row());
    const QVariant& value =
        buffered ? buffer_.at(index.column()) : rows_.at(index.row()).at(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return displayText(value);
        case Qt::EditRole:
            return value;
        default:
            return QVariant();
    }
}

bool RegisterModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editable_) return false;
    if (state_ == State::Browse || index.row() != editRow_) beginEdit(index.row());
    if (state_ == State::Browse || index.row() != editRow_) return false;
    const QVariant old = buffer_.at(index.column());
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
        if (state_ == State::Insert && section == editRow_) return QStringLiteral("*");
        return section + 1;
    }
    if (section < 0 || section >= fields_.count()) return QVariant();
    const QVariant v = headers_.at(section).value(role);
    if (!v.isValid() && role == Qt::DisplayRole) return fields_.fieldName(section);
    return v;
}

bool RegisterModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return false;
    headers_[section].insert(role == Qt::EditRole ? Qt::DisplayRole : role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && source_ != nullptr;
}

void RegisterModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) appendBlock(kBlockRows);
}
