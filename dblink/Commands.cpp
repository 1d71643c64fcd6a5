#include "Commands.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQueryModel>

#include "CertificateForm.h"
#include "Connection.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "QueryTemplates.h"

QString notConnectedMessage() {
    return QStringLiteral("Не подключена база данных! Проверьте настройки");
}

void requireConnection() {
    if (!sharedConnection() || !sharedConnection()->isConnected())
        raiseError(notConnectedMessage());
}

namespace {
[[noreturn]] void raiseDatabaseError(const QSqlError& error) {
    const QString text = error.text().trimmed();
    raiseError(text.isEmpty() ? QStringLiteral("Ошибка при выполнении запроса к базе данных")
                              : text);
}
}  // namespace

void ExecAdoQuery(const QString& templateText) {
    requireConnection();
    QSqlQuery command(sharedConnection()->database());
    // Firebird's driver says a statement succeeded when the commit after it failed (a
    // constraint checked at commit, a character set the server lacks): its error stays set.
    if (!command.exec(statementWithoutTail(ReformQuery(templateText))) ||
        command.lastError().isValid())
        raiseDatabaseError(command.lastError());
    command.finish();
}

std::unique_ptr<QSqlQuery> newAdoQuery() {
    requireConnection();
    auto query = std::make_unique<QSqlQuery>(sharedConnection()->database());
    query->setForwardOnly(false);
    return query;
}

std::unique_ptr<QSqlQuery> openAdoQuery(const QString& templateText) {
    std::unique_ptr<QSqlQuery> query = newAdoQuery();
    if (!query->exec(statementWithoutTail(ReformQuery(templateText))))
        raiseDatabaseError(query->lastError());
    if (!query->isSelect()) raiseError(QStringLiteral("Запрос не возвращает набор данных"));
    return query;
}

QStringList queryFieldNames(const QString& templateText) {
    const std::unique_ptr<QSqlQuery> query = openAdoQuery(templateText);
    const QSqlRecord record = query->record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) names.append(record.fieldName(i));
    return names;
}

