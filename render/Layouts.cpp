#include "Layouts.h"

#include "Functions.h"
#include "LocaleFormats.h"
#include "PrintSettings.h"

namespace {

QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

void mark(BF id, bool on, QChar c = QLatin1Char('v')) {
    if (on) BlankFields[id] = QString(c);
}

void text(BF id, const QString& value) {
    PutField(id, value, false);
}

void date(BF id, const QString& value) {
    PutField(id, value, true);
}

// Years and months: nothing for 0, else the shortest decimal text of the number.
void count(BF id, double value) {
    if (value != 0) PutField(id, formatGeneral(value), false);
}

void amount(BF id, double value) {
    const QString cells = FormatAmount(value, blankFieldDef(id).width);
    if (!cells.isEmpty()) BlankFields[id] = cells;
}

}  // namespace

void ClearMedicalPart() {
    BlankFields.clearPart(BlankPart::Medical);
}

void ClearEmployerPart() {
    BlankFields.clearPart(BlankPart::Employer);
}

void FillMedicalPart(const MedicalValues& v) {
    ClearMedicalPart();
    mark(BF::PrimaryMark, v.listType == 1);
    mark(BF::DuplicateMark, v.listType == 2);
    if (v.listType == 3) text(BF::ContinuationNumber, v.continuationNumber);
    text(BF::OrgName, v.orgName);
    text(BF::OrgAddress, v.orgAddress);
    text(BF::OrgOgrn, v.orgOgrn);
    date(BF::IssueDate, v.issueDate);
    text(BF::Surname, v.surname);
    text(BF::FirstName, v.firstName);
    text(BF::Patronymic, v.patronymic);
    date(BF::BirthDate, v.birthDate);
    mark(BF::MaleMark, v.sex == 1);
    mark(BF::FemaleMark, v.sex == 2);
    text(BF::ReasonCode, v.reasonCode);
    text(BF::AdditionalCode, v.additionalCode);
    text(BF::ChangeCode, v.changeCode);
    text(BF::WorkplaceName, v.workplaceName);
    mark(BF::MainJobMark, v.workplaceKind == 1);
    mark(BF::PartTimeMark, v.workplaceKind == 2);
    BlankFields.WorkplaceKind = v.workplaceKind;
    text(BF::MainCertificateNumber, v.mainCertificateNumber);
    mark(BF::JobCentreMark, v.registered == 1);
    date(BF::Date1, v.date1);
    date(BF::Date2, v.date2);
    text(BF::VoucherNumber, v.voucherNumber);
    text(BF::SanatoriumOgrn, v.sanatoriumOgrn);
    text(BF::Care1Years, v.care1Years);
    text(BF::Care1Months, v.care1Months);
    text(BF::Care1Relation, v.care1Relation);
    text(BF::Care1Name, v.care1Name);
    text(BF::Care2Years, v.care2Years);
    text(BF::Care2Months, v.care2Months);
    text(BF::Care2Relation, v.care2Relation);
    text(BF::Care2Name, v.care2Name);
    mark(BF::PregnancyYesMark, v.pregnancy == 1);
    mark(BF::PregnancyNoMark, v.pregnancy == 2);
    text(BF::RegimenCode, v.regimenCode);
    date(BF::RegimenDate, v.regimenDate);
    date(BF::HospitalFrom, v.hospitalFrom);
    date(BF::HospitalTo, v.hospitalTo);
    date(BF::MseReferralDate, v.mseReferralDate);
    date(BF::MseDocumentsDate, v.mseDocumentsDate);
    date(BF::MseExamDate, v.mseExamDate);
    switch (v.disabilityGroup) {
        case 1:
            mark(BF::DisabilityGroup, true);
            break;
        case 3:
        case 4:
        case 5:
            mark(BF::DisabilityGroup, true, QChar(QLatin1Char('0' + v.disabilityGroup - 2)));
            break;
        default:
            break;
    }
    static const BF release[3][6] = {
        {BF::Release1From, BF::Release1To, BF::Release1Post1, BF::Release1Doctor1,
         BF::Release1Post2, BF::Release1Doctor2},
        {BF::Release2From, BF::Release2To, BF::Release2Post1, BF::Release2Doctor1,
         BF::Release2Post2, BF::Release2Doctor2},
        {BF::Release3From, BF::Release3To, BF::Release3Post1, BF::Release3Doctor1,
         BF::Release3Post2, BF::Release3Doctor2},
    };
    for (int r = 0; r < 3; ++r) {
        date(release[r][0], v.releaseFrom[r]);
        date(release[r][1], v.releaseTo[r]);
        text(release[r][2], v.releasePost1[r]);
        text(release[r][3], v.releaseDoctor1[r]);
        text(release[r][4], v.releasePost2[r]);
        text(release[r][5], v.releaseDoctor2[r]);
    }
    date(BF::ReturnToWorkDate, v.returnToWorkDate);
    text(BF::OtherCode, v.otherCode);
    date(BF::OtherDate, v.otherDate);
    text(BF::NextCertificateNumber, v.nextCertificateNumber);
    text(BF::HistoryNumber, v.historyNumber);
    text(BF::IssuingDoctor, v.issuingDoctor);

    if (PrintSettings.NoMarksPrint)
        for (BF id : {BF::PrimaryMark, BF::DuplicateMark, BF::MaleMark, BF::FemaleMark,
                      BF::MainJobMark, BF::PartTimeMark, BF::JobCentreMark, BF::PregnancyYesMark,
                      BF::PregnancyNoMark, BF::DisabilityGroup})
            BlankFields[id] = QStringLiteral(" ");
}

