#include "PrintDriver.h"

#include "AppInfo.h"
#include "BlankRenderer.h"
#include "Canvas.h"
#include "Certificate.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "Functions.h"
#include "Layouts.h"
#include "PrintJob.h"
#include "PrintSettings.h"
#include "PrintTarget.h"
#include "RecordingCanvas.h"
#include "TextUtils.h"

namespace {

RecordingCanvas* g_tap = nullptr;

MedicalValues readMedicalValues(const Certificate& w) {
    auto t = [&w](const char* name) { return w.text(QLatin1String(name)); };
    auto item = [&w](const char* name) { return w.item(QLatin1String(name)); };
    const QList<OrganisationField>& org = FieldCatalogue::organisationFields();

    MedicalValues v;
    v.listType = item("cbxListType");
    v.continuationNumber = t("edIsContinuationOfList");
    v.orgName = w.organisation(org.at(0).placeholder);
    v.orgAddress = w.organisation(org.at(1).placeholder);
    v.orgOgrn = w.organisation(org.at(2).placeholder);
    v.issueDate = t("dtGivingDate");
    v.surname = t("edPatientSurName");
    v.firstName = t("edPatientName");
    v.patronymic = t("edPatientSecondName");
    v.birthDate = t("dtPatientBirthDay");
    v.sex = item("cbxSex");
    v.reasonCode = t("cbxDisabilityCode1");
    v.additionalCode = t("cbxDisabilityCode2");
    v.changeCode = t("cbxDisabilityCode3");
    v.workplaceName = t("cbxPatientWorkPlaceName");
    v.workplaceKind = item("cbxPatientWorkplace");
    v.mainCertificateNumber = t("edListAdditionalNumber");
    v.registered = item("cbxIsRegistered");
    v.date1 = t("dtDate1");
    v.date2 = t("dtDate2");
    v.voucherNumber = t("edSanitDirection");
    v.sanatoriumOgrn = t("edSanitOGRN");
    v.care1Years = t("cbxCarePatient_1_Years");
    v.care1Months = t("cbxCarePatient_1_Months");
    v.care1Relation = t("cbxCarePatient_1_Code");
    v.care1Name = t("edCarePatient_1_Name");
    v.care2Years = t("cbxCarePatient_2_Years");
    v.care2Months = t("cbxCarePatient_2_Months");
    v.care2Relation = t("cbxCarePatient_2_Code");
    v.care2Name = t("edCarePatient_2_Name");
    v.pregnancy = item("cbxPregnancyAccount");
    v.regimenCode = t("cbxRegimenViolationCode");
    v.regimenDate = t("dtRegimenViolationDate");
    v.hospitalFrom = t("dtStationeryStartDate");
    v.hospitalTo = t("dtStationeryEndDate");
    v.mseReferralDate = t("dtMedExpertDirectionDate");
    v.mseDocumentsDate = t("dtMedExpertRegDate");
    v.mseExamDate = t("dtMedExpertExamDate");
    v.disabilityGroup = item("cbxIsInvalid");
    for (int r = 0; r < 3; ++r) {
        const QString p = QStringLiteral("WorkFree_%1_").arg(r + 1);
        v.releaseFrom[r] = w.text(QStringLiteral("dt") + p + QStringLiteral("StartDate"));
        v.releaseTo[r] = w.text(QStringLiteral("dt") + p + QStringLiteral("EndDate"));
        v.releasePost1[r] = w.text(QStringLiteral("cbx") + p + QStringLiteral("DoctorSpec_1"));
        v.releaseDoctor1[r] = w.text(QStringLiteral("cbx") + p + QStringLiteral("Doctor_1"));
        v.releasePost2[r] = w.text(QStringLiteral("cbx") + p + QStringLiteral("DoctorSpec_2"));
        v.releaseDoctor2[r] = w.text(QStringLiteral("cbx") + p + QStringLiteral("Doctor_2"));
    }
    v.returnToWorkDate = t("dtWorkStartDate");
    v.otherCode = t("cbxOtherCode");
    v.otherDate = t("dtOtherDate");
    v.nextCertificateNumber = t("edListGiven");
    v.historyNumber = t("edHistoryNumber");
    v.issuingDoctor = t("cbxDoctor_Name");
    return v;
}

EmployerValues readEmployerValues(const Certificate& w) {
    auto t = [&w](const char* name) { return w.text(QLatin1String(name)); };
    auto n = [&w](const char* name) { return w.number(QLatin1String(name)); };
    EmployerValues v;
    v.employerName = t("cbxEmployer");
    v.employerType = w.item(QStringLiteral("cbxEmployerType"));
    v.employerNumber1 = t("edEmployerRegNum1");
    v.employerNumber2 = t("edEmployerRegNum2");
    v.subordinationCode = t("edEmployerSubCode");
    v.inn = t("edINN");
    v.snils = t("edSNILS");
    v.actDate = t("dtFormA1ActDate");
    v.condition1 = t("cbxCondition1");
    v.condition2 = t("cbxCondition2");
    v.condition3 = t("cbxCondition3");
    v.workStartDate = t("dtEmpWorkStartDate");
    v.insuredYears = n("edInsuredPeriodYears");
    v.insuredMonths = n("edInsuredPeriodMonths");
    v.uninsuredYears = n("edUninsuredPeriodYears");
    v.uninsuredMonths = n("edUninsuredPeriodMonths");
    v.benefitFrom = t("dtPaymentStartDate");
    v.benefitTo = t("dtPaymentEndDate");
    v.meanEarnings = n("edMeanEarnings");
    v.meanDailyEarnings = n("edMeanDailyEarnings");
    v.employerPayment = n("edEmployerPayment");
    v.fssPayment = n("edFSSPayment");
    v.totalPayment = n("edTotalPayment");
    v.director = t("cbxDirector");
    v.chiefAccountant = t("cbxAccountantGeneral");
    return v;
}

// The printer's page as every print job starts it: the print font, a black pen, the frame
// around the printable area when asked, a solid white brush.
void startPrinterPage(Canvas& canvas, const BlankGeometry& geometry, bool frame) {
    const PrintFontState& font = printFont();
    canvas.setFont(font.toFont(), font.toColor());
    canvas.setPen(Qt::black, 1);
    if (frame) canvas.frame(0, 0, geometry.pageWidthPx - 1, geometry.pageHeightPx - 1, Qt::black);
    canvas.setBrush(Canvas::BrushStyle::Solid, Qt::white);
}

}  // namespace

