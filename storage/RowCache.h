#pragma once

#include <QHash>
#include <QVariant>
#include <QVector>
#include <mutex>

using RegisterRow = QVector<QVariant>;

// Blocks of rows of a register reading kept in memory, at most a number of them: the block
// used longest ago goes first. A reading may fill it off the interface thread while the grid
// shows what it holds: put(), has() and copy() may be called from either thread; row() hands
// out a block's own row, for the thread that owns the cache when no reading runs elsewhere.
class RowCache {
public:
    void setLimit(int blocks) { limit_ = std::max(1, blocks); }
    int limit() const { return limit_; }
    void clear();
    bool has(int block) const;
    void put(int block, QVector<RegisterRow> rows);
    // Row i of the block, the block marked as used; nullptr when the block or row is not held.
    const RegisterRow* row(int block, int i);
    // A copy of row i of the block; false when it is not held.
    bool copy(int block, int i, RegisterRow* row) const;
    // Rows held.
    int rows() const;

private:
    struct Block {
        QVector<RegisterRow> rows;
        quint64 used = 0;
    };
    mutable std::mutex mutex_;
    QHash<int, Block> blocks_;
    quint64 useCount_ = 0;
    int limit_ = 8;
};
