#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSqlRecord>
#include <QString>

#include "Certificate.h"

// The matching list: user-made entries that say how a value of the form becomes SQL text for a
// placeholder (quote text, replacement of one value by another, dates in ISO form), and which
// database field and column title belong to the placeholder. Read forwards by ReformQuery and
// backwards by the row import and the column titles of the register.

// One matching entry.
class TParamObject {
public:
    QString ParamName;     // placeholder with braces
    QString FieldName;     // database result field holding the placeholder's value
    QString FieldTitle;    // column title for that field; may be blank
    QString Value1;        // form value to be replaced
    QString Value2;        // its replacement in SQL, without the quote text
    QString PrefixSuffix;  // quote text written before and after a value, often "'" or empty
};

// The result of resolving one placeholder.
struct TParamRecord {
    QString FieldName;
    QString FieldTitle;
    QString Value;  // the text that takes the placeholder's place
};

// A row of the matching table as the configuration window shows it.
struct MatchRow {
    QString caption;      // "Параметр": the placeholder
    QString fieldName;    // "Имя поля БД"
    QString fieldTitle;   // "Заголовок БД"
    QString value1;       // "Значение 1"
    QString value2Shown;  // "Значение 2" as shown: the replacement between quote texts
    QString quote;        // hidden column: the quote text

    bool operator==(const MatchRow& o) const {
        return caption == o.caption && fieldName == o.fieldName && fieldTitle == o.fieldTitle &&
               value1 == o.value1 && value2Shown == o.value2Shown && quote == o.quote;
    }
};

extern const char* const kQueryMatchSection;  // "QueryMatch"

// The process-wide matching list (entries in list order).
QList<TParamObject>& matchingList();
void clearMatchingList();
// Reloads the list from the store (sub-keys of QueryMatch in the store's order); returns the
// rows for the window's table. A missing section gives an empty list.
QList<MatchRow> loadMatchingList();
// Replaces the stored list by the rows (sub-key "<n>. <placeholder>" for row n) and rebuilds
// the list in memory from them. Raises UserError when the store cannot be written.
void saveMatchingList(const QList<MatchRow>& rows);

// The row Add and Update make of the editors' texts: names and values trimmed, "Значение 2"
// shown between the trimmed quote text.
MatchRow makeMatchRow(const QString& caption, const QString& fieldName, const QString& fieldTitle,
                      const QString& value1, const QString& value2, const QString& quote);
// "Значение 2" of a row without its quote text.
QString rowReplacement(const MatchRow& row);
// A row with this placeholder and Value1 exists (both trimmed, letter case ignored).
bool hasMatchRow(const QList<MatchRow>& rows, const QString& placeholder, const QString& value1);
// Kind of a row's replacement as the window names it: "(Число)", "(NULL)" or "(Строка)".
QString replacementKind(const MatchRow& row);

// The text is a date in the system's short date format (day and month alone: this year).
bool isDateText(const QString& text, QDate* date = nullptr);

// The value written between the quote text q: every q inside the value doubled, as SQL string
// literals need, and every backslash doubled first where the database's literals between that
// quote take backslash escapes (currentSqlQuoting()). An empty q leaves the value as it is.
QString quoteValue(const QString& q, const QString& value);

// "Значение 2" written as the bare word NULL (any letter case) stands for SQL's NULL: it is
// written without the quote text, so that an entry whose quote is "'" and whose "Значение 1"
// is empty turns an empty date or number into NULL and every other value into a quoted one.
bool isNullReplacement(const QString& value2);

// The matching rule for one placeholder and the value shown in its control. The value of a date
// edit that converts to a date is written "yyyy-mm-dd" between the first matching entry's quote
// text; any other value (a text that looks like a date too) is matched by "Значение 1".
TParamRecord resolveParameter(const QString& placeholder, const QString& value);
// Replaces every occurrence of the placeholder in the text by its resolved value.
QString substituteParameter(const QString& text, const QString& placeholder, const QString& value);
// Where a placeholder's value stands in a prepared SQL text.
struct PlaceholderSpan {
    int start = 0;
    int length = 0;
    QString placeholder;
};

// The template turned into SQL from the values of the certificate:
// each placeholder of the template replaced by its resolved value, in one pass, so that text
// coming from a value is never taken for a placeholder. The places of the values are put into
// spans when asked. Besides the 64 placeholders of the form, "{Загружено_<поле>}" stands for
// the value of that field (letter case ignored) of the row last read from the register into
// the form: an SQL literal of its type (a number bare, a text or a date between apostrophes,
// NULL for an empty field, and NULL when no row has been read since the form was cleared or saved
// as a new row), so that an update can find the row it read even after the certificate's number was
// corrected.
QString ReformQuery(const QString& templateText, const Certificate& certificate,
                    QList<PlaceholderSpan>* spans = nullptr);

// --- The row read into the form ---------------------------------------------------------------

extern const char* const kLoadedPrefix;  // "{Загружено_"

// The kind of a value Qt's drivers hand over, by its type: text (QString, QChar), number
// (every integer, float, double), date (QDate, QDateTime), Boolean, or another kind that is
// not read (QTime, binary, ...). driverType is the driver's own type number of the field:
// MySQL's TIME (11) comes as text and is another kind.
enum class ValueKind { Text, Number, Date, Boolean, Other };
ValueKind valueKind(QMetaType type, int driverType);

struct LoadedRow {
    QSqlRecord record;                      // the row as the register window read it
    QSet<QString> loadedPlaceholders;       // placeholders whose field came from the row
    QHash<QString, QString> textAfterLoad;  // field name -> text shown right after loading
};
// The row last read into the form, nullptr when none (a cleared form, a file loaded).
const LoadedRow* loadedRow();
void setLoadedRow(const LoadedRow& row);
void clearLoadedRow();
// The SQL literal of the loaded row's field, or an empty text when the row has no such field;
// "NULL" when no row is loaded.
QString loadedValueSql(const QString& fieldName, bool* found = nullptr);
