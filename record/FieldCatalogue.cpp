/*
 * Defines the certificate's field catalogue: the item lists of its drop-downs, one FieldDef per
 * window field, the tabs, the query placeholders and the organisation's requisites. Small builders
 * fill a FieldDef per kind, and buildFields calls them tab by tab, with loops producing the
 * numbered families of fields. fields() keeps the result in a function-local static built on first
 * use. find() indexes that list by lower-cased name and returns pointers into it, which stay valid
 * because the static list is never changed; findByPlaceholder scans it instead. Every CodeLists
 * getter builds its list once and returns a reference, except historyYears.
 */
#include "FieldCatalogue.h"

#include <QDate>
#include <QHash>

namespace CodeLists {

// Every list puts an empty string at index 0, so a stored item 0 means no choice and each text's
// position is its stored index; here item 2 is the value sexOfPatronymic returns for a patronymic
// ending in "НА".
const QStringList& sex() {
    static const QStringList l{QString(), QStringLiteral("Мужской"), QStringLiteral("Женский")};
    return l;
}

// Item 3 is the one loadedCertificate checks before it keeps edIsContinuationOfList; items 1 and 2
// clear that number on load.
const QStringList& listType() {
    static const QStringList l{QString(), QStringLiteral("Первичный"), QStringLiteral("Дубликат"),
                               QStringLiteral("Продолжение листка №")};
    return l;
}

// The same list serves cbxDisabilityCode1 and cbxDisabilityCode3, so an item index means the same
// text in both fields.
const QStringList& disabilityCause() {
    static const QStringList l{
        QString(),
        QStringLiteral("01. Заболевание"),
        QStringLiteral("02. Травма"),
        QStringLiteral("03. Карантин"),
        QStringLiteral("04. Несчастный случай на производстве или его последствия"),
        QStringLiteral("05. Отпуск по беременности и родам"),
        QStringLiteral("06. Протезирование в стационаре"),
        QStringLiteral("07. Профессиональное заболевание или его обострение"),
        QStringLiteral("08. Долечивание в санатории"),
        QStringLiteral("09. Уход за больным членом семьи"),
        QStringLiteral("10. Иное состояние (отравление, проведение манипуляций и др.)"),
        QStringLiteral("11. Заболевание, указанное в п.1 Перечня социально значимых заболеваний"),
        QStringLiteral("12. В случае заболевания ребенка, включенного в перечень ст.6 ФЗ от "
                       "29.12.2006 №255-ФЗ"),
        QStringLiteral("13. Ребенок-инвалид"),
        QStringLiteral("14. Поствакцинальное осложнение или злокачественное новообразование у "
                       "ребенка"),
        QStringLiteral("15. ВИЧ-инфицированный ребенок"),
    };
    return l;
}

// The texts start at code 017, so an item's index is not its code: index 1 holds the 017 text and
// index 5 the 021 text.
const QStringList& additionalCode() {
    static const QStringList l{
        QString(),
        QStringLiteral("017. При лечении в специализированном санатории"),
        QStringLiteral("018. При санаторно-курортном лечении в связи с несчастным случаем на "
                       "производстве в период ВН (до направления на МСЭ)"),
        QStringLiteral("019. При лечении в клинике НИИ курортологии, физиотерапии и реабилитации"),
        QStringLiteral("020. При дополнительном отпуске по беременности и родам"),
        QStringLiteral("021. При заболевании и травме вследствие алкогольного и др. опьянения"),
    };
    return l;
}

// Shared by cbxPatientWorkplace on the disability tab and cbxEmployerType on the employer tab.
const QStringList& workplaceKind() {
    static const QStringList l{QString(), QStringLiteral("Основное"),
                               QStringLiteral("По совместительству")};
    return l;
}

// Its third item carries a trailing space, so in any text comparison it differs from yesNo()'s
// item 2; cbxIsRegistered uses this list and cbxPregnancyAccount the plain one.
const QStringList& yesNoWithSpace() {
    static const QStringList l{QString(), QStringLiteral("Да"), QStringLiteral("Нет ")};
    return l;
}

const QStringList& yesNo() {
    static const QStringList l{QString(), QStringLiteral("Да"), QStringLiteral("Нет")};
    return l;
}

// Used by both cbxCarePatient_1_Code and cbxCarePatient_2_Code, so the two care persons share item
// indices.
const QStringList& relationship() {
    static const QStringList l{
        QString(),
        QStringLiteral("38. Мать"),
        QStringLiteral("39. Отец"),
        QStringLiteral("40. Опекун"),
        QStringLiteral("41. Попечитель"),
        QStringLiteral("42. Иной родственник, фактически осуществляющий уход за больным членом "
                       "семьи"),
    };
    return l;
}

const QStringList& otherOutcome() {
    static const QStringList l{
        QString(),
        QStringLiteral("31. Продолжает болеть"),
        QStringLiteral("32. Установлена инвалидность"),
        QStringLiteral("33. Изменена группа инвалидности"),
        QStringLiteral("34. Умер"),
        QStringLiteral("35. Отказ от проведения медико-социальной экспертизы"),
        QStringLiteral("36. Явился трудоспособным"),
        QStringLiteral("37. Долечивание"),
    };
    return l;
}

// Items 1 to 3 all begin with code 23 and differ only in their text, so only the index, not the
// leading code, tells them apart.
const QStringList& regimenViolation() {
    static const QStringList l{
        QString(),
        QStringLiteral("23. Несоблюдение предписанного режима"),
        QStringLiteral("23. Самовольный уход из стационара"),
        QStringLiteral("23. Выезд на лечение в другой административный район без разрешения "
                       "лечащего врача"),
        QStringLiteral("24. Несвоевременная явка на прием к врачу"),
        QStringLiteral("25. Выход на работу без выписки"),
        QStringLiteral("26. Отказ от направления в учреждение МСЭ"),
        QStringLiteral("27. Несвоевременная явка в учреждение МСЭ"),
        QStringLiteral("28. Другие нарушения"),
    };
    return l;
}

// Mixes plain answers with groups: items 1 and 2 are the answers, items 3 to 5 the three groups;
// cbxIsInvalid uses it.
const QStringList& disabilityGroup() {
    static const QStringList l{QString(),
                               QStringLiteral("Да"),
                               QStringLiteral("Нет"),
                               QStringLiteral("1-я группа"),
                               QStringLiteral("2-я группа"),
                               QStringLiteral("3-я группа")};
    return l;
}

// Shared by cbxCondition1, cbxCondition2 and cbxCondition3, which each store their own index into
// it.
const QStringList& calculationCondition() {
    static const QStringList l{
        QString(),
        QStringLiteral("43. Лицо, относящееся к категории лиц, подвергшихся воздействию радиации"),
        QStringLiteral("44. Лицо, приступившее к работе в условиях Крайнего Севера и др."),
        QStringLiteral("45. Лицо. имеющее инвалидность"),
        QStringLiteral("46. Трудовой договор менее 6 месяцев"),
        QStringLiteral("47. Заболевание (травма) наступили в течение 30 календарных дней со дня "
                       "прекращения работы"),
        QStringLiteral("48. Уважительная причина нарушения режима"),
        QStringLiteral("49. Продолжительность заболевания превышает 4 месяца подряд"),
        QStringLiteral("50. Продолжительность заболевания превышает 5 месяцев в календарном году"),
        QStringLiteral("51. Неполное рабочее время"),
    };
    return l;
}

namespace {
// An empty item, then the numbers 1 to last as text, so item i reads as i: numbered(12) has 13
// items, "" then "1" to "12".
QStringList numbered(int last) {
    QStringList l{QString()};
    for (int i = 1; i <= last; ++i) l.append(QString::number(i));
    return l;
}
}  // namespace

// Built once from numbered(99) and used as the items of both care persons' year lists.
const QStringList& careYears() {
    static const QStringList l = numbered(99);
    return l;
}

// Built once from numbered(12) and used as the items of both care persons' month lists.
const QStringList& careMonths() {
    static const QStringList l = numbered(12);
    return l;
}

// Returns a fresh list on each call, the current year then the one before, with no empty item at
// index 0. buildFields calls it only while fields() is first built, so cbxHistoryYear keeps the
// years of that moment.
QStringList historyYears() {
    const int year = QDate::currentDate().year();
    return {QString::number(year), QString::number(year - 1)};
}

}  // namespace CodeLists

