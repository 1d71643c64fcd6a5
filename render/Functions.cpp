#include "Functions.h"

#include <QDate>
#include <cmath>

#include "Canvas.h"
#include "LocaleFormats.h"
#include "PrintSettings.h"
#include "TextUtils.h"

const QString kEmptyBlankDate = QStringLiteral("  @  @    ");

TBlankFields BlankFields;

namespace {

using K = BlankKind;
constexpr BlankPart M = BlankPart::Medical;
constexpr BlankPart E = BlankPart::Employer;

const BlankFieldDef kFields[] = {
    {BF::PrimaryMark, "primary mark", 1, K::Mark, M},
    {BF::DuplicateMark, "duplicate mark", 1, K::Mark, M},
    {BF::ContinuationNumber, "continuation number", 12, K::Text, M},
    {BF::OrgName, "organisation name", 38, K::Text, M},
    {BF::OrgAddress, "organisation address", 38, K::Text, M},
    {BF::OrgOgrn, "organisation OGRN", 15, K::Text, M},
    {BF::IssueDate, "issue date", 10, K::Date, M},
    {BF::Surname, "surname", 28, K::Text, M},
    {BF::FirstName, "first name", 28, K::Text, M},
    {BF::Patronymic, "patronymic", 28, K::Text, M},
    {BF::BirthDate, "birth date", 10, K::Date, M},
    {BF::MaleMark, "male mark", 1, K::Mark, M},
    {BF::FemaleMark, "female mark", 1, K::Mark, M},
    {BF::ReasonCode, "reason code", 2, K::Text, M},
    {BF::AdditionalCode, "additional code", 3, K::Text, M},
    {BF::ChangeCode, "change code", 2, K::Text, M},
    {BF::WorkplaceName, "workplace name", 29, K::Text, M},
    {BF::MainJobMark, "main-job mark", 1, K::Mark, M},
    {BF::PartTimeMark, "part-time mark", 1, K::Mark, M},
    {BF::MainCertificateNumber, "main certificate number", 12, K::Text, M},
    {BF::JobCentreMark, "job-centre mark", 1, K::Mark, M},
    {BF::Date1, "date 1", 10, K::Date, M},
    {BF::Date2, "date 2", 10, K::Date, M},
    {BF::VoucherNumber, "voucher number", 7, K::Text, M},
    {BF::SanatoriumOgrn, "sanatorium OGRN", 15, K::Text, M},
    {BF::Care1Years, "care 1 years", 2, K::Text, M},
    {BF::Care1Months, "care 1 months", 2, K::Text, M},
    {BF::Care1Relation, "care 1 relation", 2, K::Text, M},
    {BF::Care1Name, "care 1 name", 39, K::Text, M},
    {BF::Care2Years, "care 2 years", 2, K::Text, M},
    {BF::Care2Months, "care 2 months", 2, K::Text, M},
    {BF::Care2Relation, "care 2 relation", 2, K::Text, M},
    {BF::Care2Name, "care 2 name", 39, K::Text, M},
    {BF::PregnancyYesMark, "pregnancy yes mark", 1, K::Mark, M},
    {BF::PregnancyNoMark, "pregnancy no mark", 1, K::Mark, M},
    {BF::RegimenCode, "regimen code", 2, K::Text, M},
    {BF::RegimenDate, "regimen date", 10, K::Date, M},
    {BF::HospitalFrom, "hospital from", 10, K::Date, M},
    {BF::HospitalTo, "hospital to", 10, K::Date, M},
    {BF::MseReferralDate, "MSE referral date", 10, K::Date, M},
    {BF::MseDocumentsDate, "MSE documents date", 10, K::Date, M},
    {BF::MseExamDate, "MSE examination date", 10, K::Date, M},
    {BF::DisabilityGroup, "disability group", 1, K::Mark, M},
    {BF::Release1From, "release 1 from", 10, K::Date, M},
    {BF::Release1To, "release 1 to", 10, K::Date, M},
    {BF::Release1Post1, "release 1 post 1", 9, K::Text, M},
    {BF::Release1Doctor1, "release 1 doctor 1", 14, K::Text, M},
    {BF::Release1Post2, "release 1 post 2", 9, K::Text, M},
    {BF::Release1Doctor2, "release 1 doctor 2", 14, K::Text, M},
    {BF::Release2From, "release 2 from", 10, K::Date, M},
    {BF::Release2To, "release 2 to", 10, K::Date, M},
    {BF::Release2Post1, "release 2 post 1", 9, K::Text, M},
    {BF::Release2Doctor1, "release 2 doctor 1", 14, K::Text, M},
    {BF::Release2Post2, "release 2 post 2", 9, K::Text, M},
    {BF::Release2Doctor2, "release 2 doctor 2", 14, K::Text, M},
    {BF::Release3From, "release 3 from", 10, K::Date, M},
    {BF::Release3To, "release 3 to", 10, K::Date, M},
    {BF::Release3Post1, "release 3 post 1", 9, K::Text, M},
    {BF::Release3Doctor1, "release 3 doctor 1", 14, K::Text, M},
    {BF::Release3Post2, "release 3 post 2", 9, K::Text, M},
    {BF::Release3Doctor2, "release 3 doctor 2", 14, K::Text, M},
    {BF::ReturnToWorkDate, "return-to-work date", 10, K::Date, M},
    {BF::OtherCode, "other code", 2, K::Text, M},
    {BF::OtherDate, "other date", 10, K::Date, M},
    {BF::NextCertificateNumber, "next certificate number", 12, K::Text, M},
    {BF::HistoryNumber, "history number", 10, K::Text, M},
    {BF::IssuingDoctor, "issuing doctor", 16, K::Text, M},
    {BF::EmployerName, "employer name", 29, K::Text, E},
    {BF::EmployerMainJobMark, "employer main-job mark", 1, K::Mark, E},
    {BF::EmployerPartTimeMark, "employer part-time mark", 1, K::Mark, E},
    {BF::EmployerNumber1, "employer number, first part", 10, K::Text, E},
    {BF::EmployerNumber2, "employer number, second part", 10, K::Text, E},
    {BF::SubordinationCode, "subordination code", 5, K::Text, E},
    {BF::PatientInn, "INN of the patient", 12, K::Text, E},
    {BF::Snils, "SNILS", 14, K::Snils, E},
    {BF::ActDate, "act of form N-1 date", 10, K::Date, E},
    {BF::Condition1, "condition 1", 2, K::Text, E},
    {BF::Condition2, "condition 2", 2, K::Text, E},
    {BF::Condition3, "condition 3", 2, K::Text, E},
    {BF::WorkStartDate, "work start date", 10, K::Date, E},
    {BF::InsuredYears, "insured years", 2, K::Number, E},
    {BF::InsuredMonths, "insured months", 2, K::Number, E},
    {BF::UninsuredYears, "uninsured years", 2, K::Number, E},
    {BF::UninsuredMonths, "uninsured months", 2, K::Number, E},
    {BF::BenefitFrom, "benefit from", 10, K::Date, E},
    {BF::BenefitTo, "benefit to", 10, K::Date, E},
    {BF::MeanEarnings, "mean earnings", 10, K::Amount, E},
    {BF::MeanDailyEarnings, "mean daily earnings", 9, K::Amount, E},
    {BF::EmployerPayment, "benefit paid by the employer", 9, K::Amount, E},
    {BF::FssPayment, "benefit paid by the social insurance fund", 9, K::Amount, E},
    {BF::TotalPayment, "total", 9, K::Amount, E},
    {BF::Director, "director", 19, K::Text, E},
    {BF::ChiefAccountant, "chief accountant", 19, K::Text, E},
};
static_assert(sizeof(kFields) / sizeof(kFields[0]) == size_t(BF::Count),
              "every field of the blank is declared once");

QString emptyForm(const BlankFieldDef& def) {
    return def.kind == BlankKind::Date ? kEmptyBlankDate : QString(def.width, QLatin1Char(' '));
}

// Device units are whole pixels; a value beyond any page is held at a billion pixels, so that
// an absurd calibration can neither overflow nor divide by zero.
int toDevice(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1e9, 1e9);
    return int(std::nearbyint(v));  // the current rounding mode: halves to the even neighbour
}

