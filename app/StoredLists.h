#pragma once

#include <QString>
#include <QStringList>

// The lists the main window keeps in the settings store (lookup lists, day counts): one string
// value holding the entries, each followed by CR LF.

// Lines of a stored list: CR LF, LF or CR end a line; the last line's ending is optional.
QStringList splitStoredLines(const QString& text);
// The entries, each followed by CR LF.
QString joinStoredLines(const QStringList& lines);
// The entries sorted without regard to letter case in the system's collation, each value once
// (of entries that differ in letter case only, the first one stays).
QStringList sortedWithoutDuplicates(QStringList items);