namespace {

// Sets both upperCase and discardAt; the members not named here keep their FieldDef defaults.
FieldDef text(const char* name, FieldTab tab, const QString& label, int maxLength,
              const QString& placeholder) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::Text;
    f.upperCase = true;
    f.discardAt = true;
    f.maxLength = maxLength;
    f.placeholder = placeholder;
    return f;
}

// Like text() but leaves discardAt at its default, so only upperCase is switched on.
FieldDef digits(const char* name, FieldTab tab, const QString& label, int maxLength,
                const QString& placeholder) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::Digits;
    f.upperCase = true;
    f.maxLength = maxLength;
    f.placeholder = placeholder;
    return f;
}

// A date field gets only its kind, tab, label and placeholder; case and length settings stay at
// their defaults.
FieldDef date(const char* name, FieldTab tab, const QString& label, const QString& placeholder) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::Date;
    f.placeholder = placeholder;
    return f;
}

// The field holds its items list by value; loadedCertificate stores only the item index for this
// kind.
FieldDef code(const char* name, FieldTab tab, const QString& label, const QStringList& items,
              const QString& placeholder) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::CodeList;
    f.items = items;
    f.placeholder = placeholder;
    return f;
}

// Editable list; "upper" lists turn letters into capitals and discard a typed "@".
FieldDef editable(const char* name, FieldTab tab, const QString& label, bool upper,
                  const QStringList& items, const QString& placeholder) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::EditableList;
    f.upperCase = upper;
    f.discardAt = upper;
    f.items = items;
    f.placeholder = placeholder;
    return f;
}

