#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "PrintTarget.h"

class QPrinter;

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
    const QString& missingPrinter() {
        settle();
        return missing_;
    }
    void setMissingPrinter(const QString& name) { missing_ = name; }

    // The selection of a printer put off until the printer object is first used: `select` runs
    // once, before the first call that reads or changes the printer or missingPrinter() (the
    // print font is not the printer's: it does not wait). Opening the system's print service
    // costs the start of the program what the user does not need before printing. A later
    // call replaces a selection that has not run yet.
    void selectWhenFirstUsed(std::function<void()> select) { pending_ = std::move(select); }
    // Drops a selection put off (a selection made now replaces it).
    void dropPendingSelection() { pending_ = nullptr; }
    // True while a selection is put off.
    bool selectionPending() const { return bool(pending_); }
    // Runs the selection put off, if any.
    void settle();

    // The destination of the next job, as the printer object stands: the selected queue with
    // its own printable area on A4, or the PDF file. Kind::None when no printer is reached.
    PrintTarget target();
    // Empty when the printer object asks for A4 portrait; otherwise what else it asks for, as
    // the user chose it in the printer dialog (for the message that the blank is A4).
    QString otherPaperChosen();

    // The print font of every printer canvas (printFont()).
    PrintFontState& font() { return printFont(); }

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
    QString missing_;
    std::function<void()> pending_;
};

inline SystemPrinter& systemPrinter() {
    return SystemPrinter::instance();
}
