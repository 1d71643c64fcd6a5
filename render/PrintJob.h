#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "Canvas.h"
#include "Functions.h"
#include "PrintTarget.h"

class QPdfWriter;
class QPainter;
class PainterCanvas;
class BoxCanvas;
class MeasureCanvas;
struct TPrintSettings;

// Characters of a job that the calibration puts where the printer cannot print them.
struct OutsideCharacters {
    int offSheet = 0;       // beyond an edge of the A4 sheet
    double offSheetMm = 0;  // the farthest of them, millimetres beyond the edge
    int offPrintable = 0;   // beyond the printable area of the destination (sheet included)
    double offPrintableMm = 0;
    // Of offPrintable: those whose own place on the blank lies inside the printable area too
    // (the calibration moved them out), and those whose place lies outside it (the printer
    // cannot print so near the edge, whatever the calibration).
    int movedOut = 0;
    int beyondPrinter = 0;
    // One blank row of characters outside the printable area: its part and its place on the
    // sheet (millimetres from the top edge, to a tenth).
    struct Row {
        BlankSection part = BlankSection::Other;
        double yMm = 0;
        int characters = 0;
        bool operator==(const Row& o) const { return part == o.part && yMm == o.yMm; }
    };
    QList<Row> rows;  // in the order drawn
    bool any() const { return offPrintable > 0; }
};

// One print job on one destination. Its pages are drawn into a PDF file laid out as the
// destination's printable area on an A4 portrait sheet, at the destination's resolution; finish()
// hands the file to the print service with the blank's own job options (A4, 100 %), or puts it
// in place as the chosen PDF file. A job that is not finished leaves nothing behind: no job in
// the service, no file. Every page can hold a blank, so one job can print many certificates.
class BlankPrintJob {
public:
    // Throws UserError when the destination cannot take a job now (no printer, a queue that
    // rejects jobs, a stopped printer, no print service).
    BlankPrintJob(const PrintTarget& target, const QString& title);
    ~BlankPrintJob();
    BlankPrintJob(const BlankPrintJob&) = delete;
    BlankPrintJob& operator=(const BlankPrintJob&) = delete;

    const PrintTarget& target() const { return target_; }
    const QString& title() const { return title_; }
    // The printable area of every page in device pixels.
    int pageWidthPx() const { return widthPx_; }
    int pageHeightPx() const { return heightPx_; }
    // The geometry of the blank on these pages under the calibration of the settings.
    BlankGeometry geometry(const TPrintSettings& settings) const;

    // The canvas of the next page; the first call begins the document. While a test has set a
    // printer canvas tap, every call passes through it. Throws UserError when the document
    // cannot be begun.
    Canvas& newPage();
    // The characters drawn on the page begun last (the turned texts of the test page aside)
    // that lie outside the printable area or the sheet. `geometry`: the blank's geometry they
    // were drawn in, which tells their own places on the blank (without it, their places are
    // taken as their own).
    OutsideCharacters outsideCharacters(const BlankGeometry* geometry = nullptr) const;
    // The characters that drawing a page would put outside the printable area or the sheet,
    // measured in this job's fonts and device without drawing anything: `draw` is run on a
    // canvas that only measures. Pages drawn before are not counted.
    OutsideCharacters measureOutside(const std::function<void(Canvas&)>& draw,
                                     const BlankGeometry* geometry = nullptr) const;
    // Ends the document and hands it over; throws UserError with the cause when the printer or
    // the file does not take it.
    void finish();

private:
    void discard();

    PrintTarget target_;
    QString title_;
    QString file_;  // the document being drawn
    int widthPx_ = 0;
    int heightPx_ = 0;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> page_;
    std::unique_ptr<BoxCanvas> boxes_;
    mutable std::unique_ptr<MeasureCanvas> measure_;  // kept: its widths serve every page
    bool begun_ = false;
    bool finished_ = false;
};

// What is said of characters outside the sheet or the printable area: where they fall, why
// (the calibration moved them, or the printer cannot print so near the edge), the blank rows
// concerned and the settings that leave those rows out.
QString outsideCharactersText(const OutsideCharacters& outside, const PrintTarget& target);
// The question asked before printing them: that text and "Все равно печатать?".
QString outsideCharactersQuestion(const OutsideCharacters& outside, const PrintTarget& target);

class RecordingCanvas;

// Lets a test watch the printer: while set, every call that goes to the printer's page passes
// through this recording canvas (which forwards it to the real page). nullptr: none.
void setPrinterCanvasTap(RecordingCanvas* tap);
// The recording canvas set by setPrinterCanvasTap; every print job of the program (the test
// page too) passes its drawing through it.
RecordingCanvas* printerCanvasTap();
