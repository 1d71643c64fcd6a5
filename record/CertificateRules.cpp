/*
 * Converts a certificate read from a file or register row into the one the main window shows.
 * loadedCertificate walks the read fields in their set order and converts each one by its
 * catalogue kind. When a value changes, it applies the entry rules defined above it: the sex from
 * the patronymic, the case-history prefix, and a release period's end date from its start date and
 * day count. The list-type rule runs last, once every field is in place.
 */
#include "CertificateRules.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "Certificate.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"

// Trims first, so "Ивановна  " ends in "на", which is upper-cased to "НА" and gives 2; "Петрович"
// gives 1, and a blank string gives -1.
int sexOfPatronymic(const QString& patronymic) {
    const QString p = patronymic.trimmed();
    if (p.isEmpty()) return -1;
    return p.right(2).toUpper() == QStringLiteral("НА") ? 2 : 1;
}

// The check is a plain substring test: with prefix "K-", "105" becomes "K-105", while "K-105" and
// "7K-1" come back unchanged.
QString historyNumberWithPrefix(const QString& number, const QString& prefix) {
    if (prefix.isEmpty() || number.contains(prefix)) return number;
    return prefix + number;
}

// Only ASCII digits, commas and points are kept, so "10 дн." is parsed as "10."; a parsed 2.5 is
// then cut toward zero to 2 days.
bool sickDaysFromText(const QString& text, double* days, QString* message) {
    QString kept;
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) digit = true;
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
            c == QLatin1Char('.'))
            kept += c;
    }
    *days = 1;
    // days is already 1 here, so a text without digits and a failed parse both leave 1; message is
    // written only on failure.
    if (!digit) return true;
    double value = 0;
    if (!parseNumber(kept, &value)) {
        *message = QStringLiteral("Ошибка при вводе данных: \"") + kept +
                   QStringLiteral("\" не является верным числом!");
        return false;
    }
    *days = std::trunc(value);
    return true;
}

// The start day counts as the first day: start day N with 3 days ends on N + 2, and 1 day ends on
// the start day itself.
int workFreeEndDay(int startDay, double days) {
    const double end = double(startDay) + days - 1;
    // No start date gives no end date (rather than one in January 1900); day 0 and a count
    // that runs past the calendar leave no end date either.
    static const double first = dayNumberFromDate(QDate(1, 1, 1));
    static const double last = dayNumberFromDate(QDate(9999, 12, 31));
    if (startDay == 0 || end == 0 || !(end >= first && end <= last)) return 0;
    return int(end);
}

namespace {

const QString kStartPrefix = QStringLiteral("dtWorkFree_");
const QString kStartSuffix = QStringLiteral("_StartDate");

// The period (1..3) whose start date this field is; 0 for any other field.
int workFreeStartPeriod(const QString& name) {
    // The exact length admits one character between prefix and suffix: "dtWorkFree_2_StartDate" is
    // 11 + 1 + 10 = 22 characters and yields 2, "dtWorkFree_12_StartDate" is too long, and
    // "dtWorkFree_4_StartDate" fails the range.
    if (!name.startsWith(kStartPrefix, Qt::CaseInsensitive) ||
        !name.endsWith(kStartSuffix, Qt::CaseInsensitive) ||
        name.size() != kStartPrefix.size() + 1 + kStartSuffix.size())
        return 0;
    const int period = name.at(kStartPrefix.size()).digitValue();
    return period >= 1 && period <= 3 ? period : 0;
}

void setDay(Certificate& c, const QString& name, int day) {
    if (day)
        c.setDate(name, day);
    else
        c.setText(name, QString());
}

}  // namespace

Certificate loadedCertificate(const Certificate& read, const QString& cardPrefix,
                              QStringList* messages) {
    Certificate c;
    // Each rule reads only what c holds so far, so a cbxSickDays_N set after its start date is not
    // used for that end date.
    for (const QString& name : read.setOrder()) {
        const FieldDef& def = *FieldCatalogue::find(name);
        switch (def.kind) {
            case FieldKind::Number: {
                double v = read.number(name);
                // A NaN or infinity becomes 0 first, because clamping cannot turn a NaN into a
                // limit.
                if (!std::isfinite(v)) v = 0;
                // Ages are whole: 12.7 in a Months field truncates to 12 and is then clamped to
                // 11.
                if (def.numberStyle == NumberStyle::Years || def.numberStyle == NumberStyle::Months)
                    v = std::trunc(v);
                c.setNumber(name, std::clamp(v, def.minValue, def.maxValue));
                break;
            }
            case FieldKind::Date: {
                const int before = c.date(name);
                // A real date, or no text at all, goes through setDay, so day 0 clears the field;
                // a text that is no date is kept as read.
                if (read.date(name) || read.text(name).isEmpty())
                    setDay(c, name, read.date(name));
                else
                    c.setText(name, read.text(name));
                const int period = workFreeStartPeriod(def.name);
                // The end date follows only a changed start date; a bad day count adds its message
                // and still yields an end date for 1 day.
                if (period && c.date(name) != before) {
                    const QString p = QString::number(period);
                    double days = 1;
                    QString message;
                    if (!sickDaysFromText(c.text(QStringLiteral("cbxSickDays_") + p), &days,
                                          &message) &&
                        messages)
                        *messages << message;
                    setDay(c, QStringLiteral("dtWorkFree_%1_EndDate").arg(p),
                           workFreeEndDay(c.date(name), days));
                }
                break;
            }
            case FieldKind::Text:
            case FieldKind::Digits: {
                const QString before = c.text(name);
                const QString text = def.upperCase ? read.text(name).toUpper() : read.text(name);
                c.setText(name, text);
                if (text == before) break;
                if (def.name == QLatin1String("edPatientSecondName")) {
                    const int sex = sexOfPatronymic(text);
                    if (sex >= 0) c.setItem(QStringLiteral("cbxSex"), sex);
                } else if (def.name == QLatin1String("edHistoryNumber")) {
                    c.setText(name, historyNumberWithPrefix(text, cardPrefix));
                }
                break;
            }
            case FieldKind::CodeList:
                c.setItem(name, read.item(name));
                break;
            case FieldKind::EditableList: {
                const QString value = read.text(name);
                // An empty value skips the lookup and is stored as index -1 with empty text; a
                // value found among the catalogue items takes that item's own text.
                const int found = value.isEmpty() ? -1 : storedItemIndex(def.items, value, false);
                if (found >= 0)
                    c.setItem(name, found, def.items.at(found));
                else
                    c.setItem(name, -1, def.upperCase ? value.toUpper() : value);
                break;
            }
        }
    }
    // The load rules: a continuation number belongs to the list type "продолжение" only.
    const int listType = c.item(QStringLiteral("cbxListType"));
    // Item 3 of cbxListType is "Продолжение листка №"; any other choice, none included, clears the
    // continuation number before setListType.
    if (listType != 3) c.setText(QStringLiteral("edIsContinuationOfList"), QString());
    c.setListType(listType);
    return c;
}
