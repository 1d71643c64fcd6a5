/*
 * Shows a source table model through a sliding window of at most a few hundred rows, so the view
 * lays out only those rows however many the source has. RowWindowModel maps each window row to
 * source row first_ plus that row, and turns the source's signals into window signals or a full
 * reset. RegisterGrid hides the view's own vertical bar and shows bar_, whose range spans every
 * source row. Moving bar_, the wheel, the cursor or the current cell calls holdRows, which
 * recentres the window when the wanted rows fall near or outside it. Callers deal in source
 * indexes; a current cell outside the window is kept in outsideRow_ and outsideColumn_.
 */
#include "DBGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

// --- The window of rows ----------------------------------------------------------------------

RowWindowModel::RowWindowModel(QObject* parent) : QAbstractTableModel(parent) {}

// Zero without a source, so the clamps below hold an empty window when nothing is attached.
int RowWindowModel::sourceRows() const {
    return source_ ? source_->rowCount() : 0;
}

// Cuts every connection to the former source first, so its signals can no longer move this window;
// the window then starts at source row 0.
void RowWindowModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    for (const QMetaObject::Connection& c : std::as_const(connections_)) disconnect(c);
    connections_.clear();
    source_ = source;
    first_ = 0;
    count_ = std::min(capacity_, sourceRows());
    if (source) {
        // Resets, layout changes, column changes and row moves are taken as a whole reset, because
        // the window maps rows only by offset.
        auto beginReset = [this] { beginResetModel(); };
        auto endReset = [this] {
            const int rows = sourceRows();
            // Keeps the window full where the rows allow it: with capacity 400, first_ 300 and the
            // source shrunk to 500 rows, first_ becomes 100 and count_ becomes 400.
            first_ = std::clamp(first_, 0, std::max(0, rows - capacity_));
            count_ = std::clamp(rows - first_, 0, capacity_);
            endResetModel();
        };
        using M = QAbstractItemModel;
        connections_ << connect(source, &M::modelAboutToBeReset, this, beginReset)
                     << connect(source, &M::modelReset, this, endReset)
                     << connect(source, &M::layoutAboutToBeChanged, this, beginReset)
                     << connect(source, &M::layoutChanged, this, endReset)
                     << connect(source, &M::columnsAboutToBeInserted, this, beginReset)
                     << connect(source, &M::columnsInserted, this, endReset)
                     << connect(source, &M::columnsAboutToBeRemoved, this, beginReset)
                     << connect(source, &M::columnsRemoved, this, endReset)
                     << connect(source, &M::rowsAboutToBeMoved, this, beginReset)
                     << connect(source, &M::rowsMoved, this, endReset)
                     << connect(source, &M::rowsInserted, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    // Only top-level rows count, since the source is handled as a
                                    // flat table.
                                    if (!parent.isValid()) sourceInserted(first, last);
                                })
                     << connect(source, &M::rowsRemoved, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (!parent.isValid()) sourceRemoved(first, last);
                                })
                     << connect(source, &M::dataChanged, this, &RowWindowModel::sourceDataChanged)
                     << connect(source, &M::headerDataChanged, this,
                                &RowWindowModel::sourceHeaderChanged)
                     << connect(source, &QObject::destroyed, this, [this] {
                            // The destroyed source leaves a window with no rows.
                            beginResetModel();
                            first_ = count_ = 0;
                            endResetModel();
                        });
    }
    endResetModel();
}

// Keeps at least one row; fill then adds or drops rows at the window's end, while first_ stays
// where it is.
void RowWindowModel::setCapacity(int rows) {
    rows = std::max(1, rows);
    if (rows == capacity_) return;
    capacity_ = rows;
    fill();
}

void RowWindowModel::fill() {
    // The rows the window should hold from first_: with 1000 source rows, first_ 800 and capacity
    // 400, it holds 200.
    const int target = std::clamp(sourceRows() - first_, 0, capacity_);
    if (target > count_) {
        beginInsertRows(QModelIndex(), count_, target - 1);
        count_ = target;
        endInsertRows();
    } else if (target < count_) {
        beginRemoveRows(QModelIndex(), target, count_ - 1);
        count_ = target;
        endRemoveRows();
    }
}

