/*
 * Declares every cell of the blank in one table and builds on it the field store, the preparation
 * of values for cells, and the conversion of millimetres into device pixels. Values reach the
 * fixed-width store through PutField, FormatAmount or FormatSnils. DrawCells then draws them
 * character by character at positions from BlankGeometry. The table is indexed directly by BF
 * value, so its entries must stay in BF order.
 */
#include "Functions.h"

#include <QDate>
#include <cmath>

#include "Canvas.h"
#include "LocaleFormats.h"
#include "PrintSettings.h"
#include "TextUtils.h"

// Ten positions, matching the width of 10 that date cells take: two for the day, two for the
// month, four for the year and two "@" separators, which DrawCells draws as half a cell of
// advance.
const QString kEmptyBlankDate = QStringLiteral("  @  @    ");

namespace {

using K = BlankKind;
constexpr BlankPart M = BlankPart::Medical;
constexpr BlankPart E = BlankPart::Employer;

// What a cell carries, as the table below spells it.
constexpr CellSource fromField(const char* field) {
    return {CellRule::Value, field, 0};
}
constexpr CellSource itemMark(const char* codeList, int item) {
    return {CellRule::ItemMark, codeList, item};
}
constexpr CellSource groupMark(const char* codeList) {
    return {CellRule::GroupMark, codeList, 0};
}
constexpr CellSource continuationOf(const char* field, int listTypeItem) {
    return {CellRule::Continuation, field, listTypeItem};
}
constexpr CellSource requisite(const char* placeholder) {
    return {CellRule::Requisite, placeholder, 0};
}

// Every cell of the blank: its width, its kind, its part and what it carries. Where a cell lies
// on the paper is the business of the layouts (Layouts.cpp).
const BlankFieldDef kFields[] = {
    {BF::PrimaryMark, 1, K::Mark, M, itemMark("cbxListType", 1)},
    {BF::DuplicateMark, 1, K::Mark, M, itemMark("cbxListType", 2)},
    {BF::ContinuationNumber, 12, K::Text, M, continuationOf("edIsContinuationOfList", 3)},
    {BF::OrgName, 38, K::Text, M, requisite("{ЛПУ_Название}")},
    {BF::OrgAddress, 38, K::Text, M, requisite("{ЛПУ_Адрес}")},
    {BF::OrgOgrn, 15, K::Text, M, requisite("{ЛПУ_ОГРН}")},
    {BF::IssueDate, 10, K::Date, M, fromField("dtGivingDate")},
    {BF::Surname, 28, K::Text, M, fromField("edPatientSurName")},
    {BF::FirstName, 28, K::Text, M, fromField("edPatientName")},
    {BF::Patronymic, 28, K::Text, M, fromField("edPatientSecondName")},
    {BF::BirthDate, 10, K::Date, M, fromField("dtPatientBirthDay")},
    {BF::MaleMark, 1, K::Mark, M, itemMark("cbxSex", 1)},
    {BF::FemaleMark, 1, K::Mark, M, itemMark("cbxSex", 2)},
    {BF::ReasonCode, 2, K::Text, M, fromField("cbxDisabilityCode1")},
    {BF::AdditionalCode, 3, K::Text, M, fromField("cbxDisabilityCode2")},
    {BF::ChangeCode, 2, K::Text, M, fromField("cbxDisabilityCode3")},
    {BF::WorkplaceName, 29, K::Text, M, fromField("cbxPatientWorkPlaceName")},
    {BF::MainJobMark, 1, K::Mark, M, itemMark("cbxPatientWorkplace", 1)},
    {BF::PartTimeMark, 1, K::Mark, M, itemMark("cbxPatientWorkplace", 2)},
    {BF::MainCertificateNumber, 12, K::Text, M, fromField("edListAdditionalNumber")},
    {BF::JobCentreMark, 1, K::Mark, M, itemMark("cbxIsRegistered", 1)},
    {BF::Date1, 10, K::Date, M, fromField("dtDate1")},
    {BF::Date2, 10, K::Date, M, fromField("dtDate2")},
    {BF::VoucherNumber, 7, K::Text, M, fromField("edSanitDirection")},
    {BF::SanatoriumOgrn, 15, K::Text, M, fromField("edSanitOGRN")},
    {BF::Care1Years, 2, K::Text, M, fromField("cbxCarePatient_1_Years")},
    {BF::Care1Months, 2, K::Text, M, fromField("cbxCarePatient_1_Months")},
    {BF::Care1Relation, 2, K::Text, M, fromField("cbxCarePatient_1_Code")},
    {BF::Care1Name, 39, K::Text, M, fromField("edCarePatient_1_Name")},
    {BF::Care2Years, 2, K::Text, M, fromField("cbxCarePatient_2_Years")},
    {BF::Care2Months, 2, K::Text, M, fromField("cbxCarePatient_2_Months")},
    {BF::Care2Relation, 2, K::Text, M, fromField("cbxCarePatient_2_Code")},
    {BF::Care2Name, 39, K::Text, M, fromField("edCarePatient_2_Name")},
    {BF::PregnancyYesMark, 1, K::Mark, M, itemMark("cbxPregnancyAccount", 1)},
    {BF::PregnancyNoMark, 1, K::Mark, M, itemMark("cbxPregnancyAccount", 2)},
    {BF::RegimenCode, 2, K::Text, M, fromField("cbxRegimenViolationCode")},
    {BF::RegimenDate, 10, K::Date, M, fromField("dtRegimenViolationDate")},
    {BF::HospitalFrom, 10, K::Date, M, fromField("dtStationeryStartDate")},
    {BF::HospitalTo, 10, K::Date, M, fromField("dtStationeryEndDate")},
    {BF::MseReferralDate, 10, K::Date, M, fromField("dtMedExpertDirectionDate")},
    {BF::MseDocumentsDate, 10, K::Date, M, fromField("dtMedExpertRegDate")},
    {BF::MseExamDate, 10, K::Date, M, fromField("dtMedExpertExamDate")},
    {BF::DisabilityGroup, 1, K::Mark, M, groupMark("cbxIsInvalid")},
    {BF::Release1From, 10, K::Date, M, fromField("dtWorkFree_1_StartDate")},
    {BF::Release1To, 10, K::Date, M, fromField("dtWorkFree_1_EndDate")},
    {BF::Release1Post1, 9, K::Text, M, fromField("cbxWorkFree_1_DoctorSpec_1")},
    {BF::Release1Doctor1, 14, K::Text, M, fromField("cbxWorkFree_1_Doctor_1")},
    {BF::Release1Post2, 9, K::Text, M, fromField("cbxWorkFree_1_DoctorSpec_2")},
    {BF::Release1Doctor2, 14, K::Text, M, fromField("cbxWorkFree_1_Doctor_2")},
    {BF::Release2From, 10, K::Date, M, fromField("dtWorkFree_2_StartDate")},
    {BF::Release2To, 10, K::Date, M, fromField("dtWorkFree_2_EndDate")},
    {BF::Release2Post1, 9, K::Text, M, fromField("cbxWorkFree_2_DoctorSpec_1")},
    {BF::Release2Doctor1, 14, K::Text, M, fromField("cbxWorkFree_2_Doctor_1")},
    {BF::Release2Post2, 9, K::Text, M, fromField("cbxWorkFree_2_DoctorSpec_2")},
    {BF::Release2Doctor2, 14, K::Text, M, fromField("cbxWorkFree_2_Doctor_2")},
    {BF::Release3From, 10, K::Date, M, fromField("dtWorkFree_3_StartDate")},
    {BF::Release3To, 10, K::Date, M, fromField("dtWorkFree_3_EndDate")},
    {BF::Release3Post1, 9, K::Text, M, fromField("cbxWorkFree_3_DoctorSpec_1")},
    {BF::Release3Doctor1, 14, K::Text, M, fromField("cbxWorkFree_3_Doctor_1")},
    {BF::Release3Post2, 9, K::Text, M, fromField("cbxWorkFree_3_DoctorSpec_2")},
    {BF::Release3Doctor2, 14, K::Text, M, fromField("cbxWorkFree_3_Doctor_2")},
    {BF::ReturnToWorkDate, 10, K::Date, M, fromField("dtWorkStartDate")},
    {BF::OtherCode, 2, K::Text, M, fromField("cbxOtherCode")},
    {BF::OtherDate, 10, K::Date, M, fromField("dtOtherDate")},
    {BF::NextCertificateNumber, 12, K::Text, M, fromField("edListGiven")},
    {BF::HistoryNumber, 10, K::Text, M, fromField("edHistoryNumber")},
    {BF::IssuingDoctor, 16, K::Text, M, fromField("cbxDoctor_Name")},
    {BF::EmployerName, 29, K::Text, E, fromField("cbxEmployer")},
    {BF::EmployerMainJobMark, 1, K::Mark, E, itemMark("cbxEmployerType", 1)},
    {BF::EmployerPartTimeMark, 1, K::Mark, E, itemMark("cbxEmployerType", 2)},
    {BF::EmployerNumber1, 10, K::Text, E, fromField("edEmployerRegNum1")},
    {BF::EmployerNumber2, 10, K::Text, E, fromField("edEmployerRegNum2")},
    {BF::SubordinationCode, 5, K::Text, E, fromField("edEmployerSubCode")},
    {BF::PatientInn, 12, K::Text, E, fromField("edINN")},
    {BF::Snils, 14, K::Snils, E, fromField("edSNILS")},
    {BF::ActDate, 10, K::Date, E, fromField("dtFormA1ActDate")},
    {BF::Condition1, 2, K::Text, E, fromField("cbxCondition1")},
    {BF::Condition2, 2, K::Text, E, fromField("cbxCondition2")},
    {BF::Condition3, 2, K::Text, E, fromField("cbxCondition3")},
    {BF::WorkStartDate, 10, K::Date, E, fromField("dtEmpWorkStartDate")},
    {BF::InsuredYears, 2, K::Number, E, fromField("edInsuredPeriodYears")},
    {BF::InsuredMonths, 2, K::Number, E, fromField("edInsuredPeriodMonths")},
    {BF::UninsuredYears, 2, K::Number, E, fromField("edUninsuredPeriodYears")},
    {BF::UninsuredMonths, 2, K::Number, E, fromField("edUninsuredPeriodMonths")},
    {BF::BenefitFrom, 10, K::Date, E, fromField("dtPaymentStartDate")},
    {BF::BenefitTo, 10, K::Date, E, fromField("dtPaymentEndDate")},
    {BF::MeanEarnings, 10, K::Amount, E, fromField("edMeanEarnings")},
    {BF::MeanDailyEarnings, 9, K::Amount, E, fromField("edMeanDailyEarnings")},
    {BF::EmployerPayment, 9, K::Amount, E, fromField("edEmployerPayment")},
    {BF::FssPayment, 9, K::Amount, E, fromField("edFSSPayment")},
    {BF::TotalPayment, 9, K::Amount, E, fromField("edTotalPayment")},
    {BF::Director, 19, K::Text, E, fromField("cbxDirector")},
    {BF::ChiefAccountant, 19, K::Text, E, fromField("cbxAccountantGeneral")},
};
// Only the count is checked; blankFieldDef, the constructor and clearPart index by the enum value,
// so the order must match BF as well.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == size_t(BF::Count),
              "every field of the blank is declared once");

