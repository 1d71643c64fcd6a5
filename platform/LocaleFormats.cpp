/*
 * Formats and parses the dates and numbers the program shows. Every helper asks effectiveLocale
 * again on each call, so nothing is cached except the year-widening expression and the Julian day
 * of day 0. The typed-input parsers map the characters a user may type onto the locale's
 * separators. They then hand the text to the strict parsers, parseShortDate and parseNumber. The
 * strict parsers write their output only on success and return false for any rejected text.
 */
#include "LocaleFormats.h"

#include <QRegularExpression>
#include <cmath>

namespace LocaleFormats {

QLocale effectiveLocale() {
    QLocale locale;
    // A system with no locale set reports the C locale. The Russian formats for Russia are used in
    // that case.
    if (locale.language() == QLocale::C) return QLocale(QLocale::Russian, QLocale::Russia);
    return locale;
}

QString shortDateFormat() {
    QString pattern = effectiveLocale().dateFormat(QLocale::ShortFormat);
    // Widen a year of fewer than four letters to four digits.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    pattern.replace(shortYear, QStringLiteral("yyyy"));
    return pattern;
}

QChar dateSeparator() {
    // The first non-letter of the pattern is taken: '.' in dd.MM.yyyy, '/' in MM/dd/yyyy. A
    // pattern of letters only gives '.'.
    for (const QChar c : shortDateFormat())
        if (!c.isLetter()) return c;
    return QLatin1Char('.');
}

QChar decimalSeparator() {
    const QString point = effectiveLocale().decimalPoint();
    // Empty locale text falls back to a comma (and a space for groups); from longer text only the
    // first character is used.
    return point.isEmpty() ? QLatin1Char(',') : point.at(0);
}

QChar groupSeparator() {
    const QString group = effectiveLocale().groupSeparator();
    return group.isEmpty() ? QLatin1Char(' ') : group.at(0);
}

}  // namespace LocaleFormats

namespace {
// Computed once; with it, 31 December 1899 is day 1 and 1 January 1900 is day 2.
const qint64 kDayZeroJulian = QDate(1899, 12, 30).toJulianDay();
}

int dayNumberFromDate(const QDate& date) {
    // An invalid date maps to 0, the same as no date.
    if (!date.isValid()) return 0;
    return int(date.toJulianDay() - kDayZeroJulian);
}

QDate dateFromDayNumber(int day) {
    return QDate::fromJulianDay(kDayZeroJulian + day);
}

QString formatShortDate(int day) {
    if (day == 0) return QString();
    const QDate date = dateFromDayNumber(day);
    if (!date.isValid()) return QString();
    return LocaleFormats::effectiveLocale().toString(date, LocaleFormats::shortDateFormat());
}