// Only the limits differ by style: Years caps at 99 and Months at 11, each keeping the default
// minimum, while Money gets symmetric limits of ±999999999999.99 and None keeps both defaults.
// loadedCertificate clamps loaded numbers to these limits.
FieldDef number(const char* name, FieldTab tab, const QString& label, NumberStyle style) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.tab = tab;
    f.label = label;
    f.kind = FieldKind::Number;
    f.numberStyle = style;
    switch (style) {
        case NumberStyle::Years:
            f.maxValue = 99;
            break;
        case NumberStyle::Months:
            f.maxValue = 11;
            break;
        case NumberStyle::Money:
            f.minValue = -999999999999.99;
            f.maxValue = 999999999999.99;
            break;
        case NumberStyle::None:
            break;
    }
    return f;
}

// Builds the fields tab by tab; a field's position in this list is the index find() stores for it
// and the order fields() returns.
QList<FieldDef> buildFields() {
    using T = FieldTab;
    QList<FieldDef> f;
    const T P = T::Patient, D = T::Disability, W = T::WorkFree, R = T::Regimen, E = T::Expert,
            M = T::Employer;

    // Пациент
    f << text("edPatientName", P, QStringLiteral("Имя:"), 0, QStringLiteral("{Пациент_Имя}"));
    f << text("edPatientSecondName", P, QStringLiteral("Отчество:"), 0,
              QStringLiteral("{Пациент_Отчество}"));
    f << text("edPatientSurName", P, QStringLiteral("Фамилия:"), 0,
              QStringLiteral("{Пациент_Фамилия}"));
    f << date("dtPatientBirthDay", P, QStringLiteral("Дата рождения:"),
              QStringLiteral("{Пациент_ДатаРождения}"));
    f << code("cbxSex", P, QStringLiteral("Пол:"), CodeLists::sex(),
              QStringLiteral("{Пациент_Пол}"));
    f << date("dtGivingDate", P, QStringLiteral("Дата выдачи ЛН:"),
              QStringLiteral("{ЛН_ДатаВыдачи}"));
    f << code("cbxListType", P, QStringLiteral("Вид ЛН:"), CodeLists::listType(),
              QStringLiteral("{ЛН_Вид}"));
    // It has no label of its own; loadedCertificate clears it unless cbxListType is item 3.
    f << digits("edIsContinuationOfList", P, QString(), 12,
                QStringLiteral("{ЛН_НомерПредыдущего}"));
    FieldDef year =
        code("cbxHistoryYear", P, QStringLiteral("Год:"), CodeLists::historyYears(), QString());
    f << year;
    f << digits("edListNumber", P, QStringLiteral("Лист нетрудоспособности №"), 12,
                QStringLiteral("{ЛН_ЭтотНомер}"));
    // Upper-cased text; when its loaded text changes, loadedCertificate puts the card prefix in
    // front.
    f << text("edHistoryNumber", P, QStringLiteral("История болезни:"), 0,
              QStringLiteral("{История_Номер}"));

    // Нетрудоспособность
    f << code("cbxDisabilityCode1", D, QStringLiteral("Причина нетруд."),
              CodeLists::disabilityCause(), QStringLiteral("{Нетруд_Причина}"));
    f << code("cbxDisabilityCode2", D, QStringLiteral("Доп. код. нетруд."),
              CodeLists::additionalCode(), QStringLiteral("{Нетруд_ДопКод}"));
    f << code("cbxDisabilityCode3", D, QStringLiteral("Код изм. нетруд."),
              CodeLists::disabilityCause(), QStringLiteral("{Нетруд_КодИзм}"));
    f << code("cbxPatientWorkplace", D, QStringLiteral("Вид места работы:"),
              CodeLists::workplaceKind(), QStringLiteral("{МестоРаботы_Вид}"));
    f << digits("edListAdditionalNumber", D, QStringLiteral("№ основного ЛН"), 12,
                QStringLiteral("{ЛН_НомерПоОсновномуМесту}"));
    f << date("dtDate1", D, QStringLiteral("Дата 1"), QStringLiteral("{Дата1}"));
    f << date("dtDate2", D, QStringLiteral("Дата 2"), QStringLiteral("{Дата2}"));
    f << digits("edSanitDirection", D, QStringLiteral("№ путевки"), 7,
                QStringLiteral("{Путевка_Номер}"));
    f << digits("edSanitOGRN", D, QStringLiteral("ОГРН санатория:"), 15,
                QStringLiteral("{Путевка_ОГРНСанатория}"));
    // It uses yesNoWithSpace and is one of the fields named by startsOnFirstItem.
    f << code("cbxIsRegistered", D,
              QStringLiteral("Состоит на учете в государственных учреждениях службы занятости"),
              CodeLists::yesNoWithSpace(), QStringLiteral("{СлужбаЗанятости_Учет}"));
    // Makes four fields per person: person 2 gives cbxCarePatient_2_Years,
    // cbxCarePatient_2_Months, cbxCarePatient_2_Code and edCarePatient_2_Name, with placeholders
    // numbered the same way.
    for (int person = 1; person <= 2; ++person) {
        const QString n = QString::number(person);
        const QByteArray years = "cbxCarePatient_" + n.toLatin1() + "_Years";
        const QByteArray months = "cbxCarePatient_" + n.toLatin1() + "_Months";
        const QByteArray relation = "cbxCarePatient_" + n.toLatin1() + "_Code";
        const QByteArray name = "edCarePatient_" + n.toLatin1() + "_Name";
        // The age lists are editable and not upper-cased; on load, a value found among these items
        // takes that item's index and text, and any other value is kept as typed with index -1.
        f << editable(years.constData(), D, QStringLiteral("Возраст, лет:"), false,
                      CodeLists::careYears(), QStringLiteral("{ПоУходу%1_Лет}").arg(n));
        f << editable(months.constData(), D, QStringLiteral("Возраст, мес.:"), false,
                      CodeLists::careMonths(), QStringLiteral("{ПоУходу%1_Мес}").arg(n));
        f << code(relation.constData(), D, QStringLiteral("Родственная связь"),
                  CodeLists::relationship(), QStringLiteral("{ПоУходу%1_РодствСвязь}").arg(n));
        f << text(name.constData(), D,
                  QStringLiteral("ФИО члена семьи, за которым осуществляется уход"), 39,
                  QStringLiteral("{ПоУходу%1_ФИО}").arg(n));
    }
    // An upper-cased editable list that has no items in the catalogue.
    f << editable("cbxPatientWorkPlaceName", D, QStringLiteral("Место работы:"), true, {},
                  QStringLiteral("{МестоРаботы_Название}"));

    // Освобождение от работы
    for (int period = 1; period <= 3; ++period) {
        // Each period N adds dtWorkFree_N_StartDate and dtWorkFree_N_EndDate, the names
        // workFreeStartPeriod recognises and loadedCertificate writes end dates into, then two
        // doctors' position and name lists.
        const QString n = QString::number(period);
        const QByteArray p = "WorkFree_" + n.toLatin1();
        f << date(QByteArray("dt" + p + "_StartDate").constData(), W,
                  QStringLiteral("С какого числа:"),
                  QStringLiteral("{Освобождение%1_НачДата}").arg(n));
        f << date(QByteArray("dt" + p + "_EndDate").constData(), W,
                  QStringLiteral("По какое число:"),
                  QStringLiteral("{Освобождение%1_КонДата}").arg(n));
        for (int doctor = 1; doctor <= 2; ++doctor) {
            const QString d = QString::number(doctor);
            // Doctor d of period N gives cbxWorkFree_N_DoctorSpec_d and cbxWorkFree_N_Doctor_d.
            // Each QByteArray temporary lasts to the end of its statement, after the builder has
            // read it into f.name.
            f << editable(QByteArray("cbx" + p + "_DoctorSpec_" + d.toLatin1()).constData(), W,
                          QStringLiteral("Должность врача"), true, {},
                          QStringLiteral("{Освобождение%1_ДолжВрача%2}").arg(n, d));
            f << editable(QByteArray("cbx" + p + "_Doctor_" + d.toLatin1()).constData(), W,
                          QStringLiteral("ФИО врача"), true, {},
                          QStringLiteral("{Освобождение%1_ФИОВрача%2}").arg(n, d));
        }
    }
    f << date("dtWorkStartDate", W, QStringLiteral("Приступить к работе:"),
              QStringLiteral("{Приступить_Дата}"));
    f << date("dtOtherDate", W, QStringLiteral("Дата:"), QStringLiteral("{Иное_Дата}"));
    f << code("cbxOtherCode", W, QStringLiteral("Иное:"), CodeLists::otherOutcome(),
              QStringLiteral("{Иное_Код}"));
    // Unlike edIsContinuationOfList, this number is not touched by the list-type rule on load.
    f << digits("edListGiven", W,
                QStringLiteral("Выдан листок нетрудоспособности\n(продолжение) №"), 12,
                QStringLiteral("{ЛН_ВыданоПродолжениеНомер}"));
    f << editable("cbxDoctor_Name", W, QStringLiteral("ФИО врача, выдавшего ЛН"), true, {},
                  QStringLiteral("{ЛН_ФИОВрача}"));
    // The day-count lists cbxSickDays_1 to cbxSickDays_3 have no placeholder and no capitals;
    // sickDaysFromText reads them when the period's start date changes on load.
    for (int period = 1; period <= 3; ++period)
        f << editable(QByteArray("cbxSickDays_" + QByteArray::number(period)).constData(), W,
                      QStringLiteral("На:"), false, {}, QString());

    // Режим
    f << code("cbxPregnancyAccount", R,
              QStringLiteral("Поставлена на учет в ранние сроки беременности (до 12 недель)"),
              CodeLists::yesNo(), QStringLiteral("{Беременность_Учет}"));
    f << date("dtRegimenViolationDate", R, QStringLiteral("Дата:"),
              QStringLiteral("{НарушениеРежима_Дата}"));
    f << code("cbxRegimenViolationCode", R, QStringLiteral("Нарушение режима:"),
              CodeLists::regimenViolation(), QStringLiteral("{НарушениеРежима_Код}"));
    f << date("dtStationeryStartDate", R, QStringLiteral("Находился в стационаре с:"),
              QStringLiteral("{Стационар_НачДата}"));
    f << date("dtStationeryEndDate", R, QStringLiteral("по:"),
              QStringLiteral("{Стационар_КонДата}"));

    // МСЭ
    f << date("dtMedExpertDirectionDate", E, QStringLiteral("Дата направления в бюро МСЭ"),
              QStringLiteral("{МСЭ_ДатаНаправления}"));
    f << date("dtMedExpertRegDate", E, QStringLiteral("Дата регистрации документов в бюро МСЭ"),
              QStringLiteral("{МСЭ_ДатаРегистрации}"));
    f << date("dtMedExpertExamDate", E, QStringLiteral("Освидетельствован в бюро МСЭ"),
              QStringLiteral("{МСЭ_ДатаОбследования}"));
    f << code("cbxIsInvalid", E, QStringLiteral("Установлена / изменена \nгруппа инвалидности"),
              CodeLists::disabilityGroup(), QStringLiteral("{МСЭ_Инвалидность}"));

    // Работодатель
    f << editable("cbxEmployer", M, QStringLiteral("Место работы:"), true, {}, QString());
    // Most employer fields pass an empty placeholder, and findByPlaceholder answers nullptr for an
    // empty one, so those fields are never found by placeholder.
    f << code("cbxEmployerType", M, QStringLiteral("Вид места работы:"), CodeLists::workplaceKind(),
              QString());
    f << digits("edEmployerRegNum1", M, QStringLiteral("Регистрац. номер:"), 10, QString());
    f << digits("edEmployerRegNum2", M, QStringLiteral("/"), 10, QString());
    f << digits("edEmployerSubCode", M, QStringLiteral("Код подчиненности:"), 5, QString());
    f << digits("edINN", M, QStringLiteral("ИНН нетрудоспособного\n(при наличии):"), 12, QString());
    f << digits("edSNILS", M, QStringLiteral("СНИЛС:"), 11, QString());
    f << date("dtFormA1ActDate", M, QStringLiteral("Акт формы №1 от:"), QString());
    // Three condition lists, cbxCondition1 to cbxCondition3, labelled with their number and
    // sharing one item list.
    for (int i = 1; i <= 3; ++i)
        f << code(QByteArray("cbxCondition" + QByteArray::number(i)).constData(), M,
                  QStringLiteral("Условия исчисления %1").arg(i), CodeLists::calculationCondition(),
                  QString());
    f << date("dtEmpWorkStartDate", M, QStringLiteral("Дата начала работы:"), QString());
    // A Years field, so a loaded value is truncated and capped at 99; its months part,
    // edInsuredPeriodMonths, follows later with no label.
    f << number("edInsuredPeriodYears", M, QStringLiteral("Страховой\nстаж:"), NumberStyle::Years);
    f << date("dtPaymentStartDate", M, QStringLiteral("Причитается пособие с:"), QString());
    f << date("dtPaymentEndDate", M, QStringLiteral("по:"), QString());
    f << number("edMeanEarnings", M, QStringLiteral("Средний заработок для\nисчисления пособия:"),
                NumberStyle::Money);
    f << number("edMeanDailyEarnings", M, QStringLiteral("Средний дневной\nзаработок:"),
                NumberStyle::Money);
    f << number("edEmployerPayment", M,
                QStringLiteral("Сумма пособия за счет\nсредств работодателя:"), NumberStyle::Money);
    f << number("edFSSPayment", M, QStringLiteral("за счет средств Фонда \nсоц. страхования РФ:"),
                NumberStyle::Money);
    f << number("edTotalPayment", M, QStringLiteral("ИТОГО\nначислено:"), NumberStyle::Money);
    f << editable("cbxDirector", M, QStringLiteral("Фамилия и инициалы \nруководителя:"), true, {},
                  QString());
    f << editable("cbxAccountantGeneral", M, QStringLiteral("Фамилия и инициалы \nгл. бухгалтера:"),
                  true, {}, QString());
    // A Months field with an empty label, capped at 11 on load; the uninsured period repeats the
    // same years-then-months pair.
    f << number("edInsuredPeriodMonths", M, QString(), NumberStyle::Months);
    f << number("edUninsuredPeriodYears", M, QStringLiteral("в т.ч. нестрахо-\nвые периоды:"),
                NumberStyle::Years);
    f << number("edUninsuredPeriodMonths", M, QString(), NumberStyle::Months);
    return f;
}

}  // namespace

