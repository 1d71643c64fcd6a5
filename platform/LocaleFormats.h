#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

// Short date format, date separator and decimal separator of the system, as the program shows,
// parses and stores dates and numbers. Where the system has no locale configured (the C or
// POSIX locale), the Russian formats apply: dd.MM.yyyy and a decimal comma.
namespace LocaleFormats {

// QLocale() unless it is the C locale, then Russian.
QLocale effectiveLocale();
// Qt date pattern of the short format, with a two-digit year widened to four digits.
QString shortDateFormat();
QChar dateSeparator();
QChar decimalSeparator();
QChar groupSeparator();

}  // namespace LocaleFormats

// Day numbers count from 30 December 1899 (day 0), so that "no date" is 0 and dates compare as
// plain integers.
int dayNumberFromDate(const QDate& date);
QDate dateFromDayNumber(int day);

// The date in the short date format; the empty text for day 0.
QString formatShortDate(int day);
// A date in the short date format as the user types it: day, month and year in the format's
// order, one or two digits for day and month, a two-digit year taken within 50 years of the
// current one, or day and month only for the current year; blanks around it are allowed.
bool parseShortDate(const QString& text, int* day);
// A date as a clerk types it into a date edit: the short date format (parseShortDate) with ".",
// "/" or "-" standing for the date separator, such as 26.04.2011, 26/04/2011 or 26-04-2011.
bool parseTypedDate(const QString& text, int* day);

// A number as general-format decimal text: up to 15 significant digits, the system's decimal
// separator, no thousands separators, exponent form only for very large or small values.
QString formatGeneral(double value);
// A number written in the system's format (sign, digits, one decimal separator, exponent).
bool parseNumber(const QString& text, double* value);
// A number as a clerk types it into a number edit: "," or "." as the decimal separator, spaces
// and the system's group separator between digits ignored, such as 1234.56, 1234,56 or
// 1 234,56.
bool parseTypedNumber(const QString& text, double* value);
