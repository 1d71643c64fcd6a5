#pragma once

#include <QColor>
#include <QFont>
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

    PrintFontState& font() { return font_; }

    // True when a print job can be started: a printer of the system is selected, or the output
    // goes into a named PDF file.
    bool reachable();
    // Throws UserError when no printer can be reached.
    void ensureReachable();
    // Width and height of the printable area in device pixels; 0 when no printer is reached.
    int pageWidthPx();
    int pageHeightPx();

    // The printer set-up dialog on this printer (through the prompter); true when confirmed.
    bool chooseWithDialog();

    // Back to a new printer object with the default font (program start; tests).
    void reset();

private:
    SystemPrinter();
    std::unique_ptr<QPrinter> printer_;
    PrintFontState font_;
};

inline SystemPrinter& systemPrinter() {
    return SystemPrinter::instance();
}