void RowWindowModel::moveTo(int first) {
    const int rows = sourceRows();
    // Clamped so the window stays full where it can: with 1000 rows and capacity 400, moveTo(900)
    // gives 600.
    first = std::clamp(first, 0, std::max(0, rows - capacity_));
    if (first == first_ && count_ == std::clamp(rows - first, 0, capacity_)) return;
    first_ = first;
    fill();
    if (count_ > 0) {
        // The same window rows now stand for other source rows, so every cell and row title is
        // announced as changed.
        emit dataChanged(index(0, 0), index(count_ - 1, std::max(0, columnCount() - 1)));
        emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
    }
    emit shifted();
}

// Rows inserted at first_ count as inside the window; only inserts strictly above it shift first_.
void RowWindowModel::sourceInserted(int first, int last) {
    const int n = last - first + 1;
    if (first < first_) {
        // Above the window: it keeps showing the same rows, numbered anew.
        first_ += n;
        if (count_ > 0) emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
        emit shifted();
        return;
    }
    // An insert beyond the window's end is ignored; one exactly at the end joins the window only
    // while it has room.
    if (first > first_ + count_) return;
    const int at = first - first_;
    // Takes no more rows than fit after the insert point: with capacity 400, count_ 400 and an
    // insert of 5 at 10, all 5 come in, and rows 400 to 404 are dropped again below.
    const int take = std::min(n, capacity_ - at);
    if (take > 0) {
        beginInsertRows(QModelIndex(), at, at + take - 1);
        count_ += take;
        endInsertRows();
    }
    if (count_ > capacity_) {
        beginRemoveRows(QModelIndex(), capacity_, count_ - 1);
        count_ = capacity_;
        endRemoveRows();
    }
    // The rows after the inserted ones now have other source numbers, so their titles are
    // renumbered.
    if (at + take < count_) emit headerDataChanged(Qt::Vertical, at + take, count_ - 1);
}

// Removal wholly above the window shifts first_; removal overlapping it drops the overlap;
// afterwards fill tops the window up from the source.
void RowWindowModel::sourceRemoved(int first, int last) {
    const int n = last - first + 1;
    const int end = first_ + count_;
    if (last < first_) {
        first_ -= n;
        if (count_ > 0) emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
        emit shifted();
    } else if (first < end) {
        const int from = std::max(first, first_);
        const int to = std::min(last, end - 1);
        // When the removal starts above the window, first_ moves to its first removed row: with
        // first_ 100, count_ 400 and rows 90 to 109 removed, window rows 0 to 9 go, count_ drops
        // to 390 and first_ becomes 90.
        const bool above = first < first_;
        beginRemoveRows(QModelIndex(), from - first_, to - first_);
        count_ -= to - from + 1;
        if (above) first_ = first;
        endRemoveRows();
        if (count_ > 0) emit headerDataChanged(Qt::Vertical, 0, count_ - 1);
        if (above) emit shifted();
    }
    fill();
}

void RowWindowModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    // Clips the changed rows to the window and shifts them to window rows; columns pass through
    // unchanged.
    const int from = std::max(topLeft.row(), first_);
    const int to = std::min(bottomRight.row(), first_ + count_ - 1);
    if (from > to) return;
    emit dataChanged(index(from - first_, topLeft.column()),
                     index(to - first_, bottomRight.column()), roles);
}

void RowWindowModel::sourceHeaderChanged(Qt::Orientation orientation, int first, int last) {
    // Column titles pass straight through; row titles are clipped to the window and shifted like
    // cells.
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const int from = std::max(first, first_);
    const int to = std::min(last, first_ + count_ - 1);
    if (from <= to) emit headerDataChanged(orientation, from - first_, to - first_);
}

QModelIndex RowWindowModel::mapToSource(const QModelIndex& index) const {
    // Only this window's indexes map; each gets its source row by adding first_.
    if (!source_ || !index.isValid() || index.model() != this) return QModelIndex();
    return source_->index(first_ + index.row(), index.column());
}

