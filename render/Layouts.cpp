/*
 * Fills the cells of the blank's medical and employer parts from a certificate and draws the rows
 * of each part at fixed millimetre positions on the page. Filling clears one part, then walks
 * every declared cell (blankFieldDef) of that part. fillCell first applies the cell's rule (item
 * mark, group mark, continuation, requisite); only cells with the Value rule are formatted by
 * their kind. The Draw functions read the filled fields through a BlankPage and join several cells
 * of one printed row into one string, with runs of spaces between them. fillPart clears and writes
 * only the cells of the part it is given, so filling one part leaves the other's cells as they
 * were.
 */
#include "Layouts.h"

#include "Certificate.h"
#include "Functions.h"
#include "LocaleFormats.h"
#include "PrintSettings.h"

namespace {

// A run of n spaces that pushes the next cell of a row along. For example, sp(3) leaves three
// blank positions between the birth date and the male mark; n of zero gives an empty string.
QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

QString sourceName(const CellSource& source) {
    return QString::fromUtf8(source.name);
}

// The disability group's mark for an item of cbxIsInvalid: "v" for item 1 (the group set
// without a number), the digits 1 to 3 for the groups of items 3 to 5; none otherwise.
QChar groupDigit(int item) {
    if (item == 1) return QLatin1Char('v');
    // Item 3 gives '0' + 1 = '1' and item 5 gives '3'. Item 2, and any item outside 1 to 5, falls
    // through to the null QChar, which fillCell takes as no mark.
    if (item >= 3 && item <= 5) return QLatin1Char(char('0' + item - 2));
    return QChar();
}

// One cell filled from the certificate as its declaration says.
void fillCell(TBlankFields& fields, const BlankFieldDef& def, const Certificate& c,
              const TForbiddenSet& forbidden) {
    // Every rule below reads the certificate field whose name comes from the cell's declared
    // source.
    const QString field = sourceName(def.carries);
    switch (def.carries.rule) {
        case CellRule::ItemMark:
            // The cell gets "v" only when the chosen item equals the item it stands for; otherwise
            // it keeps the value that clearing left in it.
            if (c.item(field) == def.carries.item) fields[def.id] = QStringLiteral("v");
            return;
        case CellRule::GroupMark: {
            const QChar mark = groupDigit(c.item(field));
            if (!mark.isNull()) fields[def.id] = QString(mark);
            return;
        }
        case CellRule::Continuation:
            // The text is printed only when the certificate's list type equals the cell's declared
            // item, so a cell tied to one list type stays empty for the others.
            if (c.item(QStringLiteral("cbxListType")) == def.carries.item)
                PutField(fields, def.id, c.text(field), false, forbidden);
            return;
        case CellRule::Requisite:
            // Requisite cells take their text from the certificate's organisation data, not from
            // its text fields.
            PutField(fields, def.id, c.organisation(field), false, forbidden);
            return;
        case CellRule::Value:
            // Only the Value rule reaches the second switch, which formats by the cell's kind.
            break;
    }
    switch (def.kind) {
        case BlankKind::Text:
        case BlankKind::Mark:
            PutField(fields, def.id, c.text(field), false, forbidden);
            break;
        case BlankKind::Date:
            // Dates are the only kind that passes true as PutField's fourth argument; text and
            // marks pass false.
            PutField(fields, def.id, c.text(field), true, forbidden);
            break;
        case BlankKind::Number: {
            // Years and months: nothing for 0, else the shortest decimal text of the number.
            const double n = c.number(field);
            if (n != 0) PutField(fields, def.id, formatGeneral(n), false, forbidden);
            break;
        }
        case BlankKind::Amount: {
            // The amount is spread over def.width cells. It is written directly rather than
            // through PutField, so the forbidden set is not applied to it, and an empty result
            // leaves the cell untouched.
            const QString cells = FormatAmount(c.number(field), def.width);
            if (!cells.isEmpty()) fields[def.id] = cells;
            break;
        }
        case BlankKind::Snils: {
            const QString cells = FormatSnils(c.text(field));
            if (!cells.isEmpty()) fields[def.id] = cells;
            break;
        }
    }
}

void fillPart(TBlankFields& fields, BlankPart part, const Certificate& c,
              const TForbiddenSet& forbidden) {
    // The part is cleared first so that cells whose rule writes nothing keep no value from an
    // earlier fill: unchosen marks, zero numbers, empty amounts.
    fields.clearPart(part);
    // Every declared cell is visited in BF order, and only those of this part are filled.
    for (int i = 0; i < int(BF::Count); ++i) {
        const BlankFieldDef& def = blankFieldDef(BF(i));
        if (def.part == part) fillCell(fields, def, c, forbidden);
    }
}

}  // namespace

