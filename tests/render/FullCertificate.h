/*
 * Supplies one fully filled certificate and the printed blank expected from it. Values go from
 * medicalValues and employerValues through set into certificate(), and then through
 * FillMedicalPart and FillEmployerPart in blank(). The row builders spell out by hand what that
 * blank should hold, field by field, at fixed widths. Between the values and the rows, dates take
 * '@' between their parts, code list texts keep only their leading code, and dots and hyphens in
 * names become spaces. Each row builder also gives the empty blank when called with filled set to
 * false.
 */
#pragma once

// One certificate with every field of both parts filled, complete and consistent, as the tests
// of the layouts, the check and the print button use it; and the rows of the blank it gives.

#include <QList>
#include <QString>

#include "Certificate.h"
#include "FieldCatalogue.h"
#include "Layouts.h"

namespace full {

// Pads with spaces to exactly width characters and cuts longer text, because truncate is true:
// pad("5", 2) gives "5 ", and a 14-character text with width 12 loses its last two characters.
inline QString pad(const QString& s, int width) {
    return s.leftJustified(width, QLatin1Char(' '), true);
}
inline QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

// One value of the certificate as the main window shows it: a text, a date in the short
// format, a number in C form, the whole text of a code list's item.
struct Value {
    // The catalogue name of the field, the key that set and FieldCatalogue::find look up.
    QString field;
    QString text;
};

// The item text of a code list of the catalogue.
inline QString item(const char* field, int index) {
    // Assumes the field is in the catalogue and the index lies within its items, so the text
    // always matches an item and set finds the same index again.
    return FieldCatalogue::find(QLatin1String(field))->items.at(index);
}

// The organisation's requisites of the certificate, by placeholder.
inline QList<Value> requisites() {
    // The name carries two spaces, while row "4" of medicalRows expects "ГБУЗ ГКБ №1" with one.
    return {{"{ЛПУ_Название}", "ГБУЗ  ГКБ №1"},
            {"{ЛПУ_Адрес}", "Г ПЕРМЬ УЛ ЛЕНИНА 1"},
            {"{ЛПУ_ОГРН}", "1025900000001"}};
}

// The medical part's values in the order a person fills the window.
inline QList<Value> medicalValues() {
    // Each field appears once, so the list order is the order set is called in; the hyphen in the
    // surname is expected back as a space in rows "7" and "35".
    QList<Value> v = {
        {"cbxListType", item("cbxListType", 3)},
        {"edIsContinuationOfList", "910000000001"},
        {"dtGivingDate", "07.12.2026"},
        {"edPatientSurName", "ИВАНОВА-ПЕТРОВА"},
        {"edPatientName", "МАРИЯ"},
        {"edPatientSecondName", "ИВАНОВНА"},
        {"dtPatientBirthDay", "15.03.1985"},
        {"cbxSex", item("cbxSex", 2)},
        {"edHistoryNumber", "А12345"},
        {"cbxDisabilityCode1", "08. Долечивание в санатории"},
        {"cbxDisabilityCode2", "017. При лечении в специализированном санатории"},
        {"cbxDisabilityCode3", "01. Заболевание"},
        {"cbxPatientWorkPlaceName", "ООО РОМАШКА"},
        {"cbxPatientWorkplace", item("cbxPatientWorkplace", 2)},
        {"edListAdditionalNumber", "123456789012"},
        {"cbxIsRegistered", item("cbxIsRegistered", 1)},
        {"dtDate1", "01.12.2026"},
        {"dtDate2", "20.12.2026"},
        {"edSanitDirection", "1234567"},
        {"edSanitOGRN", "1027700000002"},
        {"cbxCarePatient_1_Years", "5"},
        {"cbxCarePatient_1_Months", "3"},
        {"cbxCarePatient_1_Code", "38. Мать"},
        {"edCarePatient_1_Name", "ИВАНОВ ПЕТР"},
        {"cbxCarePatient_2_Years", "12"},
        {"cbxCarePatient_2_Months", "11"},
        {"cbxCarePatient_2_Code", "39. Отец"},
        {"edCarePatient_2_Name", "ИВАНОВА ОЛЬГА"},
        {"cbxPregnancyAccount", item("cbxPregnancyAccount", 1)},
        {"cbxRegimenViolationCode", "24. Несвоевременная явка на прием к врачу"},
        {"dtRegimenViolationDate", "05.12.2026"},
        {"dtStationeryStartDate", "01.11.2026"},
        {"dtStationeryEndDate", "15.11.2026"},
        {"dtMedExpertDirectionDate", "16.11.2026"},
        {"dtMedExpertRegDate", "17.11.2026"},
        {"dtMedExpertExamDate", "18.11.2026"},
        {"cbxIsInvalid", item("cbxIsInvalid", 4)},  // "2-я группа"
    };
    // Dates of the three work-free periods; index r fills period r + 1, and the rows use the same
    // dates with '@' separators.
    const char* from[3] = {"16.11.2026", "01.12.2026", "11.12.2026"};
    const char* to[3] = {"30.11.2026", "10.12.2026", "20.12.2026"};
    for (int r = 0; r < 3; ++r) {
        // For r = 0 the prefix is "WorkFree_1_", giving field names such as
        // "dtWorkFree_1_StartDate" and "cbxWorkFree_1_Doctor_2".
        const QString p = QStringLiteral("WorkFree_%1_").arg(r + 1);
        v << Value{"dt" + p + "StartDate", QLatin1String(from[r])}
          << Value{"dt" + p + "EndDate", QLatin1String(to[r])}
          << Value{"cbx" + p + "DoctorSpec_1", QStringLiteral("ТЕРАПЕВТ%1").arg(r + 1)}
          << Value{"cbx" + p + "Doctor_1", "СИДОРОВ А.А."}
          << Value{"cbx" + p + "DoctorSpec_2", "ЗАВ ОТД"}
          << Value{"cbx" + p + "Doctor_2", QStringLiteral("КОЗЛОВ Б.Б.%1").arg(r + 1)};
    }
    // Trailing fields after the periods; "31. Продолжает болеть" is expected as just "31" in row
    // "30".
    v << Value{"dtWorkStartDate", "21.12.2026"} << Value{"cbxOtherCode", "31. Продолжает болеть"}
      << Value{"dtOtherDate", "21.12.2026"} << Value{"edListGiven", "987654321098"}
      << Value{"cbxDoctor_Name", "СИДОРОВ А.А."};
    return v;
}

// The employer part's values in the window's order, each field once. Amounts are C-form numbers
// that set parses as doubles, and the rows expect them split into whole and two-digit fraction
// cells.
inline QList<Value> employerValues() {
    return {
        {"cbxEmployer", "ООО РОМАШКА"},
        {"cbxEmployerType", item("cbxEmployerType", 1)},
        {"edEmployerRegNum1", "1234567890"},
        {"edEmployerRegNum2", "0987654321"},
        {"edEmployerSubCode", "12345"},
        {"edINN", "123456789012"},
        {"edSNILS", "12345678901"},
        {"dtFormA1ActDate", "01.10.2026"},
        {"cbxCondition1",
         "43. Лицо, относящееся к категории лиц, подвергшихся воздействию радиации"},
        {"cbxCondition2", "45. Лицо. имеющее инвалидность"},
        {"cbxCondition3", "46. Трудовой договор менее 6 месяцев"},
        {"dtEmpWorkStartDate", "01.01.2010"},
        {"edInsuredPeriodYears", "7"},
        {"edInsuredPeriodMonths", "5"},
        {"edUninsuredPeriodYears", "0"},
        {"edUninsuredPeriodMonths", "11"},
        {"dtPaymentStartDate", "16.11.2026"},
        {"dtPaymentEndDate", "20.12.2026"},
        {"edMeanEarnings", "1000000"},
        {"edMeanDailyEarnings", "1234.56"},
        {"edEmployerPayment", "3703.68"},
        {"edFSSPayment", "45678.9"},
        {"edTotalPayment", "0"},
        {"cbxDirector", "ПЕТРОВ П.П."},
        {"cbxAccountantGeneral", "СМИРНОВА С.С."},
    };
}

// Sets one field as a window shows it: a code list's item by its whole text (empty: none).
inline void set(Certificate& c, const QString& field, const QString& text) {
    // Assumes the field is in the catalogue; the catalogue's kind decides which setter receives
    // the value.
    const FieldDef* def = FieldCatalogue::find(field);
    switch (def->kind) {
        case FieldKind::CodeList:
            // Stores only the item's index; indexOf gives -1 when no item matches the text.
            c.setItem(field, int(def->items.indexOf(text)));
            break;
        case FieldKind::EditableList:
            // Passes the text along with the index, so a text that is not one of the items still
            // reaches the certificate with index -1.
            c.setItem(field, int(def->items.indexOf(text)), text);
            break;
        case FieldKind::Number:
            c.setNumber(field, text.toDouble());
            break;
        default:
            // Texts, dates and every other kind go in unchanged, with dates still in the short
            // "dd.MM.yyyy" form.
            c.setText(field, text);
    }
}

// The certificate with every field of both parts filled and the organisation's requisites.
inline Certificate certificate() {
    Certificate c;
    // The concatenation sets all medical fields before any employer field.
    for (const Value& v : medicalValues() + employerValues()) set(c, v.field, v.text);
    // Requisites go through setOrganisation, keyed by placeholder rather than by catalogue field.
    for (const Value& v : requisites()) c.setOrganisation(v.field, v.text);
    return c;
}

// The print settings as the store holds them now.
inline TPrintSettings storedPrintSettings() {
    ProgramSettings settings;
    // Reads whatever the store holds at the moment of the call, so blank() with default arguments
    // follows the stored settings.
    loadStoredSettings(settings);
    return settings.PrintSettings;
}

// The blank filled from it, both parts, with those settings (forbidden characters, marks).
inline TBlankFields blank(const Certificate& c = certificate(),
                          const TPrintSettings& settings = storedPrintSettings()) {
    // Both default arguments are evaluated anew on every call, rebuilding the certificate and
    // reloading the settings each time.
    TBlankFields fields;
    FillMedicalPart(fields, c, settings);
    FillEmployerPart(fields, c, settings);
    return fields;
}

// One printed line: a name, the vertical then horizontal position, and its text at fixed character
// widths.
struct Row {
    QString name;
    double y;
    double x;
    QString text;
};

// The rows of the blank for this certificate, in drawing order, written out by hand from the
// layout of the paper blank.
inline QList<Row> medicalRows(bool filled = true) {
    // With filled false, f keeps only the width in spaces and d keeps the empty date template, so
    // the blank has the same layout with no data.
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    auto d = [filled](const QString& s) { return filled ? s : QStringLiteral("  @  @    "); };
    QList<Row> r;
    // Code list texts are cut to their codes ("08", "017"), checked items show "v", and the row
    // strings use the same widths as the filled ones.
    r << Row{"1", 11.3, 68, sp(1)} << Row{"2", 16.3, 68, sp(1)}
      << Row{"3", 14.4, 104, f("910000000001", 12)} << Row{"4", 21.6, 56, f("ГБУЗ ГКБ №1", 38)}
      << Row{"5", 28.6, 56, f("Г ПЕРМЬ УЛ ЛЕНИНА 1", 38)}
      << Row{"6", 35.6, 72, d("07@12@2026") + sp(1) + f("1025900000001", 15)}
      << Row{"7", 43.1, 56, f("ИВАНОВА ПЕТРОВА", 28)} << Row{"8", 49.1, 56, f("МАРИЯ", 28)}
      << Row{"9", 55.1, 56, f("ИВАНОВНА", 28)}
      << Row{"10", 63.1, 12,
             d("15@03@1985") + sp(3) + sp(1) + sp(1) + f("v", 1) + sp(15) + f("08", 2) + sp(1) +
                 f("017", 3) + sp(1) + f("01", 2)}
      << Row{"11", 70.1, 12, f("ООО РОМАШКА", 29)}
      << Row{"12", 77.1, 24,
             sp(1) + sp(7) + f("v", 1) + sp(5) + f("123456789012", 12) + sp(7) + f("v", 1)}
      << Row{"13", 84.3, 16,
             d("01@12@2026") + sp(2) + d("20@12@2026") + sp(2) + f("1234567", 7) + sp(4) +
                 f("1027700000002", 15)}
      << Row{"14", 91.3, 16,
             f("5", 2) + sp(1) + f("3", 2) + sp(1) + f("38", 2) + sp(1) + f("ИВАНОВ ПЕТР", 39)}
      << Row{"15", 96.3, 16,
             f("12", 2) + sp(1) + f("11", 2) + sp(1) + f("39", 2) + sp(1) + f("ИВАНОВА ОЛЬГА", 39)}
      << Row{"16", 103.6, 95.5, f("v", 1) + sp(3) + sp(1)}
      << Row{"17", 109.6, 52, f("24", 2) + sp(3) + d("05@12@2026")}
      << Row{"18", 115.7, 52, d("01@11@2026") + sp(3) + d("15@11@2026")}
      << Row{"19", 121.6, 52, d("16@11@2026")} << Row{"20", 127.6, 52, d("17@11@2026")}
      << Row{"21", 133.6, 52, d("18@11@2026")} << Row{"22", 126.6, 148, f("2", 1)};
    // Period dates in row form; y holds the first row of each period, and the doctor row sits 5
    // below it.
    const char* from[3] = {"16@11@2026", "01@12@2026", "11@12@2026"};
    const char* to[3] = {"30@11@2026", "10@12@2026", "20@12@2026"};
    const double y[3] = {146.1, 156.1, 166.1};
    for (int i = 0; i < 3; ++i) {
        // For i = 0 this gives rows "23" at 146.1 and "24" at 151.1; names and specialities have
        // their dots turned to spaces, "КОЗЛОВ Б.Б.1" becoming "КОЗЛОВ Б Б 1".
        r << Row{QString::number(23 + 2 * i), y[i], 10,
                 d(QLatin1String(from[i])) + d(QLatin1String(to[i])) +
                     f(QStringLiteral("ТЕРАПЕВТ%1").arg(i + 1), 9) + f("СИДОРОВ А А", 14)}
          << Row{QString::number(24 + 2 * i), y[i] + 5, 10,
                 sp(18) + f("ЗАВ ОТД", 9) + f(QStringLiteral("КОЗЛОВ Б Б %1").arg(i + 1), 14)};
    }
    // Rows "29" and "30" share y 177.1 and differ only in x.
    r << Row{"29", 177.1, 52, d("21@12@2026")}
      << Row{"30", 177.1, 110, f("31", 2) + sp(1) + d("21@12@2026")}
      << Row{"31", 184.1, 52, f("987654321098", 12)};
    return r;
}

// The employer part's rows, built with the same f and d rules as medicalRows.
inline QList<Row> employerRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    auto d = [filled](const QString& s) { return filled ? s : QStringLiteral("  @  @    "); };
    QList<Row> r;
    // Amounts fill their width with the whole part at the left and two fraction digits at the
    // right: 1234.56 in 9 cells is "1234   56", 45678.9 is "45678  90", and 0 is "0      00". The
    // SNILS number "12345678901" shows as "123@456@789@01".
    r << Row{"E1", 191.6, 12, f("ООО РОМАШКА", 29)}
      << Row{"E2", 191.4, 144, f("v", 1) + sp(6) + sp(1)}
      << Row{"E3", 198.6, 36,
             f("1234567890", 10) + sp(1) + f("0987654321", 10) + sp(6) + "@" + f("12345", 5)}
      << Row{"E4", 204.6, 36, f("123456789012", 12) + sp(5) + f("123@456@789@01", 14)}
      << Row{"E5", 210.6, 36,
             f("43", 2) + "@" + f("45", 2) + "@" + f("46", 2) + sp(11) + d("01@10@2026")}
      << Row{"E6", 216.6, 36,
             d("01@01@2010") + sp(6) + f("7", 2) + sp(1) + f("5", 2) + sp(7) + "@" + sp(2) + sp(1) +
                 f("11", 2)}
      << Row{"E7", 222.6, 56, d("16@11@2026") + sp(4) + d("20@12@2026")}
      << Row{"E8", 228.6, 60, f("1000000 00", 10) + sp(10) + f("1234   56", 9)}
      << Row{"E9", 234.6, 36,
             f("3703   68", 9) + sp(11) + f("45678  90", 9) + sp(4) + f("0      00", 9)}
      << Row{"E10", 240.6, 52, f("ПЕТРОВ П П", 19)} << Row{"E11", 246.6, 52, f("СМИРНОВА С С", 19)};
    return r;
}