QModelIndex RowWindowModel::mapFromSource(const QModelIndex& index) const {
    if (!source_ || !index.isValid() || index.model() != source_) return QModelIndex();
    // Source rows outside the window have no window index.
    if (index.row() < first_ || index.row() >= first_ + count_) return QModelIndex();
    return this->index(index.row() - first_, index.column());
}

int RowWindowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int RowWindowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

QVariant RowWindowModel::data(const QModelIndex& index, int role) const {
    const QModelIndex s = mapToSource(index);
    if (!s.isValid()) return QVariant();
    // When a ready_ check is set and it refuses the source row, display and edit roles give an
    // empty value; other roles still reach the source.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && ready_ && !ready_(s.row()))
        return QVariant();
    return source_->data(s, role);
}

bool RowWindowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const QModelIndex s = mapToSource(index);
    return s.isValid() && source_->setData(s, value, role);
}

Qt::ItemFlags RowWindowModel::flags(const QModelIndex& index) const {
    const QModelIndex s = mapToSource(index);
    return s.isValid() ? source_->flags(s) : Qt::NoItemFlags;
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!source_) return QVariant();
    // Row titles are asked with the source row number, so they show each row's place in the whole
    // result.
    return source_->headerData(orientation == Qt::Vertical ? first_ + section : section,
                               orientation, role);
}

bool RowWindowModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (!source_) return false;
    return source_->setHeaderData(orientation == Qt::Vertical ? first_ + section : section,
                                  orientation, value, role);
}

// --- The grid --------------------------------------------------------------------------------

namespace {
// Rows of the window at least, and in screens of rows.
constexpr int kWindowRows = 400;
// Window capacity is the larger of kWindowRows and kWindowScreens screens of visible rows (see
// updateGeometries).
constexpr int kWindowScreens = 6;
}  // namespace

RegisterGrid::RegisterGrid(QWidget* parent) : QTableView(parent) {
    window_ = new RowWindowModel(this);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setObjectName(QStringLiteral("GridScrollBar"));
    // bar_ counts whole rows, as top_ does.
    bar_->setSingleStep(1);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->hide();
    // The view's own bar is hidden but still drives scrolling inside the window; per-item
    // scrolling makes its value a row count, which shiftWindow, setTop and sourceChanged rely on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        // syncing_ marks values set by this code, so they do not scroll the grid again.
        if (!syncing_) setTop(value);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RegisterGrid::innerScrolled);
}

void RegisterGrid::setSourceModel(QAbstractItemModel* source) {
    for (const QMetaObject::Connection& c : std::as_const(sourceConnections_)) disconnect(c);
    sourceConnections_.clear();
    QItemSelectionModel* old = selectionModel();
    // The view lets go of the window before the window resets; setModel gives the view a new
    // selection model, so the window's former one is deleted.
    QTableView::setModel(nullptr);
    if (old && old->model() == window_) delete old;
    window_->setSourceModel(source);
    source_ = source;
    top_ = 0;
    outsideRow_ = -1;
    if (source) {
        QTableView::setModel(window_);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    // Changes made while the window moves are not reported; the others are given
                    // as source indexes.
                    if (shifting_ || !source_) return;
                    QModelIndex before = window_->mapToSource(previous);
                    // A previous cell that had left the window arrives invalid, so the remembered
                    // outside cell stands in for it.
                    if (!previous.isValid() && outsideRow_ >= 0 && outsideRow_ < sourceRows())
                        before = source_->index(outsideRow_, outsideColumn_);
                    if (current.isValid()) outsideRow_ = -1;
                    emit currentRowChanged(window_->mapToSource(current), before);
                });
        using M = QAbstractItemModel;
        // After the window's own handling of the change (connected before).
        sourceConnections_ << connect(source, &M::rowsInserted, this,
                                      [this](const QModelIndex&, int first, int last) {
                                          // Rows inserted at or above the remembered outside row
                                          // push it down by their number.
                                          if (outsideRow_ >= first) outsideRow_ += last - first + 1;
                                          sourceChanged();
                                      })
                           << connect(source, &M::rowsRemoved, this,
                                      [this](const QModelIndex&, int first, int last) {
                                          // Rows removed above it pull it up; removing the row
                                          // itself forgets it.
                                          if (outsideRow_ > last)
                                              outsideRow_ -= last - first + 1;
                                          else if (outsideRow_ >= first)
                                              outsideRow_ = -1;
                                          sourceChanged();
                                      })
                           << connect(source, &M::modelReset, this,
                                      [this] {
                                          outsideRow_ = -1;
                                          sourceChanged();
                                      })
                           << connect(source, &M::layoutChanged, this, [this] {
                                  outsideRow_ = -1;
                                  sourceChanged();
                              });
    }
    updateBar();
}

