/*
 * Keeps the parameter-matching list from the QueryMatch section in a process-wide list of
 * TParamObject, converts it to and from the editable MatchRow rows, and uses it to turn a
 * placeholder and its value into SQL text. loadMatchingList and saveMatchingList refill the
 * in-memory list from the store or from rows; resolveParameter, substituteParameter and
 * ReformQuery read that list when a query is built. A second process-wide slot holds the row last
 * read into the form, whose fields ReformQuery puts in place of "{Загружено_<field>}" through
 * loadedValueSql. Values are quoted by the SQL quoting currentSqlQuoting reports, so a value
 * cannot end its literal early.
 */
#include "MatchingList.h"

#include <QDateTime>
#include <QHash>
#include <QSqlField>

#include <optional>

#include "Connection.h"

#include "LocaleFormats.h"
#include "Placeholders.h"
#include "Registry.h"

const char* const kQueryMatchSection = "QueryMatch";

namespace {
QString removeAll(QString text, const QString& what) {
    if (!what.isEmpty()) text.remove(what);
    return text;
}
}  // namespace

// A function-local static: made on first use and shared by every caller of this file.
QList<TParamObject>& matchingList() {
    static QList<TParamObject> list;
    return list;
}

void clearMatchingList() {
    matchingList().clear();
}

QList<MatchRow> loadMatchingList() {
    // The list is cleared first, so an empty or missing section leaves it empty.
    clearMatchingList();
    QList<MatchRow> rows;
    RegistryIni reg;
    const QString root = QLatin1String(kQueryMatchSection);
    for (const QString& key : reg.readSubKeys(root)) {
        const QString section = root + QLatin1Char('\\') + key;
        TParamObject e;
        // Saved keys look like "<index>. <caption>"; the caption is what follows the first ". ",
        // so "3. Пол" gives "Пол". A key without ". " is taken whole.
        const int sep = key.indexOf(QLatin1String(". "));
        e.ParamName = sep >= 0 ? key.mid(sep + 2) : key;
        e.FieldName = reg.readString(section, QStringLiteral("FieldName"), QString());
        e.FieldTitle = reg.readString(section, QStringLiteral("FieldTitle"), QString());
        e.Value1 = reg.readString(section, QStringLiteral("Value1"), QString());
        e.Value2 = reg.readString(section, QStringLiteral("Value2"), QString());
        e.PrefixSuffix = reg.readString(section, QStringLiteral("PrefixSuffix"), QString());
        matchingList().append(e);
        // The shown replacement wraps Value2 in the quote text, so Value2 М with quote ' shows
        // 'М'; NULL is shown bare.
        rows.append(MatchRow{
            e.ParamName, e.FieldName, e.FieldTitle, e.Value1,
            isNullReplacement(e.Value2) ? e.Value2 : e.PrefixSuffix + e.Value2 + e.PrefixSuffix,
            e.PrefixSuffix});
    }
    return rows;
}

void saveMatchingList(const QList<MatchRow>& rows) {
    // The list is replaced in one write of the store: a failure (a full disk) leaves the stored
    // list, which is then read back.
    RegistryBatch batch;
    clearMatchingList();
    RegistryIni reg;
    const QString root = QLatin1String(kQueryMatchSection);
    // The section is erased first, so rows dropped from the editor also leave the store.
    reg.eraseSection(root);
    for (int i = 0; i < rows.size(); ++i) {
        const MatchRow& r = rows.at(i);
        TParamObject e;
        e.ParamName = r.caption;
        e.FieldName = r.fieldName;
        e.FieldTitle = r.fieldTitle;
        e.Value1 = r.value1;
        // Every occurrence of the quote text is removed, not only the ends; the in-memory value is
        // untrimmed while the stored one is trimmed.
        e.Value2 = removeAll(r.value2Shown, r.quote);
        e.PrefixSuffix = r.quote;
        matchingList().append(e);
        const QString section =
            root + QLatin1Char('\\') + QString::number(i) + QLatin1String(". ") + r.caption;
        reg.writeString(section, QStringLiteral("FieldName"), r.fieldName.trimmed());
        reg.writeString(section, QStringLiteral("FieldTitle"), r.fieldTitle.trimmed());
        reg.writeString(section, QStringLiteral("Value1"), r.value1.trimmed());
        reg.writeString(section, QStringLiteral("Value2"),
                        removeAll(r.value2Shown.trimmed(), r.quote.trimmed()));
        reg.writeString(section, QStringLiteral("PrefixSuffix"), r.quote.trimmed());
    }
    try {
        batch.commit();
    } catch (...) {
        // Only the refill of the in-memory list matters here; the rows it returns are dropped.
        loadMatchingList();
        throw;
    }
}