void ClearMedicalPart(TBlankFields& fields) {
    fields.clearPart(BlankPart::Medical);
}

void ClearEmployerPart(TBlankFields& fields) {
    fields.clearPart(BlankPart::Employer);
}

void FillMedicalPart(TBlankFields& fields, const Certificate& certificate,
                     const TPrintSettings& settings) {
    fillPart(fields, BlankPart::Medical, certificate, settings.ForbiddenSet);
    // The check needs the kind of workplace even where its marks are not printed.
    fields.WorkplaceKind = certificate.item(sourceName(blankFieldDef(BF::MainJobMark).carries));
    // After filling, every medical cell of kind Mark is overwritten with a single space, which
    // replaces whatever fillCell wrote there.
    if (settings.NoMarksPrint)
        for (int i = 0; i < int(BF::Count); ++i) {
            const BlankFieldDef& def = blankFieldDef(BF(i));
            if (def.part == BlankPart::Medical && def.kind == BlankKind::Mark)
                fields[def.id] = QStringLiteral(" ");
        }
}

void FillEmployerPart(TBlankFields& fields, const Certificate& certificate,
                      const TPrintSettings& settings) {
    fillPart(fields, BlankPart::Employer, certificate, settings.ForbiddenSet);
}

void DrawMedicalRows(const BlankPage& page, bool noRequisites) {
    // f gives the stored text of a cell by its id; each row below is one concatenated string.
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    // cells takes the text, then the row's distance from the top and the start from the left, in
    // millimetres. Here the primary mark sits 11.3 mm down and 68 mm across.
    page.cells(f(BF::PrimaryMark), 11.3, 68);
    page.cells(f(BF::DuplicateMark), 16.3, 68);
    page.cells(f(BF::ContinuationNumber), 14.4, 104);
    // With noRequisites the three organisation rows are skipped, and the issue date goes with them
    // because it shares the row with the OGRN.
    if (!noRequisites) {
        page.cells(f(BF::OrgName), 21.6, 56);
        page.cells(f(BF::OrgAddress), 28.6, 56);
        page.cells(f(BF::IssueDate) + sp(1) + f(BF::OrgOgrn), 35.6, 72);
    }
    page.cells(f(BF::Surname), 43.1, 56);
    page.cells(f(BF::FirstName), 49.1, 56);
    page.cells(f(BF::Patronymic), 55.1, 56);
    // The row is a single string, so the length of each field's text moves every cell after it. A
    // birth date of another length would shift the sex marks and the three codes.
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
    // The disability group sits at 126.6 mm, between the referral row and the documents row, but
    // at 148 mm across on the right.
    page.cells(f(BF::DisabilityGroup), 126.6, 148);
    // The release fields are joined with no spaces, so the width of each field's own text decides
    // where the next one begins.
    page.cells(
        f(BF::Release1From) + f(BF::Release1To) + f(BF::Release1Post1) + f(BF::Release1Doctor1),
        146.1, 10);
    // The 18 spaces skip the from and to positions, so the second post and doctor start at the
    // same place as the first post and doctor in the row above.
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
    // This shares the 177.1 mm row with the return-to-work date, 58 mm further right.
    page.cells(f(BF::OtherCode) + sp(1) + f(BF::OtherDate), 177.1, 110);
    page.cells(f(BF::NextCertificateNumber), 184.1, 52);
}

void DrawEmployerRows(const BlankPage& page) {
    const auto f = [&page](BF id) -> const QString& { return page.fields[id]; };
    const QString at = QStringLiteral("@");
    page.cells(f(BF::EmployerName), 191.6, 12);
    // The employer's workplace marks are drawn at 191.4 mm, nearly on the employer-name row,
    // starting at 144 mm.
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
    // The coupon repeats the marks, continuation number and names of the medical part at its own
    // positions lower on the sheet.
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
    // The last line repeats the workplace marks and the main certificate number; all three sit on
    // nearly the same height, 291.2 to 291.4 mm.
    page.cells(f(BF::MainJobMark), 291.2, 24);
    page.cells(f(BF::PartTimeMark), 291.2, 56);
    page.cells(f(BF::MainCertificateNumber), 291.4, 80);
}
