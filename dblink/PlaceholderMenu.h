#pragma once

#include <QMenu>
#include <QStringList>

// The insertion menu of the template editors: the placeholders grouped into submenus by the
// part of their name before "_" ("Пациент", "ЛН", "Освобождение1", ...), a placeholder alone in
// its group standing in the menu itself, and last the submenu "Прочитанная строка" with
// "{Загружено_<поле>}" for the fields of the register's list. So every item is reachable with
// the mouse and the arrow keys on a screen of 1024 x 768 and smaller. Choosing an item emits
// itemChosen with its text.
class PlaceholderMenu : public QMenu {
    Q_OBJECT
public:
    explicit PlaceholderMenu(QWidget* parent = nullptr);

    // Replaces the items: the placeholders in their order, and the field names of the loaded
    // row's submenu (none known: a note says where they come from).
    void setItems(const QStringList& placeholders, const QStringList& loadedFields);
    QStringList items() const { return items_; }
    // The action that inserts the text, nullptr when there is none.
    QAction* itemAction(const QString& text) const;

signals:
    void itemChosen(const QString& text);

private:
    QAction* addItem(QMenu* menu, const QString& text);
    QStringList items_;
};
