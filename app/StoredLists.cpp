/*
 * Turns a list's stored text into entries and back, and sorts entries by the effective locale's
 * case-insensitive collation, keeping each value once.
 */
#include "StoredLists.h"

#include <QCollator>
#include <algorithm>

#include "LocaleFormats.h"

QStringList splitStoredLines(const QString& text) {
    QStringList lines;
    int start = 0;
    const int n = text.size();
    while (start < n) {
        int end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        lines << text.mid(start, end - start);
        // A CR directly followed by LF is one ending, so "a\r\nb\n" gives "a" and "b", with no
        // empty entry after the last ending.
        if (end + 1 < n && text.at(end) == QLatin1Char('\r') &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

QString joinStoredLines(const QStringList& lines) {
    QString text;
    for (const QString& l : lines) text += l + QLatin1String("\r\n");
    return text;
}

QStringList sortedWithoutDuplicates(QStringList items) {
    QCollator collator(LocaleFormats::effectiveLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    QStringList unique;
    for (const QString& item : items)
        if (unique.isEmpty() || collator.compare(unique.last(), item) != 0) unique << item;
    return unique;
}