bool parseShortDate(const QString& text, int* day) {
    const QString pattern = LocaleFormats::shortDateFormat();
    const QChar sep = LocaleFormats::dateSeparator();
    // Order of day, month and year in the format.
    QString order;
    // Letters are compared case-insensitively and each is recorded where it first appears:
    // dd.MM.yyyy gives "dmy" and MM/dd/yyyy gives "mdy". A pattern lacking any of the three falls
    // back to "dmy".
    for (const QChar c : pattern) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) &&
            !order.contains(l))
            order += l;
    }
    if (order.size() != 3) order = QStringLiteral("dmy");

    // Only the locale's separator splits the text. Text using any other separator stays one part
    // and is rejected.
    const QStringList parts = text.trimmed().split(sep);
    if (parts.size() < 2 || parts.size() > 3) return false;
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts.at(i).trimmed();
        // Each part must be one to four ASCII digits, so signs, letters and inner blanks are
        // rejected.
        if (p.isEmpty() || p.size() > 4) return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        values[i] = p.toInt();
        digits[i] = p.size();
    }

    // The current year only where the text leaves the century or the year open (reading the
    // clock and the time zone for every full date would be most of the work).
    const bool yearOpen = parts.size() == 2 || digits[order.indexOf(QLatin1Char('y'))] <= 2;
    const int currentYear = yearOpen ? QDate::currentDate().year() : 0;
    int d = 0, m = 0, y = currentYear;
    if (parts.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            const QChar k = order.at(i);
            if (k == QLatin1Char('d'))
                d = values[i];
            else if (k == QLatin1Char('m'))
                m = values[i];
            else {
                y = values[i];
                // The current century is added, and the year is then moved by 100 into the span
                // from 50 years before to 49 after the current year. With currentYear 2000, 60
                // first becomes 2060, which is not below 2050, so it becomes 1960. A three- or
                // four-digit year is taken as written.
                if (digits[i] <= 2) {
                    // Two-digit years fall within 50 years of the current one.
                    y += currentYear / 100 * 100;
                    if (y < currentYear - 50)
                        y += 100;
                    else if (y >= currentYear + 50)
                        y -= 100;
                }
            }
        }
    } else {
        // With day and month only, the y is removed from the order, the two parts fill d and m in
        // that order, and y stays the current year.
        const QString dm = QString(order).remove(QLatin1Char('y'));
        for (int i = 0; i < 2; ++i) {
            if (dm.at(i) == QLatin1Char('d'))
                d = values[i];
            else
                m = values[i];
        }
    }
    const QDate date(y, m, d);
    // QDate rejects a month or day of 0 and impossible days such as 31 April. The y < 1 check also
    // refuses a year typed as 0.
    if (!date.isValid() || y < 1) return false;
    *day = dayNumberFromDate(date);
    return true;
}

bool parseTypedDate(const QString& text, int* day) {
    const QChar sep = LocaleFormats::dateSeparator();
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-')) c = sep;
    return parseShortDate(t, day);
}

QString formatGeneral(double value) {
    // Zero, the infinities and NaN all format as "0".
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // The 'g' form keeps 15 significant digits and drops trailing zeros. Its exponent, such as
    // 1.5e+20 or 1e-07, is rewritten below as 1.5E20 or 1E-7.
    QString s = QString::number(value, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(
            0, (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
                   ? 1
                   : 0);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
        s = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // Only the point needs replacing, because the 'g' output has no group separators.
    s.replace(QLatin1Char('.'), LocaleFormats::decimalSeparator());
    return s;
}

bool parseNumber(const QString& text, double* value) {
    // Sign, digits with at most one decimal separator (the system's), an optional exponent.
    const QChar sep = LocaleFormats::decimalSeparator();
    const QString t = text.trimmed();
    QString c;
    c.reserve(t.size());
    int i = 0;
    const int n = t.size();
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) c += t.at(i++);
    int digits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        const QChar ch = t.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            c += ch;
            ++digits;
        } else if (ch == sep && !separator) {
            separator = true;
            // The separator is copied as '.', so the C locale can read the result whatever the
            // system's separator is.
            c += QLatin1Char('.');
        } else {
            break;
        }
    }
    // A mantissa without digits, such as "," or "-e5", is rejected.
    if (digits == 0) return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        c += QLatin1Char('e');
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) c += t.at(i++);
        int exponentDigits = 0;
        for (; i < n && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i) {
            c += t.at(i);
            ++exponentDigits;
        }
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(c, &ok);
    // A value too large for a double is refused either by ok or by the finiteness check, so the
    // output is never infinite.
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool parseTypedNumber(const QString& text, double* value) {
    const QChar sep = LocaleFormats::decimalSeparator();
    const QChar group = LocaleFormats::groupSeparator();
    QString t;
    for (const QChar c : text.trimmed()) {
        // A group separator that is a point or a comma stands for the decimal separator.
        if (c.isSpace() || (c == group && c != QLatin1Char('.') && c != QLatin1Char(','))) continue;
        // Spaces of any kind are dropped whatever the group separator, so 1 234,56 becomes 1234,
        // the decimal separator and 56. Both ',' and '.' become the decimal separator, so 1.234,56
        // has two of them, and parseNumber rejects it.
        t += (c == QLatin1Char(',') || c == QLatin1Char('.')) ? sep : c;
    }
    return parseNumber(t, value);
}
