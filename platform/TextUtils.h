#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Text helpers shared by the blank, the settings and the certificate file.

// While the text holds two consecutive spaces, every pair of spaces becomes one; then every
// character with a code up to 32 (the space and the control characters) is removed from both
// ends.
QString CollapseSpaces(QString text);

// The text without the characters of codes up to 32 at both ends.
QString trimControl(const QString& text);

// The blank and its settings work in the single-byte code page 1251: one byte, one cell.
// The byte of a character, or -1 when the code page has no such character.
int ansiCode(QChar c);
// The text as the code page holds it: every character the code page lacks becomes "?".
QString toAnsiText(const QString& text);
// Bytes of code page 1251 as text (the one unused byte 0x98 as U+0098).
QString fromAnsiBytes(const QByteArray& bytes);