int roundHalf(int w) {
    return toDevice(w / 2.0);
}

int printerScale(double mm, int pagePx, double frameMm) {
    if (pagePx <= 0 || !(frameMm > 0) || !std::isfinite(frameMm)) return 0;
    return toDevice(mm * pagePx / frameMm);
}

}  // namespace

const BlankFieldDef& blankFieldDef(BF id) {
    return kFields[int(id)];
}

TBlankFields::TBlankFields() {
    for (const BlankFieldDef& def : kFields)
        if (def.id != BF::OrgName && def.id != BF::OrgAddress && def.id != BF::OrgOgrn)
            values_[int(def.id)] = emptyForm(def);
}

QString& TBlankFields::operator[](BF id) {
    switch (id) {
        case BF::OrgName:
            return OrganisationRequisites.MedOrgName;
        case BF::OrgAddress:
            return OrganisationRequisites.MedOrgAddress;
        case BF::OrgOgrn:
            return OrganisationRequisites.LpuOGRN;
        default:
            return values_[int(id)];
    }
}

const QString& TBlankFields::operator[](BF id) const {
    return const_cast<TBlankFields*>(this)->operator[](id);
}

void TBlankFields::clearPart(BlankPart part) {
    for (const BlankFieldDef& def : kFields)
        if (def.part == part) (*this)[def.id] = emptyForm(def);
    if (part == BlankPart::Medical) WorkplaceKind = 0;
}