// Rows "32" to "39" repeat the list number, the patient's names, the doctor, the history number,
// the workplace and the giving date lower on the page.
inline QList<Row> couponRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    auto d = [filled](const QString& s) { return filled ? s : QStringLiteral("  @  @    "); };
    QList<Row> r;
    r << Row{"32", 254.7, 68, sp(1)} << Row{"33", 259.7, 68, sp(1)}
      << Row{"34", 259.0, 104, f("910000000001", 12)}
      << Row{"35", 265.4, 16, f("ИВАНОВА ПЕТРОВА", 28)}
      << Row{"36", 271.4, 16, f("МАРИЯ", 28) + sp(4) + f("СИДОРОВ А А", 16)}
      << Row{"37", 277.4, 16, f("ИВАНОВНА", 28)} << Row{"38", 278.4, 168, f("А12345", 10)}
      << Row{"39", 284.4, 16, f("ООО РОМАШКА", 29) + sp(9) + d("07@12@2026")};
    return r;
}

// The bottom line's three rows share one height band near y 291, and only the last two carry data
// when filled.
inline QList<Row> lastLineRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    QList<Row> r;
    r << Row{"40", 291.2, 24, sp(1)} << Row{"41", 291.2, 56, f("v", 1)}
      << Row{"42", 291.4, 80, f("123456789012", 12)};
    return r;
}

}  // namespace full