namespace FieldCatalogue {

// Built on the first call and kept as a static, so the references and pointers that find and
// findByPlaceholder return into it stay valid.
const QList<FieldDef>& fields() {
    static const QList<FieldDef> all = buildFields();
    return all;
}

const FieldDef* find(const QString& name) {
    // The index maps each lower-cased name to its position and is built on the first find, which
    // also builds fields(); for two names equal but for case, the later position would win.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QList<FieldDef>& all = fields();
        for (int i = 0; i < all.size(); ++i) h.insert(all.at(i).name.toLower(), i);
        return h;
    }();
    // Lookup ignores letter case: "CBXSEX" and "cbxSex" both find the cbxSex entry, and an unknown
    // name gives nullptr.
    const auto it = index.constFind(name.toLower());
    return it == index.constEnd() ? nullptr : &fields().at(*it);
}

const FieldDef* findByPlaceholder(const QString& placeholder) {
    // Many fields share the empty placeholder, so an empty query returns nullptr rather than one
    // of them; otherwise the first field in catalogue order with that exact placeholder wins.
    if (placeholder.isEmpty()) return nullptr;
    for (const FieldDef& f : fields())
        if (f.placeholder == placeholder) return &f;
    return nullptr;
}

// The entries follow the order in which buildFields uses the FieldTab values, with the patient tab
// first and the employer tab last.
const QList<TabDef>& tabs() {
    static const QList<TabDef> t{
        {QStringLiteral("tabPatient"), QStringLiteral("Пациент")},
        {QStringLiteral("tabDisability"), QStringLiteral("Нетрудоспособность")},
        {QStringLiteral("tabWorkFree"), QStringLiteral("Освобождение от работы")},
        {QStringLiteral("tabRegimen"), QStringLiteral("Режим")},
        {QStringLiteral("tabExpert"), QStringLiteral("МСЭ")},
        {QStringLiteral("tabEmployer"), QStringLiteral("Работодатель")},
    };
    return t;
}