// Dates get the empty date; every other kind gets spaces to the cell's width, so a mark field is
// one space.
QString emptyForm(const BlankFieldDef& def) {
    return def.kind == BlankKind::Date ? kEmptyBlankDate : QString(def.width, QLatin1Char(' '));
}

// Device units are whole pixels; a value beyond any page is held at a billion pixels, so that
// an absurd calibration can neither overflow nor divide by zero.
int toDevice(double v) {
    // Non-finite values become 0 and the rest are clamped, e.g. 1e12 is held at 1e9 before
    // rounding.
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1e9, 1e9);
    return int(std::nearbyint(v));  // the current rounding mode: halves to the even neighbour
}

// Half a width, rounded as toDevice rounds: 7 gives 3.5, which becomes 4; 5 gives 2.5, which
// becomes 2.
int roundHalf(int w) {
    return toDevice(w / 2.0);
}

// Millimetres times the page's pixels over the frame's millimetres; a NaN frame fails the positive
// test. E.g. 100 mm on a 4800-pixel page with a 202 mm frame gives 2376.24, so 2376.
int printerScale(double mm, int pagePx, double frameMm) {
    if (pagePx <= 0 || !(frameMm > 0) || !std::isfinite(frameMm)) return 0;
    return toDevice(mm * pagePx / frameMm);
}

}  // namespace