MatchRow makeMatchRow(const QString& caption, const QString& fieldName, const QString& fieldTitle,
                      const QString& value1, const QString& value2, const QString& quote) {
    // Example: value2 " М " with quote " ' " gives quote "'" and shown "'М'".
    const QString q = quote.trimmed();
    // NULL is written without the quote text, and so it is shown.
    const QString shown = isNullReplacement(value2) ? value2.trimmed() : q + value2.trimmed() + q;
    return MatchRow{caption, fieldName.trimmed(), fieldTitle.trimmed(), value1.trimmed(), shown, q};
}

QString rowReplacement(const MatchRow& row) {
    // The inverse of the wrapping in makeMatchRow: 'М' with quote ' gives М.
    return removeAll(row.value2Shown, row.quote);
}

bool hasMatchRow(const QList<MatchRow>& rows, const QString& placeholder, const QString& value1) {
    // Captions and first values are compared trimmed and case-insensitively, so " пол " matches
    // "Пол".
    for (const MatchRow& r : rows)
        if (r.caption.trimmed().compare(placeholder.trimmed(), Qt::CaseInsensitive) == 0 &&
            r.value1.trimmed().compare(value1.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString replacementKind(const MatchRow& row) {
    // Later checks override earlier ones: quote "'" with shown "null" becomes "(Строка)" and then
    // "(NULL)".
    QString kind = QStringLiteral("(Число)");
    if (row.value2Shown.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        kind = QStringLiteral("(NULL)");
    if (row.quote.startsWith(QLatin1Char('\'')) || row.quote.startsWith(QLatin1Char('"')))
        kind = QStringLiteral("(Строка)");
    // NULL stays NULL whatever the quote text.
    if (isNullReplacement(rowReplacement(row))) kind = QStringLiteral("(NULL)");
    return kind;
}

bool isDateText(const QString& text, QDate* date) {
    int day = 0;
    if (!parseShortDate(text, &day)) return false;
    // date may be null when only the test is wanted.
    if (date) *date = dateFromDayNumber(day);
    return true;
}

QString quoteValue(const QString& q, const QString& value) {
    // An empty quote returns the value unchanged, with no escaping.
    if (q.isEmpty()) return value;
    QString v = value;
    // Where a backslash escapes inside the literal, a value's own backslash is doubled first:
    // else a value ending in "\" or holding "\'" would end the literal.
    const SqlQuoting quoting = currentSqlQuoting();
    if ((q == QLatin1String("'") && quoting.backslashInSingle) ||
        (q == QLatin1String("\"") && quoting.backslashInDouble))
        v.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // The quote is doubled inside the value: quote ' and O'Hara give 'O''Hara'.
    v.replace(q, q + q);
    return q + v + q;
}

bool isNullReplacement(const QString& value2) {
    return value2.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

TParamRecord resolveParameter(const QString& placeholder, const QString& value) {
    TParamRecord result;
    result.Value = value;
    const QString p = placeholder.trimmed();
    // Only a date edit's value is written as a date: a text that looks like one (a case-history
    // number "15.03") stays as typed.
    QDate date;
    // The value is parsed only for a date placeholder, so the loop below can use date.
    const bool isDate = isDatePlaceholder(p) && isDateText(value, &date);
    // With no entry of this name the value is returned raw, unquoted. Entries of the same name are
    // tried in turn: a miss quotes the value and goes on, and a later entry may still match. With
    // entries Пол М→1 and Пол Ж→2, "Ж" gives 2.
    for (const TParamObject& e : matchingList()) {
        // Unlike hasMatchRow, this comparison keeps case.
        if (e.ParamName.trimmed() != p) continue;
        result.FieldName = e.FieldName;
        result.FieldTitle = e.FieldTitle;
        const QString& q = e.PrefixSuffix;
        if (isDate) {
            // A date placeholder ignores Value1 and Value2: the parsed date becomes yyyy-MM-dd
            // between the entry's quote.
            result.Value = q + date.toString(QStringLiteral("yyyy-MM-dd")) + q;
            break;
        }
        if (e.Value1.trimmed() == value.trimmed()) {
            result.Value =
                isNullReplacement(e.Value2) ? QStringLiteral("NULL") : quoteValue(q, e.Value2);
            break;
        }
        result.Value = quoteValue(q, value);
    }
    return result;
}

QString substituteParameter(const QString& text, const QString& placeholder, const QString& value) {
    // An empty placeholder returns the text at once; replacing an empty string would insert the
    // value between every pair of characters.
    if (placeholder.isEmpty() || !text.contains(placeholder)) return text;
    QString s = text;
    // Every occurrence receives the one value resolved here.
    s.replace(placeholder, resolveParameter(placeholder, value).Value);
    return s;
}

QString ReformQuery(const QString& templateText, const Certificate& certificate,
                    QList<PlaceholderSpan>* spans) {
    // One pass over the template: the placeholders it holds are replaced, and the text a value
    // brings is never searched again (a value holding "{Пациент_Имя}" stays as typed, and
    // cannot break the quoting of the values around it).
    QHash<QString, QString> resolved;
    QString out;
    out.reserve(templateText.size());
    int from = 0;
    while (true) {
        const int open = templateText.indexOf(QLatin1Char('{'), from);
        if (open < 0) break;
        const int close = templateText.indexOf(QLatin1Char('}'), open + 1);
        // An unclosed "{" ends the scan; the rest is copied as it stands after the loop.
        if (close < 0) break;
        // The innermost brace pair: "{{Пациент_Имя}" holds the placeholder after the first "{".
        const int inner = templateText.lastIndexOf(QLatin1Char('{'), close);
        const QString name = templateText.mid(inner, close - inner + 1);
        const PlaceholderDef* def = findPlaceholder(name);
        // Text before the innermost "{", including any stray "{", is copied as it stands.
        out += QStringView(templateText).mid(from, inner - from);
        const int at = out.size();
        bool found = false;
        if (def) {
            auto it = resolved.find(name);
            if (it == resolved.end())
                it = resolved.insert(
                    name, resolveParameter(name, placeholderValue(*def, certificate)).Value);
            out += *it;
            found = true;
        } else if (name.startsWith(QString::fromUtf8(kLoadedPrefix)) &&
                   name.size() > QString::fromUtf8(kLoadedPrefix).size() + 1) {
            const int prefix = int(QString::fromUtf8(kLoadedPrefix).size());
            // "{Загружено_ФИО}" gives the field "ФИО".
            const QString field = name.mid(prefix, name.size() - prefix - 1);
            const QString literal = loadedValueSql(field, &found);
            // An unknown field leaves the placeholder text in place and records no span.
            out += found ? literal : name;
        } else {
            out += name;
        }
        // A span gives the position and length in the output of each substituted value.
        if (found && spans) spans->append(PlaceholderSpan{at, int(out.size()) - at, name});
        from = close + 1;
    }
    out += QStringView(templateText).mid(from);
    return out;
}

// --- The row read into the form ---------------------------------------------------------------

const char* const kLoadedPrefix = "{Загружено_";

namespace {
// loadedRow hands out a pointer into this slot: setLoadedRow replaces its content and
// clearLoadedRow destroys it.
std::optional<LoadedRow>& loadedRowSlot() {
    static std::optional<LoadedRow> row;
    return row;
}
}  // namespace

const LoadedRow* loadedRow() {
    return loadedRowSlot() ? &*loadedRowSlot() : nullptr;
}

void setLoadedRow(const LoadedRow& row) {
    loadedRowSlot() = row;
}

void clearLoadedRow() {
    loadedRowSlot().reset();
}

// MySQL's own type number of TIME: its driver hands a time of day over as text. (No other
// driver gives a text field this number.)
constexpr int kMySqlTimeType = 11;

ValueKind valueKind(QMetaType type, int driverType) {
    switch (type.id()) {
        case QMetaType::QString:
        case QMetaType::QChar:
            // Text and Other are quoted alike by loadedValueSql; the split only matters to other
            // callers of valueKind.
            return driverType == kMySqlTimeType ? ValueKind::Other : ValueKind::Text;
        case QMetaType::Char:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            return ValueKind::Number;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return ValueKind::Date;
        case QMetaType::Bool:
            return ValueKind::Boolean;
        default:
            return ValueKind::Other;
    }
}

QString loadedValueSql(const QString& fieldName, bool* found) {
    if (found) *found = true;
    const LoadedRow* row = loadedRow();
    // With no row loaded, every loaded field becomes NULL and still counts as found.
    if (!row) return QStringLiteral("NULL");
    int index = -1;
    // The first field whose name matches, ignoring case, is taken.
    for (int i = 0; i < row->record.count() && index < 0; ++i)
        if (row->record.fieldName(i).compare(fieldName, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) {
        if (found) *found = false;
        return QString();
    }
    const QSqlField field = row->record.field(index);
    const QVariant v = field.value();
    // A null field or value gives NULL, whatever its type.
    if (field.isNull() || v.isNull()) return QStringLiteral("NULL");
    switch (valueKind(v.metaType(), field.typeID())) {
        case ValueKind::Boolean:
            return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ValueKind::Number:
            if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
                return QString::number(v.toDouble(), 'g', 17);
            return v.toString();
        case ValueKind::Date:
            if (v.metaType().id() == QMetaType::QDate)
                return QStringLiteral("'") + v.toDate().toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral("'");
            // A date-time keeps its milliseconds, as '2024-03-15 08:30:00.000'.
            return QStringLiteral("'") +
                   v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                   QStringLiteral("'");
        case ValueKind::Text:
        case ValueKind::Other:
            break;
    }
    // Text, and any other kind, goes between single quotes with quoteValue's escaping, so O'Hara
    // becomes 'O''Hara'.
    return quoteValue(QStringLiteral("'"), v.toString());
}