void FillEmployerPart(const EmployerValues& v) {
    ClearEmployerPart();
    text(BF::EmployerName, v.employerName);
    mark(BF::EmployerMainJobMark, v.employerType == 1);
    mark(BF::EmployerPartTimeMark, v.employerType == 2);
    text(BF::EmployerNumber1, v.employerNumber1);
    text(BF::EmployerNumber2, v.employerNumber2);
    text(BF::SubordinationCode, v.subordinationCode);
    text(BF::PatientInn, v.inn);
    const QString snils = FormatSnils(v.snils);
    if (!snils.isEmpty()) BlankFields[BF::Snils] = snils;
    date(BF::ActDate, v.actDate);
    text(BF::Condition1, v.condition1);
    text(BF::Condition2, v.condition2);
    text(BF::Condition3, v.condition3);
    date(BF::WorkStartDate, v.workStartDate);
    count(BF::InsuredYears, v.insuredYears);
    count(BF::InsuredMonths, v.insuredMonths);
    count(BF::UninsuredYears, v.uninsuredYears);
    count(BF::UninsuredMonths, v.uninsuredMonths);
    date(BF::BenefitFrom, v.benefitFrom);
    date(BF::BenefitTo, v.benefitTo);
    amount(BF::MeanEarnings, v.meanEarnings);
    amount(BF::MeanDailyEarnings, v.meanDailyEarnings);
    amount(BF::EmployerPayment, v.employerPayment);
    amount(BF::FssPayment, v.fssPayment);
    amount(BF::TotalPayment, v.totalPayment);
    text(BF::Director, v.director);
    text(BF::ChiefAccountant, v.chiefAccountant);
}