const BlankFieldDef& blankFieldDef(BF id) {
    return kFields[int(id)];
}

TBlankFields::TBlankFields() {
    // Each slot is set through its entry's own id, so every field starts in its empty form.
    for (const BlankFieldDef& def : kFields) values_[int(def.id)] = emptyForm(def);
}

void TBlankFields::clearPart(BlankPart part) {
    for (const BlankFieldDef& def : kFields)
        if (def.part == part) (*this)[def.id] = emptyForm(def);
    // Clearing the medical part also forgets the workplace kind kept beside its two marks.
    if (part == BlankPart::Medical) WorkplaceKind = 0;
}

bool FormatBlankDate(const QString& text, QString* result) {
    const QString t = trimControl(text);
    auto dateForm = [](int day) {
        // Day 0 prints as the empty date rather than as a date; otherwise a day such as 25 March
        // 2024 becomes "25@03@2024".
        if (day == 0) return kEmptyBlankDate;
        const QDate d = dateFromDayNumber(day);
        return QStringLiteral("%1@%2@%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.year(), 4, 10, QLatin1Char('0'));
    };
    double number = 0;
    // A text that reads as a number is taken as a day count before the short date format is tried.
    if (parseNumber(t, &number)) {
        // A number of days (the time of day dropped). Only days that make a date of the years
        // 1 to 9999 are dates.
        const double days = std::trunc(number);
        if (days < -693593 || days > 2958465) return false;
        *result = dateForm(int(days));
        return true;
    }
    QString typed = t;
    // Slashes and dashes become the locale's separator, so "01/02/2024" and "01-02-2024" parse as
    // the locale's own form would.
    typed.replace(QLatin1Char('/'), LocaleFormats::dateSeparator());
    typed.replace(QLatin1Char('-'), LocaleFormats::dateSeparator());
    int day = 0;
    // Its day number goes through the same dateForm, so day 0 from this path also prints as the
    // empty date.
    if (!parseShortDate(typed, &day)) return false;
    *result = dateForm(day);
    return true;
}

// Writes the prepared text over the field from the left and keeps what lies beyond it, so a
// shorter value leaves the rest of the field as it was (spaces on an empty field).
void PutField(TBlankFields& fields, BF field, const QString& value, bool isDate,
              const TForbiddenSet& forbidden) {
    const int width = blankFieldDef(field).width;
    QString text = value;
    if (isDate) {
        QString date;
        // A date that does not parse is written as typed.
        if (FormatBlankDate(text, &date)) text = date;
    }
    // The blank holds single-byte characters: what the code page lacks becomes "?".
    text = toAnsiText(text);
    for (QChar& c : text)
        if (isForbidden(forbidden, c)) c = QLatin1Char(' ');
    // The empty date is kept exactly as it stands, with its runs of spaces around the separators.
    if (text != kEmptyBlankDate) text = CollapseSpaces(text);
    QString& target = fields[field];
    // Padding first keeps the field at its full width after the write.
    if (target.size() < width) target = target.leftJustified(width, QLatin1Char(' '));
    // E.g. width 2 with text "123" writes "12"; text "1" over "  " gives "1 ".
    const int n = qMin(int(text.size()), width);
    target.replace(0, n, text.left(n));
}

// Two decimals, with the point replaced by enough spaces to bring the text to the field's width.
// E.g. 1234.5 at width 10 gives "1234.50", n = 10 - 7 + 1 = 4, so "1234    50". If the text is
// longer than the width, n is 0 or less, the point is removed, no space remains and the result is
// empty.
QString FormatAmount(double amount, int width) {
    // Non-finite amounts and amounts of 1e15 or more give the empty text before formatting.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15) return QString();
    QString text = QString::number(amount, 'f', 2);
    const int n = width - int(text.size()) + 1;
    text.replace(QLatin1Char('.'), QString(qMax(0, n), QLatin1Char(' ')));
    if (!text.contains(QLatin1Char(' '))) return QString();
    return text;
}

QString FormatSnils(const QString& text) {
    // Only the length is tested, e.g. "12345678901" gives "123@456@789@01"; any other length gives
    // the empty text.
    if (text.size() != 11) return QString();
    return text.left(3) + QLatin1Char('@') + text.mid(3, 3) + QLatin1Char('@') + text.mid(6, 3) +
           QLatin1Char('@') + text.mid(9, 2);
}

// The margins, the measured frame and the cell width all come from the calibration settings, so
// printer positions follow the user's measurements.
BlankGeometry BlankGeometry::printer(int pageWidthPx, int pageHeightPx, const TPrintSettings& s) {
    BlankGeometry g;
    g.pageWidthPx = pageWidthPx;
    g.pageHeightPx = pageHeightPx;
    g.leftMarginMm = s.PrintArea_LeftMargin;
    g.topMarginMm = s.PrintArea_TopMargin;
    g.frameWidthMm = s.TestBoxWidth;
    g.frameHeightMm = s.TestBoxHeight;
    g.cellWidthMm = s.mmCellWidth;
    g.grid = s.PrintGrid;
    return g;
}

// The image stands for a whole A4 sheet of 210 by 297 mm with no margins. The frame sizes set here
// are not used, because the conversions test wholeSheet first.
BlankGeometry BlankGeometry::preview(int widthPx, int heightPx, const TPrintSettings& s) {
    BlankGeometry g;
    g.wholeSheet = true;
    g.pageWidthPx = widthPx;
    g.pageHeightPx = heightPx;
    g.frameWidthMm = 210;
    g.frameHeightMm = 297;
    g.cellWidthMm = s.mmCellWidth;
    g.grid = s.PrintGrid;
    return g;
}

int BlankGeometry::mmToDeviceX(double mm) const {
    // E.g. on a preview 840 pixels wide, 105 mm gives 105 * 840 / 210 = 420.
    if (wholeSheet) return toDevice(mm * pageWidthPx / 210.0);
    return printerScale(mm, pageWidthPx, frameWidthMm);
}

int BlankGeometry::mmToDeviceY(double mm) const {
    if (wholeSheet) return toDevice(mm * pageHeightPx / 297.0);
    return printerScale(mm, pageHeightPx, frameHeightMm);
}

// Character i is centred at xMm plus i cells, less half a cell for each "@" before it, then
// converted and shifted by the margins and half its own width and height. E.g. with 4 mm cells,
// the "0" of "25@03" at index 3 sits at xMm + 12 - 2 = xMm + 10 mm.
void DrawCells(Canvas& canvas, const BlankGeometry& g, const QString& text, double yMm,
               double xMm) {
    const int marginX = g.marginXPx();
    const int marginY = g.marginYPx();
    // The whole text's height serves every character, so all characters of a row share one top.
    const int h = canvas.textHeight(text);
    double shift = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('@')) {
            // The "@" itself is not drawn and only pulls the following characters back by half a
            // cell.
            shift -= g.cellWidthMm / 2;
            continue;
        }
        const QString character(c);
        const int w = canvas.textWidth(character);
        const double cx = xMm + i * g.cellWidthMm + shift;
        // The margins are taken off after scaling, in device units.
        const int left = g.mmToDeviceX(cx) - marginX - roundHalf(w);
        const int top = g.mmToDeviceY(yMm) - marginY - roundHalf(h);
        // The grid draws a full-page horizontal and vertical line through each character's centre,
        // before the character itself.
        if (g.grid) {
            const int midY = top + roundHalf(h);
            const int midX = left + roundHalf(w);
            canvas.line(0, midY, g.pageWidthPx, midY);
            canvas.line(midX, 0, midX, g.pageHeightPx);
        }
        canvas.textOut(left, top, character);
    }
}
