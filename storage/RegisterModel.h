#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QVector>
#include <memory>

// The rows of one query of the register window, read from the database as the grid needs them:
// opening reads one block, scrolling reads the next ones. A search or the last row reaches far
// rows without reading those in between: the search reads only the searched column, and the
// block around a far row is read on its own (a cursor moved on the server, or an offset);
// rows skipped over are read when the grid shows them. On PostgreSQL the rows come through a
// server-side cursor, so the client never holds more than it has shown.
//
// The rows can be edited where every column of the result is a column of one table that has a
// primary key, and the key is part of the result: one row at a time is in edit or insert state,
// like a record of a data set, and posting it writes an UPDATE or INSERT of that table; deleting
// writes a DELETE by the key. Any other result is read-only, and readOnlyReason() says why.

// A source of result rows (a query, or a cursor on the server).
class RowSource {
public:
    virtual ~RowSource() = default;
    // The fields of the result (names, types, tables), without values.
    virtual QSqlRecord fields() const = 0;
    // Appends up to count rows; false once the result has no more rows (or failed).
    virtual bool fetch(int count, QVector<QVector<QVariant>>* rows) = 0;
    // The text of one column of up to count rows (the search reads no other column).
    virtual bool fetchColumn(int count, int column, QStringList* values);
};

class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    static constexpr int kBlockRows = 256;

    explicit RegisterModel(QSqlDatabase db, QObject* parent = nullptr);
    ~RegisterModel() override;

    // Runs the statement and reads its first block. Returns false, leaving the model empty
    // without columns, when the statement fails or gives no rows to show; error() tells why.
    bool open(const QString& sql);
    void close();
    bool isOpen() const { return open_; }
    QString error() const { return error_; }
    QString statement() const { return sql_; }

    // Result fields without values, and the values of one row.
    QSqlRecord record() const { return fields_; }
    QSqlRecord record(int row) const;
    // atEnd(): the rows of the model reach the end of the result.
    bool atEnd() const { return !source_; }
    // Rows of the model whose values have been read.
    int loadedRows() const;

    // Makes the row part of the model, reading as little as needed; false when the result has
    // fewer rows.
    bool fetchUntil(int row);
    // Makes the last row of the result part of the model; returns it (-1: no rows).
    int fetchAll();
    // The first row from `from` on whose value in the column starts with the text, letter case
    // ignored; reads further blocks as it goes. -1 when none.
    int findPrefix(int column, const QString& text, int from = 0);

    // --- Editing
    bool isEditable() const { return editable_; }
    QString readOnlyReason() const { return readOnlyReason_; }
    QString editTable() const { return table_; }
    // Names of the fields of the edited table's primary key (none when not editable).
    QStringList keyFields() const {
        QStringList names;
        for (int i = 0; i < primaryKey_.count(); ++i) names << primaryKey_.fieldName(i);
        return names;
    }
    State state() const { return state_; }
    int editRow() const { return editRow_; }
    bool isModified() const;
    // Puts the row into edit state (nothing when the model is read-only).
    void beginEdit(int row);
    // Inserts an empty row before the row (at 0 for an empty result) in insert state; returns
    // its position, -1 when the model is read-only.
    int beginInsert(int row);
    // Writes the row in edit or insert state; raises UserError with the database's text when
    // the database refuses it, the row staying in its state.
    void post();
    // Leaves edit or insert state without writing.
    void cancel();
    // Deletes the row from the table; raises UserError with the database's text.
    void deleteRow(int row);
    // Runs the statement again, reading as many rows as were read before.
    void refresh();

    // --- QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // A value as the grid shows it: dates in the short date format, numbers with the system's
    // decimal separator, NULL as empty text.
    static QString displayText(const QVariant& value);

signals:
    // The row in edit or insert state changed, or the model left that state.
    void stateChanged();

private:
    // Rows of the result from the offset on.
    std::unique_ptr<RowSource> makeSource(int offset, QString* error);
    // Only the column, from the first row on.
    std::unique_ptr<RowSource> makeColumnSource(int column, int* sourceColumn);
    std::unique_ptr<RowSource> runBeside(const QString& sql, int offset) const;
    void appendBlock(int count);
    // Rows of the model that stand for rows of the result (the one in insert state does not).
    int resultRows() const { return rows_.size() - (state_ == State::Insert ? 1 : 0); }
    int modelRow(int resultRow) const;
    int resultRow(int modelRow) const;
    // Extends the model to the row of the result and reads on from there.
    void jumpTo(int resultRow);
    // Reads the block of the result around an unread row of the model.
    void loadBlock(int row) const;
    // First row of the result whose column text starts with the text (-1: none), and the number
    // of rows of the result; reads only that column.
    int scanColumn(int column, const QString& text, bool stopAtMatch, int from, int* total);
    int findInCache(int column, const QString& text, int from) const;
    void checkEditable();
    // Closes the reading, runs one writing statement, reads again; raises on failure.
    void write(const QString& sql, const QVector<QVariant>& values, int keepRow);
    // Reads the result again from its start, as far as the row.
    void reload(int keepRow);

    QSqlDatabase db_;
    QString sql_;
    bool open_ = false;
    QString error_;
    std::unique_ptr<RowSource> source_;
    QSqlRecord fields_;
    mutable QVector<QVector<QVariant>> rows_;  // an empty row: not read yet
    int cursorCount_ = 0;
    QVector<QHash<int, QVariant>> headers_;

    bool editable_ = false;
    QString readOnlyReason_;
    QString table_;
    QSqlIndex primaryKey_;

    State state_ = State::Browse;
    int editRow_ = -1;
    QVector<QVariant> buffer_;
    QVector<bool> changed_;
};
