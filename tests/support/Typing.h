#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Keys as a clerk's keyboard delivers them: to the top-level window (its QWindow), which hands
// them to the focus widget (or to the open drop-down or popup), with the texts the platform
// gives: "\r" for Return, "\b" for Backspace, "\x7f" for Delete, "\x1b" for Escape, the control
// character for Ctrl with a letter (Ctrl+C "\x03", Ctrl+V "\x16"). A key sent straight to an
// inner line edit skips the window, the focus proxy and every event filter on the way.

// The widget that has the keyboard focus is this one or inside it.
inline bool focusIsOn(const QWidget* widget) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == widget || widget->isAncestorOf(f) || f->focusProxy() == widget ||
                 widget->focusProxy() == f);
}

// The text the platform sends with a key.
inline QString platformKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        default:
            return QString();
    }
}

// The window a key for this widget goes to: the active popup while one is open, otherwise the
// widget's own top-level window.
inline QWindow* keyWindow(QWidget* widget) {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    return widget->window()->windowHandle();
}

// Gives the widget the focus as a click on it would: its window becomes active first.
inline void focusAsClicked(QWidget* widget) {
    QWidget* window = widget->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    if (!focusIsOn(widget)) widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// One key pressed and released on the widget's window, with its platform text.
inline void pressKey(QWidget* inWindow, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Click, keyWindow(inWindow), key, platformKeyText(key, modifiers),
                        modifiers);
}

// Types text into a widget key by key through its window, Cyrillic included (QTest::keyClicks
// knows only ASCII). The widget gets the focus first, as when the clerk clicks it.
inline void typeText(QWidget* widget, const QString& text) {
    focusAsClicked(widget);
    for (const QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        const Qt::KeyboardModifiers mods =
            c.isUpper() || QStringLiteral("@\"!#$%&*()_+:?<>{}|~^").contains(c) ? Qt::ShiftModifier
                                                                                : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, keyWindow(widget), Qt::Key(key), QString(c), mods);
    }
}
