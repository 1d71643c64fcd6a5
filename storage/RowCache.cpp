/*
 * Keeps blocks of register rows under one mutex, each stamped from a rising use counter. put()
 * stores or replaces a block, then drops the block with the smallest stamp until no more than the
 * limit are held. row() restamps the block it reads from, so scrolling keeps a block alive. has()
 * and copy() leave the stamps alone.
 */
#include "RowCache.h"

void RowCache::clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
}

bool RowCache::has(int block) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.contains(block);
}

void RowCache::put(int block, QVector<RegisterRow> rows) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Block& b = blocks_[block];
    b.rows = std::move(rows);
    b.used = ++useCount_;
    // A linear scan for the oldest stamp, cheap at a limit of a few blocks; the block just put has
    // the newest stamp, so it is never the one dropped.
    while (blocks_.size() > limit_) {
        auto oldest = blocks_.begin();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        blocks_.erase(oldest);
    }
}

const RegisterRow* RowCache::row(int block, int i) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return nullptr;
    // The block counts as used even when i is out of range.
    it->used = ++useCount_;
    return i >= 0 && i < it->rows.size() ? &it->rows.at(i) : nullptr;
}

bool RowCache::copy(int block, int i, RegisterRow* row) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = blocks_.constFind(block);
    if (it == blocks_.cend() || i < 0 || i >= it->rows.size()) return false;
    *row = it->rows.at(i);
    return true;
}

int RowCache::rows() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Block& b : blocks_) n += b.rows.size();
    return n;
}