// Indexes tabs() by the enum's integer value, so FieldTab's values must run from 0 in the same
// order as that list; a value past its end is out of range for at().
const TabDef& tab(FieldTab t) {
    return tabs().at(int(t));
}

const QStringList& queryPlaceholders() {
    // The organisation's requisites, then the fields, in the order queries substitute them.
    static const char* const names[] = {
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
    // Decodes each UTF-8 literal once into a QStringList and keeps the order above.
    static const QStringList list = [] {
        QStringList l;
        for (const char* n : names) l << QString::fromUtf8(n);
        return l;
    }();
    return list;
}

// Matches the field name exactly, letter case included, against six combo-box names; any other
// field answers false.
bool startsOnFirstItem(const FieldDef& def) {
    static const QStringList names{
        QStringLiteral("cbxHistoryYear"),     QStringLiteral("cbxSex"),
        QStringLiteral("cbxListType"),        QStringLiteral("cbxPatientWorkplace"),
        QStringLiteral("cbxDisabilityCode1"), QStringLiteral("cbxIsRegistered")};
    return names.contains(def.name);
}

// Its placeholders are the first three of queryPlaceholders, in the same order, each paired with
// two names and a number.
const QList<OrganisationField>& organisationFields() {
    static const QList<OrganisationField> o{
        {QStringLiteral("{ЛПУ_Название}"), QStringLiteral("MedOrgName"),
         QStringLiteral("edMedOrgName"), 38},
        {QStringLiteral("{ЛПУ_Адрес}"), QStringLiteral("MedOrgAddress"),
         QStringLiteral("edMedOrgAddress"), 38},
        {QStringLiteral("{ЛПУ_ОГРН}"), QStringLiteral("LpuOGRN"), QStringLiteral("edLpuOGRN"), 15},
    };
    return o;
}

}  // namespace FieldCatalogue
