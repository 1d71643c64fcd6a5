#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>

class QScrollBar;

// A window of consecutive rows of a table model: the rows first() .. first() + rowCount() - 1
// of the source, at most capacity() of them, every column. Rows inserted or removed in the
// source are inserted or removed in the window where they fall into it; moveTo() shows other
// rows of the source in the same window rows.
class RowWindowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowWindowModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return source_; }
    void setCapacity(int rows);
    int capacity() const { return capacity_; }
    int first() const { return first_; }
    // Shows the source's rows from `first` on (as far as the window's capacity from the end of
    // the source at most).
    void moveTo(int first);
    // Asked before a value of a row is shown: false leaves the cell empty for now (the source
    // says dataChanged() when the row can be shown).
    void setRowReady(std::function<bool(int sourceRow)> ready) { ready_ = std::move(ready); }
    QModelIndex mapToSource(const QModelIndex& index) const;
    // Invalid for a row outside the window.
    QModelIndex mapFromSource(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

signals:
    // The window shows other rows of the source in its rows (moved, or rows inserted or
    // removed above it).
    void shifted();

private:
    int sourceRows() const;
    // Inserts or removes rows at the window's end until it holds what it should.
    void fill();
    void sourceInserted(int first, int last);
    void sourceRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void sourceHeaderChanged(Qt::Orientation orientation, int first, int last);

    QPointer<QAbstractItemModel> source_;
    QList<QMetaObject::Connection> connections_;
    std::function<bool(int)> ready_;
    int capacity_ = 400;
    int first_ = 0;
    int count_ = 0;
};

// The register's grid: a table view that holds only a window of the rows of its source, so
// that nothing is kept per row of a result of a million rows. Its own vertical scroll bar
// (scrollBar(), to be placed to the right of the view) runs over every row of the source; the
// keys, the wheel and the bar move through all of them, the window following.
//
// Callers speak in the source's rows: currentIndex(), setCurrentIndex() and scrollTo() take and
// give indexes of the source model, and currentRowChanged() tells the current row of the
// source. The view's own model (the window) stays an inner matter.
class RegisterGrid : public QTableView {
    Q_OBJECT
public:
    explicit RegisterGrid(QWidget* parent = nullptr);

    // Shows the rows of the model (nullptr: none); the selection model of the one before goes.
    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return source_; }
    QScrollBar* scrollBar() const { return bar_; }
    RowWindowModel* rowWindow() const { return window_; }

    // The current cell as an index of the source (invalid: none).
    QModelIndex currentIndex() const;
    // Makes the source's cell current (an index of the window is taken as well).
    void setCurrentIndex(const QModelIndex& index);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The first row of the source in sight.
    int topRow() const { return top_; }
    // Rows that fit in the view.
    int visibleRows() const;
    // Opens the cell editor on the current cell.
    void editCurrent();
    // Ends the cell editor: what it holds is written to the row (commit) or dropped.
    void endEditing(bool commit);

signals:
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;

private:
    int sourceRows() const;
    // Puts the source's row at the top (clamped), the window following.
    void setTop(int row);
    // Makes the window hold the rows from `from` to `to`, moving it as little as needed.
    void holdRows(int from, int to);
    // Moves the window, the view's current cell staying on its row of the source.
    void shiftWindow(int first);
    void updateBar();
    void innerScrolled(int value);
    void fetchIfAtEnd();
    void sourceChanged();

    RowWindowModel* window_ = nullptr;
    QPointer<QAbstractItemModel> source_;
    QScrollBar* bar_ = nullptr;
    int top_ = 0;
    // The current cell while its row is outside the window (-1: it is in the window or none).
    int outsideRow_ = -1;
    int outsideColumn_ = 0;
    bool shifting_ = false;
    bool syncing_ = false;
    bool fetching_ = false;
    QList<QMetaObject::Connection> sourceConnections_;
};