BlankJob filledBlankJob(const BlankGeometry& geometry) {
    return BlankJob::of(geometry, PrintSettings, BlankFields.Requisites);
}

void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const BlankJob& blank,
                   bool frame) {
    Canvas& canvas = job.newPage();
    startPrinterPage(canvas, blank.geometry, frame);
    RenderBlank(fields, canvas, blank);
}

OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const BlankJob& blank) {
    return job.measureOutside(
        [&](Canvas& canvas) {
            startPrinterPage(canvas, blank.geometry, false);
            RenderBlank(fields, canvas, blank);
        },
        &blank.geometry);
}

void DrawBlankPage(BlankPrintJob& job, bool frame) {
    DrawBlankPage(job, BlankFields, filledBlankJob(job.geometry(PrintSettings)), frame);
}

OutsideCharacters BlankPageOutside(const BlankPrintJob& job) {
    return BlankPageOutside(job, BlankFields, filledBlankJob(job.geometry(PrintSettings)));
}

void FillBlank(const Certificate& certificate, int fillType) {
    ClearMedicalPart();
    ClearEmployerPart();
    if (fillType == 0 || fillType == 2) FillMedicalPart(readMedicalValues(certificate));
    if (fillType == 1 || fillType == 2) FillEmployerPart(readEmployerValues(certificate));
    BlankFields.Requisites = !certificate.noRequisites();
}

QString missingPrinterText(const QString& printer) {
    return QStringLiteral(
               "Принтер \"%1\", выбранный в настройках программы, в системе не "
               "найден. Выберите принтер в окне печати и проверьте его калибровку.")
        .arg(printer);
}

QString printJobTitle() {
    // The names keep the padding of their fields; the title carries single spaces.
    return CollapseSpaces(QStringLiteral("Печать ЛН - ") + BlankFields[BF::Surname] +
                          QLatin1Char(' ') + BlankFields[BF::FirstName] + QLatin1Char(' ') +
                          BlankFields[BF::Patronymic]);
}

QString gridQuestionText() {
    return QStringLiteral(
        "Включен режим печати технологической сетки. Если вы собираетесь печатать на черновике, "
        "нажмите \"Да\",\r\n"
        "если вы будете печатать на настоящем бланке больничного листа, нажмите \"Нет\",\r\n"
        "в противном случае бланк будет испорчен!\r\n"
        "Отменить печать - кнопка \"Отмена\"");
}

void setPrinterCanvasTap(RecordingCanvas* tap) {
    g_tap = tap;
}

RecordingCanvas* printerCanvasTap() {
    return g_tap;
}
