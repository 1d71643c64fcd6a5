#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QRect>
#include <QString>

// The print font and the destination of a print job: Qt Gui only, so that a program without
// windows can print.

// The print font as the printer canvas holds it: face, size in points, the Windows character
// set, the Windows colour value (0x00BBGGRR) and the style bits.
struct PrintFontState {
    enum StyleBit { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    QString name = QStringLiteral("Arial");
    int size = 9;
    int charset = 1;
    int color = 0;
    int style = 0;

    bool hasStyle(StyleBit bit) const { return (style & bit) != 0; }
    // Sets or clears one style bit and leaves the others as they are.
    void setStyle(StyleBit bit, bool on) { style = on ? (style | bit) : (style & ~bit); }

    // The font as Qt draws it (a size outside 1..1638 points draws at 9 points).
    QFont toFont() const;
    // The colour of a Windows colour value; a value that is no plain RGB colour is black.
    QColor toColor() const;
};

// Where one print job goes and the sheet it prints on. The blank is A4 portrait, always: the
// destination's printable area is the part of that sheet its printer can print on, read for the
// destination itself (never inherited from another printer).
struct PrintTarget {
    enum class Kind { None, Queue, PdfFile };
    Kind kind = Kind::None;
    QString queue;        // printer name in the print service (Kind::Queue)
    QString pdfFile;      // the file a PDF job writes (Kind::PdfFile)
    QMarginsF marginsPt;  // unprintable margins of the A4 sheet: left, top, right, bottom (points)
    int resolutionDpi = 1200;
    int copies = 1;

    bool isValid() const { return kind != Kind::None; }
    // A4 portrait with the unprintable margins.
    QPageLayout pageLayout() const;
    // The printable area in device pixels, measured from the sheet's top-left corner; its size
    // is the page width and height in device pixels.
    QRect printableRectPx() const;
    int pageWidthPx() const { return printableRectPx().width(); }
    int pageHeightPx() const { return printableRectPx().height(); }
    // The printable area in millimetres from the sheet's top-left corner.
    QRectF printableRectMm() const;
    // What the user sees of it: the printer's name or "Печать в файл PDF".
    QString displayName() const;
};

// The printable area of a print service queue on A4 portrait, as the queue's printer description
// gives it to the print service; Kind::None when the service has no such queue.
PrintTarget queueTarget(const QString& name);
// A PDF file: A4 portrait with no margins, the whole sheet printable.
PrintTarget pdfFileTarget(const QString& file);

// The print font that every printer canvas takes (the settings load it; the font dialog changes
// it).
PrintFontState& printFont();
