#pragma once

// One certificate with every field of both parts filled, complete and consistent, as the tests
// of the layouts, the check and the print button use it; and the rows of the blank it gives.

#include <QList>
#include <QString>

#include "Layouts.h"

namespace full {

inline QString pad(const QString& s, int width) {
    return s.leftJustified(width, QLatin1Char(' '), true);
}
inline QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

inline MedicalValues medical() {
    MedicalValues v;
    v.listType = 3;
    v.continuationNumber = QStringLiteral("910000000001");
    v.orgName = QStringLiteral("ГБУЗ  ГКБ №1");
    v.orgAddress = QStringLiteral("Г ПЕРМЬ УЛ ЛЕНИНА 1");
    v.orgOgrn = QStringLiteral("1025900000001");
    v.issueDate = QStringLiteral("07.12.2026");
    v.surname = QStringLiteral("ИВАНОВА-ПЕТРОВА");
    v.firstName = QStringLiteral("МАРИЯ");
    v.patronymic = QStringLiteral("ИВАНОВНА");
    v.birthDate = QStringLiteral("15.03.1985");
    v.sex = 2;
    v.reasonCode = QStringLiteral("08. Долечивание в санатории");
    v.additionalCode = QStringLiteral("017. При лечении в специализированном санатории");
    v.changeCode = QStringLiteral("01. Заболевание");
    v.workplaceName = QStringLiteral("ООО РОМАШКА");
    v.workplaceKind = 2;
    v.mainCertificateNumber = QStringLiteral("123456789012");
    v.registered = 1;
    v.date1 = QStringLiteral("01.12.2026");
    v.date2 = QStringLiteral("20.12.2026");
    v.voucherNumber = QStringLiteral("1234567");
    v.sanatoriumOgrn = QStringLiteral("1027700000002");
    v.care1Years = QStringLiteral("5");
    v.care1Months = QStringLiteral("3");
    v.care1Relation = QStringLiteral("38. Мать");
    v.care1Name = QStringLiteral("ИВАНОВ ПЕТР");
    v.care2Years = QStringLiteral("12");
    v.care2Months = QStringLiteral("11");
    v.care2Relation = QStringLiteral("39. Отец");
    v.care2Name = QStringLiteral("ИВАНОВА ОЛЬГА");
    v.pregnancy = 1;
    v.regimenCode = QStringLiteral("24. Несвоевременная явка на прием к врачу");
    v.regimenDate = QStringLiteral("05.12.2026");
    v.hospitalFrom = QStringLiteral("01.11.2026");
    v.hospitalTo = QStringLiteral("15.11.2026");
    v.mseReferralDate = QStringLiteral("16.11.2026");
    v.mseDocumentsDate = QStringLiteral("17.11.2026");
    v.mseExamDate = QStringLiteral("18.11.2026");
    v.disabilityGroup = 4;  // "2-я группа"
    const char* from[3] = {"16.11.2026", "01.12.2026", "11.12.2026"};
    const char* to[3] = {"30.11.2026", "10.12.2026", "20.12.2026"};
    for (int r = 0; r < 3; ++r) {
        v.releaseFrom[r] = QLatin1String(from[r]);
        v.releaseTo[r] = QLatin1String(to[r]);
        v.releasePost1[r] = QStringLiteral("ТЕРАПЕВТ%1").arg(r + 1);
        v.releaseDoctor1[r] = QStringLiteral("СИДОРОВ А.А.");
        v.releasePost2[r] = QStringLiteral("ЗАВ ОТД");
        v.releaseDoctor2[r] = QStringLiteral("КОЗЛОВ Б.Б.%1").arg(r + 1);
    }
    v.returnToWorkDate = QStringLiteral("21.12.2026");
    v.otherCode = QStringLiteral("31. Продолжает болеть");
    v.otherDate = QStringLiteral("21.12.2026");
    v.nextCertificateNumber = QStringLiteral("987654321098");
    v.historyNumber = QStringLiteral("А12345");
    v.issuingDoctor = QStringLiteral("СИДОРОВ А.А.");
    return v;
}

inline EmployerValues employer() {
    EmployerValues v;
    v.employerName = QStringLiteral("ООО РОМАШКА");
    v.employerType = 1;
    v.employerNumber1 = QStringLiteral("1234567890");
    v.employerNumber2 = QStringLiteral("0987654321");
    v.subordinationCode = QStringLiteral("12345");
    v.inn = QStringLiteral("123456789012");
    v.snils = QStringLiteral("12345678901");
    v.actDate = QStringLiteral("01.10.2026");
    v.condition1 =
        QStringLiteral("43. Лицо, относящееся к категории лиц, подвергшихся воздействию радиации");
    v.condition2 = QStringLiteral("45. Лицо. имеющее инвалидность");
    v.condition3 = QStringLiteral("46. Трудовой договор менее 6 месяцев");
    v.workStartDate = QStringLiteral("01.01.2010");
    v.insuredYears = 7;
    v.insuredMonths = 5;
    v.uninsuredYears = 0;
    v.uninsuredMonths = 11;
    v.benefitFrom = QStringLiteral("16.11.2026");
    v.benefitTo = QStringLiteral("20.12.2026");
    v.meanEarnings = 1000000;
    v.meanDailyEarnings = 1234.56;
    v.employerPayment = 3703.68;
    v.fssPayment = 45678.9;
    v.totalPayment = 0;
    v.director = QStringLiteral("ПЕТРОВ П.П.");
    v.chiefAccountant = QStringLiteral("СМИРНОВА С.С.");
    return v;
}

struct Row {
    QString name;
    double y;
    double x;
    QString text;
};

// The rows of the blank for this certificate, in drawing order, written out by hand from the
// layout of the paper blank.
inline QList<Row> medicalRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    auto d = [filled](const QString& s) { return filled ? s : QStringLiteral("  @  @    "); };
    QList<Row> r;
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
    const char* from[3] = {"16@11@2026", "01@12@2026", "11@12@2026"};
    const char* to[3] = {"30@11@2026", "10@12@2026", "20@12@2026"};
    const double y[3] = {146.1, 156.1, 166.1};
    for (int i = 0; i < 3; ++i) {
        r << Row{QString::number(23 + 2 * i), y[i], 10,
                 d(QLatin1String(from[i])) + d(QLatin1String(to[i])) +
                     f(QStringLiteral("ТЕРАПЕВТ%1").arg(i + 1), 9) + f("СИДОРОВ А А", 14)}
          << Row{QString::number(24 + 2 * i), y[i] + 5, 10,
                 sp(18) + f("ЗАВ ОТД", 9) + f(QStringLiteral("КОЗЛОВ Б Б %1").arg(i + 1), 14)};
    }
    r << Row{"29", 177.1, 52, d("21@12@2026")}
      << Row{"30", 177.1, 110, f("31", 2) + sp(1) + d("21@12@2026")}
      << Row{"31", 184.1, 52, f("987654321098", 12)};
    return r;
}

inline QList<Row> employerRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    auto d = [filled](const QString& s) { return filled ? s : QStringLiteral("  @  @    "); };
    QList<Row> r;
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

inline QList<Row> lastLineRows(bool filled = true) {
    auto f = [filled](const QString& s, int w) { return filled ? pad(s, w) : sp(w); };
    QList<Row> r;
    r << Row{"40", 291.2, 24, sp(1)} << Row{"41", 291.2, 56, f("v", 1)}
      << Row{"42", 291.4, 80, f("123456789012", 12)};
    return r;
}

}  // namespace full