void DrawMedicalRows(const BlankPage& page, bool noRequisites) {
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    page.cells(f(BF::PrimaryMark), 11.3, 68);
    page.cells(f(BF::DuplicateMark), 16.3, 68);
    page.cells(f(BF::ContinuationNumber), 14.4, 104);
    if (!noRequisites) {
        page.cells(f(BF::OrgName), 21.6, 56);
        page.cells(f(BF::OrgAddress), 28.6, 56);
        page.cells(f(BF::IssueDate) + sp(1) + f(BF::OrgOgrn), 35.6, 72);
    }
    page.cells(f(BF::Surname), 43.1, 56);
    page.cells(f(BF::FirstName), 49.1, 56);
    page.cells(f(BF::Patronymic), 55.1, 56);
    page.cells(f(BF::BirthDate) + sp(3) + f(BF::MaleMark) + sp(1) + f(BF::FemaleMark) + sp(15) +
                   f(BF::ReasonCode) + sp(1) + f(BF::AdditionalCode) + sp(1) + f(BF::ChangeCode),
               63.1, 12);
    page.cells(f(BF::WorkplaceName), 70.1, 12);
    page.cells(f(BF::MainJobMark) + sp(7) + f(BF::PartTimeMark) + sp(5) +
                   f(BF::MainCertificateNumber) + sp(7) + f(BF::JobCentreMark),
               77.1, 24);
    page.cells(f(BF::Date1) + sp(2) + f(BF::Date2) + sp(2) + f(BF::VoucherNumber) + sp(4) +
                   f(BF::SanatoriumOgrn),
               84.3, 16);
    page.cells(f(BF::Care1Years) + sp(1) + f(BF::Care1Months) + sp(1) + f(BF::Care1Relation) +
                   sp(1) + f(BF::Care1Name),
               91.3, 16);
    page.cells(f(BF::Care2Years) + sp(1) + f(BF::Care2Months) + sp(1) + f(BF::Care2Relation) +
                   sp(1) + f(BF::Care2Name),
               96.3, 16);
    page.cells(f(BF::PregnancyYesMark) + sp(3) + f(BF::PregnancyNoMark), 103.6, 95.5);
    page.cells(f(BF::RegimenCode) + sp(3) + f(BF::RegimenDate), 109.6, 52);
    page.cells(f(BF::HospitalFrom) + sp(3) + f(BF::HospitalTo), 115.7, 52);
    page.cells(f(BF::MseReferralDate), 121.6, 52);
    page.cells(f(BF::MseDocumentsDate), 127.6, 52);
    page.cells(f(BF::MseExamDate), 133.6, 52);
    page.cells(f(BF::DisabilityGroup), 126.6, 148);
    page.cells(
        f(BF::Release1From) + f(BF::Release1To) + f(BF::Release1Post1) + f(BF::Release1Doctor1),
        146.1, 10);
    page.cells(sp(18) + f(BF::Release1Post2) + f(BF::Release1Doctor2), 151.1, 10);
    page.cells(
        f(BF::Release2From) + f(BF::Release2To) + f(BF::Release2Post1) + f(BF::Release2Doctor1),
        156.1, 10);
    page.cells(sp(18) + f(BF::Release2Post2) + f(BF::Release2Doctor2), 161.1, 10);
    page.cells(
        f(BF::Release3From) + f(BF::Release3To) + f(BF::Release3Post1) + f(BF::Release3Doctor1),
        166.1, 10);
    page.cells(sp(18) + f(BF::Release3Post2) + f(BF::Release3Doctor2), 171.1, 10);
    page.cells(f(BF::ReturnToWorkDate), 177.1, 52);
    page.cells(f(BF::OtherCode) + sp(1) + f(BF::OtherDate), 177.1, 110);
    page.cells(f(BF::NextCertificateNumber), 184.1, 52);
}

void DrawEmployerRows(const BlankPage& page) {
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    const QString at = QStringLiteral("@");
    page.cells(f(BF::EmployerName), 191.6, 12);
    page.cells(f(BF::EmployerMainJobMark) + sp(6) + f(BF::EmployerPartTimeMark), 191.4, 144);
    page.cells(f(BF::EmployerNumber1) + sp(1) + f(BF::EmployerNumber2) + sp(6) + at +
                   f(BF::SubordinationCode),
               198.6, 36);
    page.cells(f(BF::PatientInn) + sp(5) + f(BF::Snils), 204.6, 36);
    page.cells(f(BF::Condition1) + at + f(BF::Condition2) + at + f(BF::Condition3) + sp(11) +
                   f(BF::ActDate),
               210.6, 36);
    page.cells(f(BF::WorkStartDate) + sp(6) + f(BF::InsuredYears) + sp(1) + f(BF::InsuredMonths) +
                   sp(7) + at + f(BF::UninsuredYears) + sp(1) + f(BF::UninsuredMonths),
               216.6, 36);
    page.cells(f(BF::BenefitFrom) + sp(4) + f(BF::BenefitTo), 222.6, 56);
    page.cells(f(BF::MeanEarnings) + sp(10) + f(BF::MeanDailyEarnings), 228.6, 60);
    page.cells(f(BF::EmployerPayment) + sp(11) + f(BF::FssPayment) + sp(4) + f(BF::TotalPayment),
               234.6, 36);
    page.cells(f(BF::Director), 240.6, 52);
    page.cells(f(BF::ChiefAccountant), 246.6, 52);
}

void DrawCouponRows(const BlankPage& page) {
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    page.cells(f(BF::PrimaryMark), 254.7, 68);
    page.cells(f(BF::DuplicateMark), 259.7, 68);
    page.cells(f(BF::ContinuationNumber), 259.0, 104);
    page.cells(f(BF::Surname), 265.4, 16);
    page.cells(f(BF::FirstName) + sp(4) + f(BF::IssuingDoctor), 271.4, 16);
    page.cells(f(BF::Patronymic), 277.4, 16);
    page.cells(f(BF::HistoryNumber), 278.4, 168);
    page.cells(f(BF::WorkplaceName) + sp(9) + f(BF::IssueDate), 284.4, 16);
}

void DrawLastLineRows(const BlankPage& page) {
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    page.cells(f(BF::MainJobMark), 291.2, 24);
    page.cells(f(BF::PartTimeMark), 291.2, 56);
    page.cells(f(BF::MainCertificateNumber), 291.4, 80);
}
