#pragma once

#include <QString>

#include "Functions.h"

class Canvas;

// The two layouts of the blank: how the values of the main window fill the fields of the
// medical part (with the coupon and the last line) and of the employer part, and where their
// rows lie on the paper.

// The values of the medical part as the main window shows them. Items are the selected item of
// a drop-down list (0 the empty first item, -1 none); texts are the texts shown.
struct MedicalValues {
    int listType = 0;  // cbxListType
    QString continuationNumber;
    QString orgName;  // the settings window's requisites
    QString orgAddress;
    QString orgOgrn;
    QString issueDate;
    QString surname;
    QString firstName;
    QString patronymic;
    QString birthDate;
    int sex = 0;
    QString reasonCode;  // whole item texts of the code lists
    QString additionalCode;
    QString changeCode;
    QString workplaceName;
    int workplaceKind = 0;
    QString mainCertificateNumber;
    int registered = 0;  // cbxIsRegistered
    QString date1;
    QString date2;
    QString voucherNumber;
    QString sanatoriumOgrn;
    QString care1Years, care1Months, care1Relation, care1Name;
    QString care2Years, care2Months, care2Relation, care2Name;
    int pregnancy = 0;
    QString regimenCode;
    QString regimenDate;
    QString hospitalFrom;
    QString hospitalTo;
    QString mseReferralDate;
    QString mseDocumentsDate;
    QString mseExamDate;
    int disabilityGroup = 0;  // cbxIsInvalid
    QString releaseFrom[3];
    QString releaseTo[3];
    QString releasePost1[3];
    QString releaseDoctor1[3];
    QString releasePost2[3];
    QString releaseDoctor2[3];
    QString returnToWorkDate;
    QString otherCode;
    QString otherDate;
    QString nextCertificateNumber;
    QString historyNumber;
    QString issuingDoctor;
};

// The values of the employer part: texts as shown, the employer type as its item, numbers and
// money as the numeric values of their edits.
struct EmployerValues {
    QString employerName;
    int employerType = 0;
    QString employerNumber1;
    QString employerNumber2;
    QString subordinationCode;
    QString inn;
    QString snils;
    QString actDate;
    QString condition1, condition2, condition3;
    QString workStartDate;
    double insuredYears = 0;
    double insuredMonths = 0;
    double uninsuredYears = 0;
    double uninsuredMonths = 0;
    QString benefitFrom;
    QString benefitTo;
    double meanEarnings = 0;
    double meanDailyEarnings = 0;
    double employerPayment = 0;
    double fssPayment = 0;
    double totalPayment = 0;
    QString director;
    QString chiefAccountant;
};

void ClearMedicalPart();
void FillMedicalPart(const MedicalValues& v);
void ClearEmployerPart();
void FillEmployerPart(const EmployerValues& v);

// One page of the blank being drawn: the canvas, its geometry and the filled blank.
struct BlankPage {
    Canvas& canvas;
    const BlankGeometry& geometry;
    const TBlankFields& fields;
    // DrawCells of a text on this page.
    void cells(const QString& text, double yMm, double xMm) const {
        DrawCells(canvas, geometry, text, yMm, xMm);
    }
};

// The rows of the blank as they are drawn: medical part rows 1 to 31, employer rows E1 to E11,
// coupon rows 32 to 39, last line rows 40 to 42.
void DrawMedicalRows(const BlankPage& page, bool noRequisites);
void DrawEmployerRows(const BlankPage& page);
void DrawCouponRows(const BlankPage& page);
void DrawLastLineRows(const BlankPage& page);
