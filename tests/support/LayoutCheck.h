#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

// What a person would see wrong in a window as it stands: a text cut off by its widget, a
// widget lying outside its parent, the window larger than the screen. One line per fault,
// naming the widget, what it needs and what it has.
namespace layoutcheck {

// Items longer than this many average characters are descriptions read in the drop-down list.
constexpr int kLongItem = 40;

inline QString nameOf(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName();
    return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(w->metaObject()->className()));
}

inline QString sizeText(const QSize& s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Inside a scroll area's viewport a widget may lie outside what is shown: it scrolls.
inline bool scrolls(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// The size a widget needs to show its own text whole; an invalid size where it has none of
// its own to show (line edits scroll, views scroll).
inline QSize textNeed(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return {};
        if (l->wordWrap()) return {0, l->heightForWidth(l->width())};
        return l->minimumSizeHint();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? QSize() : w->sizeHint();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return {};
        // The text and icon inside the button's frame, without the style's wish for a wide
        // button.
        const QFontMetrics fm = b->fontMetrics();
        int width = fm.size(Qt::TextShowMnemonic, b->text()).width() + 4 +
                    2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (!b->icon().isNull()) width += b->iconSize().width() + 4;
        return {width, fm.height()};
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        if (c->isEditable() || c->count() == 0) return {};
        // Every item of a short fixed list is read whole in the closed box's text field; a list
        // of long descriptions is read whole in its drop-down list (checked in faults()).
        int text = 0;
        for (int i = 0; i < c->count(); ++i)
            text = qMax(text, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        if (text > c->fontMetrics().averageCharWidth() * kLongItem) return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.rect = c->rect();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return {c->width() - field.width() + text, 0};
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return {};
        return {g->fontMetrics().size(Qt::TextShowMnemonic, g->title()).width() + 16, 0};
    }
    return {};
}

inline QStringList faults(QWidget* window) {
    QStringList out;
    const QRect screen = window->screen()->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    if (outer.width() > screen.width() || outer.height() > screen.height())
        out << QStringLiteral("%1: %2 on a screen of %3")
                   .arg(nameOf(window), sizeText(outer), sizeText(screen.size()));
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        QWidget* parent = w->parentWidget();
        if (!scrolls(w) && !qobject_cast<QTabBar*>(parent) &&
            !parent->rect().contains(w->geometry()))
            out << QStringLiteral("%1 lies outside %2: %3 at (%4,%5) in %6")
                       .arg(nameOf(w), nameOf(parent), sizeText(w->size()))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(sizeText(parent->size()));
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
            // The drop-down list as it opens (its width may be set only then).
            c->showPopup();
            c->hidePopup();
            int text = 0;
            for (int i = 0; i < c->count(); ++i)
                text = qMax(text, c->view()->fontMetrics().horizontalAdvance(c->itemText(i)));
            const int room = qMax(c->width(), c->view()->minimumWidth());
            if (text + 8 > room)
                out << QStringLiteral(
                           "%1 cuts its items in the drop-down list: needs %2 px, has %3")
                           .arg(nameOf(w))
                           .arg(text + 8)
                           .arg(room);
        }
        const QSize need = textNeed(w);
        if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
            out << QStringLiteral("%1 cuts its text: needs %2, has %3")
                       .arg(nameOf(w), sizeText(need), sizeText(w->size()));
    }
    return out;
}

// The controls a person reaches on a page with Tab, in the order Tab reaches them.
inline QList<QWidget*> tabStops(QWidget* page) {
    QList<QWidget*> stops;
    QWidget* w = page;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == page) break;
        if (!page->isAncestorOf(w) || !w->isVisibleTo(page) || w->focusProxy() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!stops.contains(w)) stops << w;
    }
    return stops;
}

// Tab goes the way the eye reads the page: top to bottom, and left to right within a row.
inline QStringList tabOrderFaults(QWidget* page) {
    QStringList out;
    QList<QWidget*> stops = tabStops(page);
    const auto place = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
    // Tab goes round in a ring: it is read from the control at the top left on.
    qsizetype first = 0;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const QRect a = place(stops[i]);
        const QRect b = place(stops[first]);
        if (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left())) first = i;
    }
    stops = stops.mid(first) + stops.mid(0, first);
    for (int i = 1; i < stops.size(); ++i) {
        const QRect a = place(stops[i - 1]);
        const QRect b = place(stops[i]);
        // Controls of different groups (a group box, a panel, a page) are read group by group:
        // only neighbours within one group are compared.
        if (stops[i - 1]->parentWidget() != stops[i]->parentWidget()) continue;
        const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
        const bool sameRow = overlap > qMin(a.height(), b.height()) / 2 ||
                             (b.top() <= a.center().y() && a.center().y() <= b.bottom());
        const bool before = sameRow ? b.left() < a.left() : b.center().y() < a.center().y();
        if (before)
            out << QStringLiteral("Tab goes from %1 at (%2,%3) back to %4 at (%5,%6)")
                       .arg(nameOf(stops[i - 1]))
                       .arg(a.x())
                       .arg(a.y())
                       .arg(nameOf(stops[i]))
                       .arg(b.x())
                       .arg(b.y());
    }
    return out;
}

}  // namespace layoutcheck
