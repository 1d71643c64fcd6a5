/*
 * Holds one Value per catalogue field, in catalogue order, found by pointer arithmetic on the
 * catalogue's list. Every write goes through slot(name, &def), which records the field in order_
 * before the kind is checked. setText hands dates and numbers it can parse to setDate and
 * setNumber, which rewrite the shown text in the standard format. setStored adds the file formats:
 * a number with either decimal separator, and a loose match of list items.
 */
#include "Certificate.h"

#include "LocaleFormats.h"

namespace {

// The subtraction is valid only because FieldCatalogue::find returns a pointer into the same list
// that fields() returns.
int indexOf(const FieldDef* def) {
    return int(def - FieldCatalogue::fields().constData());
}

}  // namespace

Certificate::Certificate() {
    const QList<FieldDef>& fields = FieldCatalogue::fields();
    values_.resize(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        if (FieldCatalogue::startsOnFirstItem(fields.at(i)) && !fields.at(i).items.isEmpty()) {
            values_[i].item = 0;
            values_[i].text = fields.at(i).items.first();
        }
}

Certificate::Value* Certificate::slot(const QString& name, const FieldDef** def) {
    *def = FieldCatalogue::find(name);
    if (!*def) return nullptr;
    // The order is noted even when the kind check below rejects the value. setOrder() lists only
    // fields whose set flag is on, so a rejected write on a field never written does not show.
    noteSet(*def);
    return &values_[indexOf(*def)];
}

void Certificate::noteSet(const FieldDef* def) {
    const int i = indexOf(def);
    // Removing before appending moves a field that is written again to the end. Writes to A, B, A
    // give the order B, A.
    order_.removeOne(i);
    order_.append(i);
}

QStringList Certificate::setOrder() const {
    QStringList names;
    for (const int i : order_)
        if (values_.at(i).set) names << FieldCatalogue::fields().at(i).name;
    return names;
}

const Certificate::Value* Certificate::slot(const QString& name) const {
    const FieldDef* def = FieldCatalogue::find(name);
    return def ? &values_.at(indexOf(def)) : nullptr;
}

QString Certificate::text(const QString& name) const {
    const Value* v = slot(name);
    return v ? v->text : QString();
}

int Certificate::date(const QString& name) const {
    const Value* v = slot(name);
    return v ? v->day : 0;
}

double Certificate::number(const QString& name) const {
    const Value* v = slot(name);
    return v ? v->number : 0;
}

int Certificate::item(const QString& name) const {
    const Value* v = slot(name);
    return v ? v->item : -1;
}

bool Certificate::isSet(const QString& name) const {
    const Value* v = slot(name);
    return v && v->set;
}

void Certificate::setText(const QString& name, const QString& text) {
    const FieldDef* def = nullptr;
    Value* v = slot(name, &def);
    if (!v) return;
    switch (def->kind) {
        case FieldKind::Date: {
            int day = 0;
            // A parsed date is shown in the standard short format, not as typed. Text that is no
            // date is kept with day 0 and still marks the field set.
            if (parseShortDate(text, &day)) {
                setDate(name, day);
                return;
            }
            *v = Value{text, 0, 0, -1, true};
            return;
        }
        case FieldKind::Number: {
            double value = 0;
            // Text that is empty or only spaces sets the number 0. Text that does not parse leaves
            // the value as it was.
            if (text.trimmed().isEmpty() || parseNumber(text, &value)) setNumber(name, value);
            return;
        }
        case FieldKind::CodeList:
            *v = Value{QString(), 0, 0, -1, true};
            return;
        case FieldKind::Text:
        case FieldKind::Digits:
        case FieldKind::EditableList:
            *v = Value{text, 0, 0, -1, true};
            return;
    }
}

void Certificate::setDate(const QString& name, int day) {
    const FieldDef* def = nullptr;
    Value* v = slot(name, &def);
    if (!v || def->kind != FieldKind::Date) return;
    *v = Value{formatShortDate(day), day, 0, -1, true};
}

void Certificate::setNumber(const QString& name, double value) {
    const FieldDef* def = nullptr;
    Value* v = slot(name, &def);
    if (!v || def->kind != FieldKind::Number) return;
    *v = Value{formatGeneral(value), 0, value, -1, true};
}

void Certificate::setItem(const QString& name, int index, const QString& itemText) {
    const FieldDef* def = nullptr;
    Value* v = slot(name, &def);
    if (!v) return;
    if (def->kind == FieldKind::CodeList) {
        // An index out of range clears the field and still marks it set.
        if (index < 0 || index >= def->items.size())
            *v = Value{QString(), 0, 0, -1, true};
        else
            *v = Value{def->items.at(index), 0, 0, index, true};
    } else if (def->kind == FieldKind::EditableList) {
        *v = Value{itemText, 0, 0, index < 0 ? -1 : index, true};
    }
}

void Certificate::setStored(const QString& name, const QString& value) {
    const FieldDef* def = FieldCatalogue::find(name);
    if (!def) return;
    // A stored number or date that does not parse never reaches a setter, so the field keeps its
    // value and its place in setOrder().
    switch (def->kind) {
        case FieldKind::Number: {
            double v = 0;
            if (parseStoredNumber(value, &v)) setNumber(name, v);
            break;
        }
        case FieldKind::Date: {
            int day = 0;
            if (parseShortDate(value, &day)) setDate(name, day);
            break;
        }
        case FieldKind::Text:
        case FieldKind::Digits:
        case FieldKind::EditableList:
            setText(name, value);
            break;
        case FieldKind::CodeList:
            // An empty value goes straight to -1, clearing the item without a search.
            setItem(name, value.isEmpty() ? -1 : storedItemIndex(def->items, value, true));
            break;
    }
}

QString Certificate::organisation(const QString& placeholder) const {
    return organisation_.value(placeholder);
}

void Certificate::setOrganisation(const QString& placeholder, const QString& text) {
    organisation_.insert(placeholder, text);
}

bool Certificate::operator==(const Certificate& other) const {
    // Value comparison ignores the set flag, and order_ and listType_ are not compared. A field
    // written with the value it already held therefore equals an unwritten one.
    return values_ == other.values_ && organisation_ == other.organisation_ &&
           noRequisites_ == other.noRequisites_;
}

bool parseStoredNumber(const QString& text, double* value) {
    if (parseNumber(text, value)) return true;
    const QChar system = LocaleFormats::decimalSeparator();
    // The system's format is tried first. Only when it fails and the text contains the other
    // separator are all of them replaced. For example, with a decimal comma, "1.5" is retried as
    // "1,5".
    const QChar other = system == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    if (!text.contains(other)) return false;
    QString swapped = text;
    swapped.replace(other, system);
    return parseNumber(swapped, value);
}

int storedItemIndex(const QStringList& items, const QString& value, bool codeList) {
    auto find = [&](auto matches) {
        for (int i = 0; i < items.size(); ++i)
            if (matches(items.at(i).trimmed())) return i;
        return -1;
    };
    // The untrimmed exact match comes first. Then each later search goes through the trimmed items
    // from the start, so the first item that matches wins.
    int found = int(items.indexOf(value));
    if (found < 0) found = find([&](const QString& item) { return item == value; });
    if (found < 0 && codeList) {
        found = find(
            [&](const QString& item) { return item.compare(value, Qt::CaseInsensitive) == 0; });
        if (found < 0) found = find([&](const QString& item) { return item.contains(value); });
    }
    return found;
}
