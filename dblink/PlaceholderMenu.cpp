/*
 * Builds the insertion menu from a flat, ordered list of placeholders. Neighbouring placeholders
 * that share the part before "_" become one submenu, a run of one stays a plain item, and a last
 * submenu offers one item per loaded field. Every item goes through addItem, which stores the text
 * as the action's data, records it in items_ and re-emits it through itemChosen when triggered.
 * itemAction later finds an action by that stored data. setItems clears and rebuilds everything,
 * so it can be called again whenever the lists change.
 */
#include "PlaceholderMenu.h"

#include "MatchingList.h"

namespace {
// "{Пациент_Фамилия}" -> "Пациент"; a name without "_" is a group of its own.
QString groupOf(const QString& placeholder) {
    // Strips the first and last characters, which are taken to be the braces without checking
    // them: "{ЛН_Вид}" gives "ЛН_Вид".
    const QString name = placeholder.mid(1, placeholder.size() - 2);
    const int bar = name.indexOf(QLatin1Char('_'));
    // The test is bar > 0, so a name starting with "_" keeps its whole name as its group. Only the
    // first "_" counts, so "Освобождение1_ДолжВрача1" falls under "Освобождение1".
    return bar > 0 ? name.left(bar) : name;
}
}  // namespace

PlaceholderMenu::PlaceholderMenu(QWidget* parent) : QMenu(parent) {}

QAction* PlaceholderMenu::addItem(QMenu* menu, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(text);
    // The text is captured by value, so each action emits its own text after the list given to
    // setItems is gone.
    connect(action, &QAction::triggered, this, [this, text] { emit itemChosen(text); });
    items_.append(text);
    return action;
}

void PlaceholderMenu::setItems(const QStringList& placeholders, const QStringList& loadedFields) {
    clear();
    // clear() removes actions but not the QMenu objects made by earlier calls as children of this
    // menu, so those are deleted here.
    qDeleteAll(findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    items_.clear();
    // Grouping only joins neighbours, so the caller's order decides it. For example, "{А_x}",
    // "{А_y}", "{Б_z}" gives a submenu "А" with two items and "{Б_z}" standing alone. The same
    // prefix in two separate runs gives two submenus.
    for (int i = 0; i < placeholders.size();) {
        const QString group = groupOf(placeholders.at(i));
        int end = i + 1;
        while (end < placeholders.size() && groupOf(placeholders.at(end)) == group) ++end;
        if (end - i == 1) {
            addItem(this, placeholders.at(i));
        } else {
            QMenu* sub = new QMenu(group, this);
            sub->setObjectName(QStringLiteral("popup_") + group);
            for (int k = i; k < end; ++k) addItem(sub, placeholders.at(k));
            addMenu(sub);
        }
        i = end;
    }
    addSeparator();
    // The loaded-row submenu is always added; with no fields it holds only the disabled note
    // lines.
    QMenu* loaded = new QMenu(QStringLiteral("Прочитанная строка"), this);
    loaded->setObjectName(QStringLiteral("popup_loaded"));
    loaded->setToolTipsVisible(true);
    QAction* note = loaded->addAction(
        QStringLiteral("Значения строки, прочитанной из реестра кнопкой «Прочитать»:"));
    note->setEnabled(false);
    if (loadedFields.isEmpty()) {
        QAction* none = loaded->addAction(QStringLiteral(
            "(имена полей появятся, когда шаблон «Чтение списка ЛН» прочитан из базы)"));
        none->setEnabled(false);
    }
    for (const QString& field : loadedFields) {
        // The item is the included prefix, the field name and a closing brace, and it is recorded
        // in items_ like the placeholders.
        QAction* a = addItem(loaded, QString::fromUtf8(kLoadedPrefix) + field + QLatin1Char('}'));
        a->setToolTip(QStringLiteral("Значение поля %1 прочитанной строки, например ключ для "
                                     "условия обновления: WHERE %1 = {Загружено_%1}")
                          .arg(field));
    }
    addMenu(loaded);
}

QAction* PlaceholderMenu::itemAction(const QString& text) const {
    // The actions of a submenu are its children.
    for (QAction* a : findChildren<QAction*>())
        if (a->data().toString() == text && !a->menu()) return a;
    return nullptr;
}
