#include "Placeholders.h"

#include "CertificateForm.h"
#include "FieldCatalogue.h"

namespace {

// Substitution order.
const char* const kNames[] = {
    "{ЛПУ_Название}",
    "{ЛПУ_Адрес}",
    "{ЛПУ_ОГРН}",
    "{История_Номер}",
    "{Пациент_Фамилия}",
    "{Пациент_Имя}",
    "{Пациент_Отчество}",
    "{Пациент_ДатаРождения}",
    "{Пациент_Пол}",
    "{ЛН_ЭтотНомер}",
    "{ЛН_ДатаВыдачи}",
    "{ЛН_Вид}",
    "{ЛН_НомерПредыдущего}",
    "{ЛН_ВыданоПродолжениеНомер}",
    "{ЛН_ФИОВрача}",
    "{Нетруд_Причина}",
    "{Нетруд_ДопКод}",
    "{Нетруд_КодИзм}",
    "{МестоРаботы_Вид}",
    "{МестоРаботы_Название}",
    "{ЛН_НомерПоОсновномуМесту}",
    "{СлужбаЗанятости_Учет}",
    "{Дата1}",
    "{Дата2}",
    "{Путевка_Номер}",
    "{Путевка_ОГРНСанатория}",
    "{ПоУходу1_Лет}",
    "{ПоУходу1_Мес}",
    "{ПоУходу1_РодствСвязь}",
    "{ПоУходу1_ФИО}",
    "{ПоУходу2_Лет}",
    "{ПоУходу2_Мес}",
    "{ПоУходу2_РодствСвязь}",
    "{ПоУходу2_ФИО}",
    "{Освобождение1_НачДата}",
    "{Освобождение1_КонДата}",
    "{Освобождение1_ДолжВрача1}",
    "{Освобождение1_ФИОВрача1}",
    "{Освобождение1_ДолжВрача2}",
    "{Освобождение1_ФИОВрача2}",
    "{Освобождение2_НачДата}",
    "{Освобождение2_КонДата}",
    "{Освобождение2_ДолжВрача1}",
    "{Освобождение2_ФИОВрача1}",
    "{Освобождение2_ДолжВрача2}",
    "{Освобождение2_ФИОВрача2}",
    "{Освобождение3_НачДата}",
    "{Освобождение3_КонДата}",
    "{Освобождение3_ДолжВрача1}",
    "{Освобождение3_ФИОВрача1}",
    "{Освобождение3_ДолжВрача2}",
    "{Освобождение3_ФИОВрача2}",
    "{Приступить_Дата}",
    "{Иное_Код}",
    "{Иное_Дата}",
    "{Беременность_Учет}",
    "{НарушениеРежима_Код}",
    "{НарушениеРежима_Дата}",
    "{Стационар_НачДата}",
    "{Стационар_КонДата}",
    "{МСЭ_ДатаНаправления}",
    "{МСЭ_ДатаРегистрации}",
    "{МСЭ_ДатаОбследования}",
    "{МСЭ_Инвалидность}",
};

QList<PlaceholderDef> build() {
    QList<PlaceholderDef> list;
    for (const char* n : kNames) {
        PlaceholderDef d;
        d.placeholder = QString::fromUtf8(n);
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
    static const QList<PlaceholderDef> list = build();
    return list;
}

const QStringList& placeholderMenuOrder() {
    // Rows 1-13, then 21, then 14-20, then 22-64 of the substitution order.
    static const QStringList order = [] {
        const QList<PlaceholderDef>& all = placeholders();
        QStringList o;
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
    const PlaceholderDef* def = findPlaceholder(placeholder.trimmed());
    if (!def || def->organisation) return false;
    const FieldDef* field = FieldCatalogue::find(def->fieldName);
    return field && field->kind == FieldKind::Date;
}

QString placeholderValue(const PlaceholderDef& def) {
    CertificateForm* form = certificateForm();
    if (!form) return QString();
    return def.organisation ? form->organisationText(def.placeholder)
                            : form->fieldText(def.fieldName);
}
