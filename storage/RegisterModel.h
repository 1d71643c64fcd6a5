#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QTimer>
#include <QVector>
#include <functional>
#include <memory>
#include <mutex>

#include "RegisterReading.h"
#include "RowCache.h"

// The rows of one query of the register window. Each opening runs the statement once, and
// every block the grid shows, every jump, every search and the row count come from that one
// reading, so a sort with ties can never show a row twice or leave one out:
//  - on PostgreSQL (through its ODBC driver too) a scrollable cursor on the server
//    (DECLARE ... SCROLL CURSOR WITH HOLD), moved with MOVE ABSOLUTE and read with FETCH; its
//    transaction is committed as soon as the user only looks, which leaves the cursor's rows
//    kept by the server and no transaction open;
//  - on every other engine the statement stepped forward, each row read spooled into a
//    temporary file, so rows read once are read again from there; while the user only looks
//    the rest of the result is read into the spool and the statement ends. MariaDB's result
//    is received row by row on a connection of the reading's own, which leaves the shared one
//    free for writes.
// The client keeps a bounded number of blocks in memory, whatever the size of the result.
// The command time-out of the connection, which bounds every write, never ends a reading.
// A reading lost on the way (a server restart, a session ended by the server) is opened again
// at the same row; when that fails too, the grid is emptied and the failure named once.
//
// The rows can be edited where every column of the result is a column of one table that has a
// primary key, and the key is part of the result: one row at a time is in edit or insert state,
// like a record of a data set, and posting it writes an UPDATE or INSERT of that table; deleting
// writes a DELETE by the key. Any other result is read-only, and readOnlyReason() says why.


class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    static constexpr int kBlockRows = reading::kBlock;
    // Blocks kept in memory (the rest is read again from the reading): a few screens of rows
    // around the grid's place, so that a register of a thousand rows holds as much as one of a
    // million.
    static constexpr int kCachedBlocks = 4;
    // Milliseconds without a read after which the reading is settled (see above).
    static constexpr int kSettleDelayMs = 400;

    explicit RegisterModel(QSqlDatabase db, QObject* parent = nullptr);
    ~RegisterModel() override;

    // Runs the statement and reads its first block. Returns false, leaving the model empty
    // without columns, when the statement fails; error() tells why.
    bool open(const QString& sql);
    void close();
    bool isOpen() const { return open_; }
    QString error() const { return error_; }
    QString statement() const { return sql_; }

    // Result fields without values, and the values of one row.
    QSqlRecord record() const { return fields_; }
    QSqlRecord record(int row) const;
    // atEnd(): the rows of the model reach the end of the result.
    bool atEnd() const;
    // Rows whose values the model holds in memory now.
    int loadedRows() const;
    // For the grid's paint, which reads nothing in place: whether the values of the row are in
    // memory (or to be read where they are, by data()). When they are not, the block of the
    // row is read after the current event, off the interface thread, and dataChanged() said
    // for its rows.
    bool rowReady(int row) const;
    // Times the reading was opened again after it was lost.
    int reopenCount() const { return reopenCount_; }
    // Whether the reading still holds anything open on the server (a transaction, an
    // unfinished statement).
    bool readingSettled() const;

    // Whether the user pressed "Отмена" in the progress window of the last opening, move or
    // search (each reads off the interface thread; the grid meanwhile shows the rows in memory).
    bool wasCancelled() const { return cancelled_; }

    // Makes the row part of the model, reading as little as needed; false when the result has
    // fewer rows.
    bool fetchUntil(int row);
    // Makes the last row of the result part of the model; returns it (-1: no rows).
    int fetchAll();
    // The first row after `after` (-1: from the first row) whose value in the column starts
    // with the text, letter case ignored, then from the first row up to `after`: -1 when none.
    int findPrefix(int column, const QString& text, int after = -1);

    // --- Tuning (tests)
    void setCacheLimit(int blocks) { cache_.setLimit(blocks); }
    void setSettleDelay(int ms) {
        settleDelayMs_ = ms;
        if (settleTimer_.isActive()) settleTimer_.start(ms);
    }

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
    // Runs the statement again, as far as the rows shown before.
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
    // The value of a column as the grid shows it: a date column of SQLite (a column declared
    // DATE or DATETIME, whose values SQLite keeps as "yyyy-mm-dd" text) in the short date
    // format as well.
    QString cellText(int column, const QVariant& value) const;