int RegisterGrid::sourceRows() const {
    return source_ ? source_->rowCount() : 0;
}

int RegisterGrid::visibleRows() const {
    // Counts whole rows of the default height that fit the viewport, at least one: a 300-pixel
    // viewport with 25-pixel rows gives 12.
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / height);
}

QModelIndex RegisterGrid::currentIndex() const {
    // Gives a source index: the view's current cell mapped out of the window, else the remembered
    // outside cell while that row still exists.
    if (!source_) return QModelIndex();
    const QModelIndex inner = QTableView::currentIndex();
    if (inner.isValid()) return window_->mapToSource(inner);
    if (outsideRow_ >= 0 && outsideRow_ < sourceRows())
        return source_->index(outsideRow_, outsideColumn_);
    return QModelIndex();
}

void RegisterGrid::setCurrentIndex(const QModelIndex& index) {
    if (!source_ || !index.isValid()) {
        outsideRow_ = -1;
        QTableView::setCurrentIndex(QModelIndex());
        return;
    }
    // Takes a window or a source index; an index of any other model is ignored.
    const QModelIndex s = index.model() == window_ ? window_->mapToSource(index) : index;
    if (s.model() != source_) return;
    // The window is moved to hold the row before the view is asked to make it current.
    holdRows(s.row(), s.row());
    QTableView::setCurrentIndex(window_->mapFromSource(s));
}

void RegisterGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Ignored while the window moves, so the view's own calls during a move cannot move it again.
    if (shifting_ || !index.isValid() || !source_) return;
    if (index.model() == window_) {
        QTableView::scrollTo(index, hint);
        return;
    }
    if (index.model() != source_) return;
    holdRows(index.row(), index.row());
    QTableView::scrollTo(window_->mapFromSource(index), hint);
}

void RegisterGrid::holdRows(int from, int to) {
    const int rows = sourceRows();
    if (rows <= 0) return;
    const int vis = visibleRows();
    // Wants a screen of rows above and below the range; when they are already in the window
    // nothing moves.
    const int low = std::max(0, from - vis);
    const int high = std::min(rows, to + vis + 1);
    const int first = window_->first();
    if (low >= first && high <= first + window_->rowCount()) return;
    // Otherwise centres the range in the window: with capacity 400 and row 1000, first is 1000 -
    // 200 = 800, showing rows 800 to 1199, and moveTo clamps that at either end.
    shiftWindow(from - (window_->capacity() - (to - from)) / 2);
}

void RegisterGrid::shiftWindow(int first) {
    // Taken as a source index before the move, so the same cell can be found afterwards.
    const QModelIndex current = currentIndex();
    // An open cell editor hands its text to the row before the row under it changes.
    if (state() == QAbstractItemView::EditingState) endEditing(true);
    // Restored rather than cleared, so a move started during another move leaves shifting_ as it
    // was.
    const bool wasShifting = std::exchange(shifting_, true);
    window_->moveTo(first);
    if (current.isValid()) {
        const QModelIndex inner = window_->mapFromSource(current);
        if (inner.isValid()) {
            outsideRow_ = -1;
            // The current cell stays current inside the window, or is remembered as outside with
            // the selection cleared.
            selectionModel()->setCurrentIndex(inner, QItemSelectionModel::ClearAndSelect);
        } else {
            outsideRow_ = current.row();
            outsideColumn_ = current.column();
            selectionModel()->clear();
        }
    }
    // The rows in sight stay where they are.
    syncing_ = true;
    // The view must lay out the window's new row count first, or its bar's range would cut off the
    // value set next.
    executeDelayedItemsLayout();
    // Keeps top_ as the top row in sight: the inner bar's value is top_ relative to the window's
    // first row.
    verticalScrollBar()->setValue(top_ - window_->first());
    syncing_ = false;
    shifting_ = wasShifting;
}

