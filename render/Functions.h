#pragma once

#include <QString>

class Canvas;
#include "PrintSettings.h"

// The blank: its field store, the preparation of values, the conversion from millimetres to
// device units and the drawing of characters into cells.

// Every printable field of the blank. Medical part, coupon and last line first, then the
// employer part.
enum class BF {
    // medical part
    PrimaryMark,
    DuplicateMark,
    ContinuationNumber,
    OrgName,
    OrgAddress,
    OrgOgrn,
    IssueDate,
    Surname,
    FirstName,
    Patronymic,
    BirthDate,
    MaleMark,
    FemaleMark,
    ReasonCode,
    AdditionalCode,
    ChangeCode,
    WorkplaceName,
    MainJobMark,
    PartTimeMark,
    MainCertificateNumber,
    JobCentreMark,
    Date1,
    Date2,
    VoucherNumber,
    SanatoriumOgrn,
    Care1Years,
    Care1Months,
    Care1Relation,
    Care1Name,
    Care2Years,
    Care2Months,
    Care2Relation,
    Care2Name,
    PregnancyYesMark,
    PregnancyNoMark,
    RegimenCode,
    RegimenDate,
    HospitalFrom,
    HospitalTo,
    MseReferralDate,
    MseDocumentsDate,
    MseExamDate,
    DisabilityGroup,
    Release1From,
    Release1To,
    Release1Post1,
    Release1Doctor1,
    Release1Post2,
    Release1Doctor2,
    Release2From,
    Release2To,
    Release2Post1,
    Release2Doctor1,
    Release2Post2,
    Release2Doctor2,
    Release3From,
    Release3To,
    Release3Post1,
    Release3Doctor1,
    Release3Post2,
    Release3Doctor2,
    ReturnToWorkDate,
    OtherCode,
    OtherDate,
    NextCertificateNumber,
    HistoryNumber,
    IssuingDoctor,
    // employer part
    EmployerName,
    EmployerMainJobMark,
    EmployerPartTimeMark,
    EmployerNumber1,
    EmployerNumber2,
    SubordinationCode,
    PatientInn,
    Snils,
    ActDate,
    Condition1,
    Condition2,
    Condition3,
    WorkStartDate,
    InsuredYears,
    InsuredMonths,
    UninsuredYears,
    UninsuredMonths,
    BenefitFrom,
    BenefitTo,
    MeanEarnings,
    MeanDailyEarnings,
    EmployerPayment,
    FssPayment,
    TotalPayment,
    Director,
    ChiefAccountant,
    Count
};

enum class BlankKind { Text, Mark, Date, Amount, Snils, Number };
enum class BlankPart { Medical, Employer };

// What a cell carries. The certificate's fields are named by their catalogue names, so that the
// catalogue stays the one list of them; a cell that no single field fills says by which rule it
// is filled.
enum class CellRule {
    // The value of the catalogue field, written as the cell's kind asks: a text or a date
    // through PutField, a number of years or months, a money amount, an insurance number.
    Value,
    // "v" when the code list of the catalogue field holds the cell's item.
    ItemMark,
    // The disability group of the code list: "v" for its item 1, "1" to "3" for items 3 to 5.
    GroupMark,
    // The value of the catalogue field on a certificate that continues another (cbxListType
    // holds the cell's item), nothing otherwise.
    Continuation,
    // One of the organisation's requisites, named by its placeholder; they come from the
    // settings with the certificate.
    Requisite,
};

struct CellSource {
    CellRule rule;
    const char* name;  // the catalogue field, or the placeholder of a requisite
    int item;          // the item a mark or a continuation looks for; 0 otherwise
};

struct BlankFieldDef {
    BF id;
    int width;  // character positions on the blank
    BlankKind kind;
    BlankPart part;
    CellSource carries;
};

// The declaration of every cell, in the order of BF.
const BlankFieldDef& blankFieldDef(BF id);

// The empty date: "  @  @    ".
extern const QString kEmptyBlankDate;

// The field store of the blank, filled from one certificate (FillBlank) and handed by value
// to the check, the renderer, the printer and the preview. Every field is a fixed-width text:
// spaces (dates "  @  @    ") when empty, a value written over it from the left.
class TBlankFields {
public:
    TBlankFields();
    QString& operator[](BF id) { return values_[int(id)]; }
    const QString& operator[](BF id) const { return values_[int(id)]; }
    // Every field of a part to its empty form.
    void clearPart(BlankPart part);

    // The place-of-work kind as the medical part was filled (item of cbxPatientWorkplace, 0 when
    // the part was not filled); kept apart from the two marks, which NoMarksPrint blanks.
    int WorkplaceKind = 0;
    // The organisation's requisites go on the blank: the certificate it was filled from did not
    // say "no requisites".
    bool Requisites = true;

private:
    QString values_[int(BF::Count)];
};

// The blank's field store by the name the rest of the program knows it by.
using BlankFields = TBlankFields;

// Writes a value into a field: the date form when asked for, the characters of the forbidden
// set to spaces, spaces collapsed, cut at the field's width.
void PutField(TBlankFields& fields, BF field, const QString& value, bool isDate,
              const TForbiddenSet& forbidden);
// The form "dd@mm@yyyy" of a date typed as a number of days or in the short date format ("/"
// and "-" taken as the date separator); false when the text is no date.
bool FormatBlankDate(const QString& text, QString* result);
// The cell form of a money amount for a field of that many positions; empty when it does not
// fit.
QString FormatAmount(double amount, int width);
// The cell form "ddd@ddd@ddd@dd" of an 11-character insurance number; empty otherwise.
QString FormatSnils(const QString& text);

// How the millimetres of the blank become device units on one page. On the printer: the
// printable area of the job's destination (its size in device pixels) under the user's
// calibration (the measured frame and margins). On the preview: the image stands for the whole
// A4 sheet and the calibration takes no part.
struct BlankGeometry {
    bool wholeSheet = false;  // the preview image
    int pageWidthPx = 0;
    int pageHeightPx = 0;
    double leftMarginMm = 0;
    double topMarginMm = 0;
    double frameWidthMm = 202;
    double frameHeightMm = 289;
    double cellWidthMm = 4;
    bool grid = false;

    // The printer's page of that size under the calibration and grid setting of the settings.
    static BlankGeometry printer(int pageWidthPx, int pageHeightPx, const TPrintSettings& s);
    // The preview image of that size; cell width and grid from the settings.
    static BlankGeometry preview(int widthPx, int heightPx, const TPrintSettings& s);

    // Device coordinate of a millimetre value, before any margin is taken off; halves round to
    // the even neighbour. 0 on a page of no size or with a frame that is no length.
    int mmToDeviceX(double mm) const;
    int mmToDeviceY(double mm) const;
    // The device units the calibration's margins take off every position (0 on the preview).
    int marginXPx() const { return wholeSheet ? 0 : mmToDeviceX(leftMarginMm); }
    int marginYPx() const { return wholeSheet ? 0 : mmToDeviceY(topMarginMm); }
};

// Draws a text with the centre of its first cell at (x, y) millimetres of the blank onto a
// canvas of that geometry: each character centred in its cell, "@" drawn as half a cell of
// advance, the technological grid when the geometry asks for it.
void DrawCells(Canvas& canvas, const BlankGeometry& geometry, const QString& text, double yMm,
               double xMm);
