#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Reading printed PDF files back with poppler's own tools (pdftotext, pdfinfo), independent of
// the code that wrote them.

// Runs a tool and returns its standard output; empty when it failed.
QString runTool(const QString& tool, const QStringList& args);

// Number of pages of a PDF file; -1 when it cannot be read.
int pageCount(const QString& pdf);

// The document title of a PDF file (pdfinfo's "Title:"); empty when it has none.
QString pdfTitle(const QString& pdf);

struct Glyph {
    QString text;
    double xMm;  // centre of the box, millimetres from the paper's top-left corner
    double yMm;
    QRectF boxMm = QRectF();  // the word's whole box as read back, millimetres
};

// The characters of one page (the first unless another is named) as poppler reads them back.
QList<Glyph> readBack(const QString& pdf, int page = 1);

// The character printed nearest to the given point of the paper.
const Glyph* nearest(const QList<Glyph>& glyphs, const QString& text, double x, double y);

// True when the character is printed within 0.1 mm of the point.
bool printedAt(const QList<Glyph>& glyphs, const QString& text, double x, double y);

// Where a calibration (the four measurements of the test frame, millimetres) puts glyphs whose
// nominal places are given, on a printer whose printable area is areaMm of the sheet.
QList<Glyph> placedBy(const QList<Glyph>& nominal, const QRectF& areaMm, double leftMm,
                      double topMm, double frameWidthMm, double frameHeightMm);

// Empty when every expected glyph was printed, with the same text, within 0.1 mm of its place
// in x and in y, and nothing else was printed; otherwise what is wrong, with the worst glyph.
// The largest offset found goes to worstMm when given.
QString misplaced(const QList<Glyph>& printed, const QList<Glyph>& expected,
                  double* worstMm = nullptr);

// The outer edges of the one-pixel frame around the printable area on the first page of a
// test page, millimetres from the sheet's corner, as poppler renders the page at 1200 dpi
// (the darkest pixels farthest out along the lines through the middle of the sheet); an
// empty rectangle when no frame is found.
QRectF measuredFrameMm(const QString& pdf);