void RegisterGrid::setTop(int row) {
    const int rows = sourceRows();
    const int vis = visibleRows();
    // Clamped so the last screen is full: with 1000 rows and 20 in sight, the top row is at most
    // 980.
    row = std::clamp(row, 0, std::max(0, rows - vis));
    top_ = row;
    holdRows(row, row + vis);
    syncing_ = true;
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row - window_->first());
    syncing_ = false;
    updateBar();
    fetchIfAtEnd();
}

void RegisterGrid::innerScrolled(int value) {
    if (syncing_ || shifting_ || !source_) return;
    // The view scrolled within the window (keys, editor, selection), so top_ follows it in source
    // rows.
    top_ = window_->first() + value;
    updateBar();
    // Near the window's edge the window is moved, once the view is done with its scrolling.
    const int vis = visibleRows();
    const int first = window_->first();
    // Within a screen of the window's top edge, or two screens of its bottom edge with more rows
    // below, the window is recentred by setTop on the next event loop turn, after the view
    // finishes this scroll.
    if (top_ - vis < first && first > 0)
        QTimer::singleShot(0, this, [this] { setTop(top_); });
    else if (top_ + 2 * vis > first + window_->rowCount() &&
             first + window_->rowCount() < sourceRows())
        QTimer::singleShot(0, this, [this] { setTop(top_); });
    fetchIfAtEnd();
}

void RegisterGrid::fetchIfAtEnd() {
    if (!source_ || fetching_) return;
    // Fetches only when the last screen reaches the last loaded row and the source has more.
    if (top_ + visibleRows() < sourceRows() || !source_->canFetchMore(QModelIndex())) return;
    // fetching_ keeps a second fetch from being queued before the first has run.
    fetching_ = true;
    // As a view does: after the scrolling, and once.
    QTimer::singleShot(0, this, [this] {
        // Checked again, since scrolling or a reset may have come in between.
        if (source_ && top_ + visibleRows() >= sourceRows() && source_->canFetchMore(QModelIndex()))
            source_->fetchMore(QModelIndex());
        fetching_ = false;
    });
}

void RegisterGrid::sourceChanged() {
    if (!source_) return;
    // The window has already taken the change, so the top row is read back from the inner bar and
    // clamped to a full last screen.
    top_ = window_->first() + verticalScrollBar()->value();
    const int rows = sourceRows();
    const int vis = visibleRows();
    top_ = std::clamp(top_, 0, std::max(0, rows - vis));
    holdRows(top_, top_ + vis);
    updateBar();
    fetchIfAtEnd();
}

void RegisterGrid::updateBar() {
    const int rows = sourceRows();
    const int vis = visibleRows();
    syncing_ = true;
    // The range spans every source row less one screen, so the bar reaches the last full screen.
    bar_->setRange(0, std::max(0, rows - vis));
    bar_->setPageStep(vis);
    bar_->setValue(top_);
    syncing_ = false;
    const bool needed = source_ && rows > vis;
    // Shown only when there are more rows than fit; the visibility is set only when it changes.
    if (bar_->isVisibleTo(bar_->parentWidget()) != needed) bar_->setVisible(needed);
}

void RegisterGrid::updateGeometries() {
    // The row titles as wide as the number of the last row, wherever the window stands.
    if (source_ && verticalHeader()->isVisible()) {
        // A run of nines as long as the row count's number: 12345 rows gives "99999", so the
        // titles keep one width wherever the window stands.
        const QString widest(QString::number(std::max(1, sourceRows())).size(), QLatin1Char('9'));
        // Measured as the header measures a section: in bold, the style's margins around.
        QStyleOptionHeader option;
        option.initFrom(verticalHeader());
        option.orientation = Qt::Vertical;
        option.text = widest;
        QFont bold = verticalHeader()->font();
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        const int width =
            style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), verticalHeader())
                .width();
        if (verticalHeader()->minimumWidth() != width) verticalHeader()->setMinimumWidth(width);
    }
    QTableView::updateGeometries();
    // The window grows with the viewport: 20 visible rows give max(400, 120) = 400 rows, 100 give
    // 600.
    window_->setCapacity(std::max(kWindowRows, kWindowScreens * visibleRows()));
    updateBar();
}

void RegisterGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // A taller view shows rows below the last one only at the end of the rows.
    if (source_ && top_ > std::max(0, sourceRows() - visibleRows())) setTop(top_);
}

void RegisterGrid::wheelEvent(QWheelEvent* event) {
    // A mostly vertical wheel turn goes to bar_, so it scrolls over every row; a sideways one goes
    // to the view.
    if (source_ && std::abs(event->angleDelta().y()) >= std::abs(event->angleDelta().x())) {
        QCoreApplication::sendEvent(bar_, event);
        return;
    }
    QTableView::wheelEvent(event);
}

// Works out the target in source rows, since the view alone knows only the window's rows.
QModelIndex RegisterGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = sourceRows();
    if (!source_ || rows == 0) return QTableView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // No current cell: the view's first cell, the window at the first row.
        holdRows(0, 0);
        return QTableView::moveCursor(action, modifiers);
    }
    const int row = current.row();
    // The rows around the current one are in the window, so that the view's own move finds
    // the column (and the neighbour row) as it would among every row.
    holdRows(row, row);
    // The view's own move supplies the column, and validity, of the target cell.
    const QModelIndex inner = QTableView::moveCursor(action, modifiers);
    if (!inner.isValid()) return inner;
    const int column = inner.column();
    const int innerRow = window_->mapFromSource(current).row();
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    const qint64 page = viewport()->height();
    int target = row;
    switch (action) {
        case MoveUp:
            target = std::max(0, row - 1);
            break;
        case MoveDown:
            target = std::min(rows - 1, row + 1);
            break;
        case MovePageUp: {
            // The row at the current cell's bottom less the view's height, as the view does.
            const int cell = visualRect(window_->mapFromSource(current)).height();
            // Row 100, a 25-pixel cell, 25-pixel rows and a 500-pixel viewport give y = 2500 + 24
            // - 500 = 2024, row 80.
            const qint64 y = qint64(row) * height + cell - 1 - page;
            target = y < 0 ? 0 : int(y / height);
            break;
        }
        case MovePageDown:
            // One page of pixels below the current row: row 100 with 25-pixel rows and a 500-pixel
            // viewport gives (2500 + 500) / 25 = 120.
            target = int(std::min<qint64>(rows - 1, (qint64(row) * height + page) / height));
            break;
        case MoveHome:
            // Without Ctrl, Home and End move along the row and keep it.
            if (modifiers & Qt::ControlModifier) target = 0;
            break;
        case MoveEnd:
            if (modifiers & Qt::ControlModifier) target = rows - 1;
            break;
        case MoveNext:
        case MovePrevious: {
            // The neighbour rows are in the window; a move of the view past its window's end
            // goes round the whole result.
            const int step = inner.row() - innerRow;
            // A step of more than one row means the view went round its window's end.
            if (step == 1 || step == -1 || step == 0)
                target = row + step;
            else
                target = action == MoveNext ? 0 : rows - 1;
            break;
        }
        default:
            // Other moves, such as left and right, stay within the window's rows, so the view's
            // row is taken as it is.
            target = window_->first() + inner.row();
            break;
    }
    // The target is brought into the window, so the returned index is valid.
    holdRows(target, target);
    return window_->mapFromSource(source_->index(target, column));
}

void RegisterGrid::editCurrent() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    // The window moves to hold the row first, since an editor opens only on a window row.
    holdRows(current.row(), current.row());
    const QModelIndex inner = window_->mapFromSource(current);
    if (inner.isValid()) edit(inner);
}

void RegisterGrid::endEditing(bool commit) {
    if (state() != QAbstractItemView::EditingState) return;
    // Editors are taken as the viewport's visible direct children; with commit, each hands its
    // text to the model before it closes.
    for (QWidget* editor :
         viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible()) continue;
        if (commit) commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
