#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading printed PDF files back with poppler's own tools (pdftotext, pdfinfo), independent of
// the code that wrote them.

// Runs a tool and returns its standard output; empty when it failed.
QString runTool(const QString& tool, const QStringList& args);

// Number of pages of a PDF file; -1 when it cannot be read.
int pageCount(const QString& pdf);

struct Glyph {
    QString text;
    double xMm;  // centre of the box, millimetres from the paper's top-left corner
    double yMm;
};

// The characters of the first page as poppler reads them back.
QList<Glyph> readBack(const QString& pdf);

// The character printed nearest to the given point of the paper.
const Glyph* nearest(const QList<Glyph>& glyphs, const QString& text, double x, double y);

// True when the character is printed within 0.1 mm of the point.
bool printedAt(const QList<Glyph>& glyphs, const QString& text, double x, double y);