signals:
    // The row in edit or insert state changed, or the model left that state.
    void stateChanged();
    // The reading was lost and could not be opened again; the model is empty now.
    void readingFailed(const QString& message);

private:
    std::unique_ptr<RegisterReading> makeReading(QString* error) const;
    // Takes the reading over: fields, first block, rows known.
    void adopt(std::unique_ptr<RegisterReading> reading);
    int resultRows() const { return rows_; }
    int modelRow(int resultRow) const;
    int resultRow(int modelRow) const;
    // The row of the result from the cache or the reading; nullptr when it cannot be read.
    const RegisterRow* rowAt(int resultRow) const;
    // Makes the result rows up to lastRow part of the model where the result has them.
    // now: a lost reading is opened again at once (else after the current event).
    bool extendTo(int lastRow, bool now);
    // Reads the block of the row into memory unless it is there.
    bool loadBlock(int resultRow);
    void growTo(int rows);
    // Runs an operation on the reading; when it fails, opens the reading again at the same
    // row and runs it once more. False when it failed twice (the model is then emptied and
    // readingFailed said why).
    bool withReading(int firstRow, const std::function<bool()>& op);
    bool reopen(QString* why);
    void fail(const QString& message);
    // Ends the reading and forgets its rows; the window shows none until the next reading.
    void dropReading();
    void queueRecovery(int firstRow) const;
    void readQueuedBlocks();
    void recover();
    int scan(int column, const QString& text, int first, int end, bool* ok);
    void touched() const;
    void settle();
    void checkEditable();
    // Closes the reading, runs one writing statement, reads again; raises on failure.
    void write(const QString& sql, const QVector<QVariant>& values, int keepRow);
    // Reads the result again from its start, as far as the row.
    void reload(int keepRow);
    // Ends the reading and opens a new one, known as far as keepRows rows where the result has
    // them (*reached), all of it off the interface thread; null with the reason when the
    // statement fails or "Отмена" stopped it (wasCancelled()).
    std::unique_ptr<RegisterReading> readAgain(int keepRows, QString* error, bool* reached);

    QSqlDatabase db_;
    QString sql_;
    bool open_ = false;
    QString error_;
    std::unique_ptr<RegisterReading> reading_;
    QSqlRecord fields_;
    QVector<bool> dateColumns_;
    int rows_ = 0;  // rows of the result that are rows of the model
    mutable RowCache cache_;
    mutable QVector<RegisterRow> partial_;
    QVector<QHash<int, QVariant>> headers_;
    mutable QTimer settleTimer_;
    int settleDelayMs_ = kSettleDelayMs;
    mutable bool recoveryQueued_ = false;
    mutable int failedRow_ = 0;
    int reopenCount_ = 0;
    bool busy_ = false;
    bool settleFailed_ = false;
    // A call on the reading awaited off the interface thread: the cache is shared with it, and
    // rows the grid asked for meanwhile are shown when it ends.
    bool awaited(const std::function<bool()>& op, const QString& text = QString());
    mutable bool missedWhileBusy_ = false;
    // Blocks the paint asked for, read after the current event.
    mutable QList<int> queuedBlocks_;
    mutable bool blocksQueued_ = false;
    bool cancelled_ = false;

    bool editable_ = false;
    QString readOnlyReason_;
    QString table_;
    QSqlIndex primaryKey_;
    // The edited table's columns as the database names them.
    QSqlRecord tableColumns_;

    State state_ = State::Browse;
    int editRow_ = -1;
    RegisterRow original_;
    QVector<QVariant> buffer_;
    QVector<bool> changed_;
};
