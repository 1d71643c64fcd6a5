#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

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

// The printable area of a print service queue on A4 portrait, read from a printer object of its
// own; Kind::None when the service has no such queue.
PrintTarget queueTarget(const QString& name);
// A PDF file: A4 portrait with no margins, the whole sheet printable.
PrintTarget pdfFileTarget(const QString& file);

// The printer object of the program: one QPrinter for the whole process, with the printer the
// user chose and the font that every printer canvas takes. Where the system has no printer, it
// prints into a PDF file once an output file has been chosen.
class SystemPrinter {
public:
    static SystemPrinter& instance();

    // The printer itself (created at the first use).
    QPrinter& printer();

    // Names of the printers installed in the system, in the system's order.
    static QStringList printerNames();
    // Selects an entry of printerNames(); -1 selects the default printer. Returns false, and
    // selects nothing, when the system refuses the index.
    bool setPrinterIndex(int index);
    // Index of the selected printer in printerNames(); -1 for the default printer or a file.
    int printerIndex();
    // Selects a printer of the system by its name; false, and nothing selected, when the system
    // has no printer of that name.
    bool setPrinterName(const QString& name);
    // Name of the selected printer; empty when the output goes into a PDF file.
    QString printerName();

    // The printer stored in the settings that the system no longer has (empty when none). The
    // load keeps the name so that it is never replaced silently; choosing a printer in the
    // printer dialog clears it.
    const QString& missingPrinter() const { return missing_; }
    void setMissingPrinter(const QString& name) { missing_ = name; }

    // The destination of the next job, as the printer object stands: the selected queue with
    // its own printable area on A4, or the PDF file. Kind::None when no printer is reached.
    PrintTarget target();
    // Empty when the printer object asks for A4 portrait; otherwise what else it asks for, as
    // the user chose it in the printer dialog (for the message that the blank is A4).
    QString otherPaperChosen();

    PrintFontState& font() { return font_; }

    // True when a print job can be started: a printer of the system is selected, or the output
    // goes into a named PDF file.
    bool reachable();
    // Throws UserError when no printer can be reached.
    void ensureReachable();
    // Width and height of the printable area of target() in device pixels; 0 when no printer is
    // reached.
    int pageWidthPx();
    int pageHeightPx();

    // The printer set-up dialog on this printer (through the prompter); true when confirmed.
    // A confirmed choice clears missingPrinter().
    bool chooseWithDialog();

    // Back to a new printer object with the default font (program start; tests).
    void reset();

private:
    SystemPrinter();
    std::unique_ptr<QPrinter> printer_;
    PrintFontState font_;
    QString missing_;
};

inline SystemPrinter& systemPrinter() {
    return SystemPrinter::instance();
}
