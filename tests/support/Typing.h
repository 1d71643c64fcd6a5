#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Types text into a widget key by key, Cyrillic included (QTest::keyClicks knows only ASCII).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(key), QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

// The widget that has the keyboard focus is this one or inside it (an editable combo box gives
// the focus to its line edit).
inline bool focusIsOn(const QWidget* widget) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == widget || widget->isAncestorOf(f));
}
