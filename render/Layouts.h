#pragma once

#include <QString>

#include "Functions.h"

class Canvas;
class Certificate;

// The two layouts of the blank: how a certificate fills the cells of the medical part (with the
// coupon and the last line) and of the employer part, and where their rows lie on the paper.
// What each cell carries is declared with the cell (blankFieldDef).

void ClearMedicalPart(TBlankFields& fields);
// The medical part cleared and filled from the certificate, the characters of the settings'
// forbidden set as spaces; with NoMarksPrint its marks stay blank.
void FillMedicalPart(TBlankFields& fields, const Certificate& certificate,
                     const TPrintSettings& settings);
void ClearEmployerPart(TBlankFields& fields);
void FillEmployerPart(TBlankFields& fields, const Certificate& certificate,
                      const TPrintSettings& settings);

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
