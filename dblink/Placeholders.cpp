/*
 * Builds the table of query placeholders from the field catalogue once, on first use, and answers
 * questions about it: lookup by exact name, whether a placeholder is a date, and its value in a
 * certificate. Each entry is either an organisation requisite, read through
 * Certificate::organisation, or bound to a main-window field name, read through Certificate::text.
 * The tables are function-local statics, so the returned references and pointers stay valid for
 * the program's life. placeholderMenuOrder only reorders names taken from the same table.
 */
#include "Placeholders.h"

#include "Certificate.h"
#include "FieldCatalogue.h"

namespace {

QList<PlaceholderDef> build() {
    QList<PlaceholderDef> list;
    // The catalogue's order becomes the substitution order, and placeholderMenuOrder indexes into
    // that order by fixed positions.
    for (const QString& name : FieldCatalogue::queryPlaceholders()) {
        PlaceholderDef d;
        d.placeholder = name;
        d.organisation = false;
        for (const OrganisationField& o : FieldCatalogue::organisationFields())
            if (o.placeholder == d.placeholder) d.organisation = true;
        if (!d.organisation)
            if (const FieldDef* f = FieldCatalogue::findByPlaceholder(d.placeholder))
                d.fieldName = f->name;
        list.append(d);
    }
    return list;
}

}  // namespace

const QList<PlaceholderDef>& placeholders() {
    // The language makes this initialisation happen once, on the first call, and findPlaceholder
    // hands out pointers into this list.
    static const QList<PlaceholderDef> list = build();
    return list;
}

const QStringList& placeholderMenuOrder() {
    // Rows 1-13, then 21, then 14-20, then 22-64 of the substitution order.
    static const QStringList order = [] {
        const QList<PlaceholderDef>& all = placeholders();
        QStringList o;
        // The fixed indexes need at least 21 entries. Entry 20 moves ahead of entries 13 to 19, so
        // the result runs 0..12, 20, 13..19, 21 to the end.
        for (int i = 0; i < 13; ++i) o.append(all.at(i).placeholder);
        o.append(all.at(20).placeholder);
        for (int i = 13; i < 20; ++i) o.append(all.at(i).placeholder);
        for (int i = 21; i < all.size(); ++i) o.append(all.at(i).placeholder);
        return o;
    }();
    return order;
}

const QStringList& choicePlaceholders() {
    static const QStringList list = [] {
        QStringList l{
            QStringLiteral("{Пациент_Пол}"),          QStringLiteral("{ЛН_Вид}"),
            QStringLiteral("{Нетруд_Причина}"),       QStringLiteral("{Нетруд_ДопКод}"),
            QStringLiteral("{Нетруд_КодИзм}"),        QStringLiteral("{МестоРаботы_Вид}"),
            QStringLiteral("{СлужбаЗанятости_Учет}"), QStringLiteral("{ПоУходу1_РодствСвязь}"),
            QStringLiteral("{ПоУходу2_РодствСвязь}")};
        // Three periods times two doctors times two fields add twelve names, such as
        // "{Освобождение2_ФИОВрача1}". With the nine above and the five below, the list has 26
        // names.
        for (int period = 1; period <= 3; ++period)
            for (int doctor = 1; doctor <= 2; ++doctor) {
                l.append(QStringLiteral("{Освобождение%1_ДолжВрача%2}").arg(period).arg(doctor));
                l.append(QStringLiteral("{Освобождение%1_ФИОВрача%2}").arg(period).arg(doctor));
            }
        l << QStringLiteral("{Иное_Код}") << QStringLiteral("{ЛН_ФИОВрача}")
          << QStringLiteral("{Беременность_Учет}") << QStringLiteral("{НарушениеРежима_Код}")
          << QStringLiteral("{МСЭ_Инвалидность}");
        return l;
    }();
    return list;
}

const PlaceholderDef* findPlaceholder(const QString& placeholder) {
    for (const PlaceholderDef& d : placeholders())
        if (d.placeholder == placeholder) return &d;
    return nullptr;
}

bool isDatePlaceholder(const QString& placeholder) {
    // Trimmed here, while findPlaceholder itself compares exactly.
    const PlaceholderDef* def = findPlaceholder(placeholder.trimmed());
    // An organisation requisite is never a date, and neither is an unknown placeholder.
    if (!def || def->organisation) return false;
    const FieldDef* field = FieldCatalogue::find(def->fieldName);
    return field && field->kind == FieldKind::Date;
}

QString placeholderValue(const PlaceholderDef& def, const Certificate& certificate) {
    return def.organisation ? certificate.organisation(def.placeholder)
                            : certificate.text(def.fieldName);
}
