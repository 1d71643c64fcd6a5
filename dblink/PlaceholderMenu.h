#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QPushButton;

// Where a long pop-up menu starts its columns. Items are added in order; the item with index i
// (i items already in the menu) starts a new column when itemHeightPx * i / columns, in whole
// pixels, reaches or exceeds the screen height, and the column count then grows by one.
// Returns the indices of the items that start a new column (never 0).
QList<int> menuColumnBreaks(int itemCount, int itemHeightPx, int screenHeightPx);

// A pop-up menu whose items stand in columns broken as menuColumnBreaks says. (Qt's own menus
// choose their columns themselves, so the program lays them out here.) Choosing an item closes
// the menu and emits itemChosen with the item's text.
class ColumnMenu : public QFrame {
    Q_OBJECT
public:
    explicit ColumnMenu(QWidget* parent = nullptr);

    // Height of one item of the system's menus, in pixels.
    static int systemMenuItemHeight();

    // Replaces the items, breaking columns for the given screen height.
    void setItems(const QStringList& items, int screenHeightPx);
    QStringList items() const { return items_; }
    // The items of each column, left to right.
    QList<QStringList> columns() const { return columns_; }
    QPushButton* itemButton(const QString& text) const;
    // Shows the menu at a point of the screen.
    void popup(const QPoint& globalPos);

signals:
    void itemChosen(const QString& text);

private:
    QStringList items_;
    QList<QStringList> columns_;
    QList<QPushButton*> buttons_;
};