bool FormatBlankDate(const QString& text, QString* result) {
    const QString t = trimControl(text);
    auto dateForm = [](int day) {
        if (day == 0) return kEmptyBlankDate;
        const QDate d = dateFromDayNumber(day);
        return QStringLiteral("%1@%2@%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.year(), 4, 10, QLatin1Char('0'));
    };
    double number = 0;
    if (parseNumber(t, &number)) {
        // A number of days (the time of day dropped). Only days that make a date of the years
        // 1 to 9999 are dates.
        const double days = std::trunc(number);
        if (days < -693593 || days > 2958465) return false;
        *result = dateForm(int(days));
        return true;
    }
    QString typed = t;
    typed.replace(QLatin1Char('/'), LocaleFormats::dateSeparator());
    typed.replace(QLatin1Char('-'), LocaleFormats::dateSeparator());
    int day = 0;
    if (!parseShortDate(typed, &day)) return false;
    *result = dateForm(day);
    return true;
}

void PutField(BF field, const QString& value, bool isDate) {
    const int width = blankFieldDef(field).width;
    QString text = value;
    if (isDate) {
        QString date;
        if (FormatBlankDate(text, &date)) text = date;
    }
    // The blank holds single-byte characters: what the code page lacks becomes "?".
    text = toAnsiText(text);
    for (QChar& c : text)
        if (isForbidden(c)) c = QLatin1Char(' ');
    if (text != kEmptyBlankDate) text = CollapseSpaces(text);
    QString& target = BlankFields[field];
    if (target.size() < width) target = target.leftJustified(width, QLatin1Char(' '));
    const int n = qMin(int(text.size()), width);
    target.replace(0, n, text.left(n));
}

QString FormatAmount(double amount, int width) {
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15) return QString();
    QString text = QString::number(amount, 'f', 2);
    const int n = width - int(text.size()) + 1;
    text.replace(QLatin1Char('.'), QString(qMax(0, n), QLatin1Char(' ')));
    if (!text.contains(QLatin1Char(' '))) return QString();
    return text;
}

QString FormatSnils(const QString& text) {
    if (text.size() != 11) return QString();
    return text.left(3) + QLatin1Char('@') + text.mid(3, 3) + QLatin1Char('@') + text.mid(6, 3) +
           QLatin1Char('@') + text.mid(9, 2);
}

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
    if (wholeSheet) return toDevice(mm * pageWidthPx / 210.0);
    return printerScale(mm, pageWidthPx, frameWidthMm);
}

int BlankGeometry::mmToDeviceY(double mm) const {
    if (wholeSheet) return toDevice(mm * pageHeightPx / 297.0);
    return printerScale(mm, pageHeightPx, frameHeightMm);
}

void DrawCells(Canvas& canvas, const BlankGeometry& g, const QString& text, double yMm,
               double xMm) {
    const int marginX = g.marginXPx();
    const int marginY = g.marginYPx();
    const int h = canvas.textHeight(text);
    double shift = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('@')) {
            shift -= g.cellWidthMm / 2;
            continue;
        }
        const QString character(c);
        const int w = canvas.textWidth(character);
        const double cx = xMm + i * g.cellWidthMm + shift;
        const int left = g.mmToDeviceX(cx) - marginX - roundHalf(w);
        const int top = g.mmToDeviceY(yMm) - marginY - roundHalf(h);
        if (g.grid) {
            const int midY = top + roundHalf(h);
            const int midX = left + roundHalf(w);
            canvas.line(0, midY, g.pageWidthPx, midY);
            canvas.line(midX, 0, midX, g.pageHeightPx);
        }
        canvas.textOut(left, top, character);
    }
}