QString fieldDisplayTitle(const QString& fieldName) {
    QString title = fieldName;
    for (const TParamObject& e : matchingList())
        if (e.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            title = e.FieldTitle.trimmed().isEmpty() ? QStringLiteral("*") : e.FieldTitle;
    return title;
}

void applyFieldTitles(QSqlQueryModel* model) {
    if (!model) return;
    const QSqlRecord record = model->record();
    for (int i = 0; i < record.count(); ++i)
        model->setHeaderData(i, Qt::Horizontal, fieldDisplayTitle(record.fieldName(i)));
}

// --- Row import ---------------------------------------------------------------------------------
//
// How the types Qt reports for a result field are read. Qt's drivers do not tell apart the
// narrower kinds a desktop database distinguishes (small integers, BCD, fixed-length text,
// memo), so the kind of a field is taken from the value type of the QSqlField:
//   QString, QChar (text, varchar, char(n), memo, and every text column of SQLite)  -> text
//   every signed and unsigned integer (MySQL's TINYINT, which is its BOOLEAN, too), float,
//   double (numeric and decimal as well)                                            -> number
//   QDate, QDateTime                                                                -> date
//   bool                                                                            -> Boolean
//   QTime, QByteArray (binary) and anything else                   -> the value is not read
// SQLite has no date type and keeps dates as text; a text value written exactly as the
// templates write dates ("yyyy-mm-dd", optionally with a time of day) is read as a date, so
// that a date stored through a template loads back into its date field.
namespace {

enum class ValueKind { Text, Number, Date, Boolean, Other };

// MySQL's own type number of TIME: its driver hands a time of day over as text. (No other
// driver gives a text field this number.)
constexpr int kMySqlTimeType = 11;

ValueKind kindOf(const QSqlField& field) {
    switch (field.metaType().id()) {
        case QMetaType::QString:
        case QMetaType::QChar:
            if (field.typeID() == kMySqlTimeType) return ValueKind::Other;
            return ValueKind::Text;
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

// "yyyy-mm-dd" read as a date; a time of day may follow when allowTime is on.
bool parseIsoDate(const QString& text, bool allowTime, QDate* date) {
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression withTime(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = (allowTime ? withTime : dateOnly).match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return false;
    *date = d;
    return true;
}

bool parseBoolean(const QString& text, bool* value) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    double n = 0;
    if (!parseNumber(t, &n)) return false;
    *value = n != 0;
    return true;
}

QDate dateOf(const QVariant& v) {
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

}  // namespace

QString rowValueText(const QString& placeholder, const QSqlRecord& row) {
    QString result;
    if (matchingList().isEmpty() || row.isEmpty()) return result;
    QList<const TParamObject*> candidates;
    for (const TParamObject& e : matchingList())
        if (e.ParamName == placeholder) candidates.append(&e);
    if (candidates.isEmpty()) return result;

    for (int i = 0; i < row.count(); ++i) {
        const QSqlField field = row.field(i);
        for (const TParamObject* c : candidates) {
            if (field.name().compare(c->FieldName, Qt::CaseInsensitive) != 0) continue;
            const QVariant value = field.value();
            if (field.isNull() || value.isNull()) {
                result.clear();
                continue;
            }
            bool matched = false;
            switch (kindOf(field)) {
                case ValueKind::Text: {
                    const QString text = value.toString();
                    result = text;
                    QDate date;
                    if (text == c->Value2) {
                        matched = true;
                    } else if (parseIsoDate(text, true, &date)) {
                        result = formatShortDate(dayNumberFromDate(date));
                        QDate wanted;
                        matched = parseIsoDate(c->Value2, false, &wanted) && wanted == date;
                    }
                    break;
                }
                case ValueKind::Date: {
                    const QDate date = dateOf(value);
                    result = date.isValid() ? formatShortDate(dayNumberFromDate(date)) : QString();
                    QDate wanted;
                    matched =
                        date.isValid() && parseIsoDate(c->Value2, false, &wanted) && wanted == date;
                    break;
                }
                case ValueKind::Number: {
                    const double number = value.toDouble();
                    result = formatGeneral(number);
                    double wanted = 0;
                    matched = parseNumber(c->Value2, &wanted) && wanted == number;
                    break;
                }
                case ValueKind::Boolean: {
                    const bool flag = value.toBool();
                    result = flag ? QStringLiteral("-1") : QStringLiteral("0");
                    bool wanted = false;
                    matched = parseBoolean(c->Value2, &wanted) && wanted == flag;
                    break;
                }
                case ValueKind::Other:
                    break;
            }
            if (matched) {
                result = c->Value1;
                break;  // the next field
            }
        }
    }
    return result;
}

void setControlFromRow(const QString& placeholder, const QString& fieldName,
                       const QSqlRecord& row) {
    CertificateForm* form = certificateForm();
    const FieldDef* def = FieldCatalogue::find(fieldName);
    if (!form || !def) return;
    const QString v = rowValueText(placeholder, row).trimmed();
    switch (def->kind) {
        case FieldKind::Number: {
            double number = 0;
            if (parseNumber(v, &number)) form->setFieldNumber(def->name, number);
            break;
        }
        case FieldKind::Text:
        case FieldKind::Digits:
            form->setFieldText(def->name, v);
            break;
        case FieldKind::Date: {
            int day = 0;
            if (parseShortDate(v, &day)) form->setFieldDate(def->name, day);
            break;
        }
        case FieldKind::CodeList:
        case FieldKind::EditableList: {
            form->setFieldItemIndex(def->name, -1);
            const QStringList items = form->fieldItems(def->name);
            int found = -1;
            if (!v.isEmpty())
                for (int i = 0; i < items.size() && found < 0; ++i)
                    if (items.at(i).trimmed().contains(v)) found = i;
            if (found >= 0)
                form->setFieldItemIndex(def->name, found);
            else
                form->setFieldText(def->name, v);
            break;
        }
    }
}

void transferRowToForm(const QSqlRecord& row) {
    for (const PlaceholderDef& def : placeholders())
        if (!def.organisation) setControlFromRow(def.placeholder, def.fieldName, row);
}

void transferRowToForm(const QSqlQuery& query) {
    transferRowToForm(query.isActive() && query.isValid() ? query.record() : QSqlRecord());
}

bool sharedConnectionResponds(QString* error) {
    SharedConnection* shared = sharedConnection();
    if (!shared || !shared->isConnected()) return false;
    QSqlQuery ping(shared->database());
    if (ping.exec(trivialQuery(shared->database()))) return true;
    if (error) *error = ping.lastError().text();
    return false;
}
