#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "PrintSettings.h"
#include "PrintTarget.h"

class BlankPrintJob;
class Certificate;

// The certificate files named on a command line, in the order given: a file as it is, a folder
// as its files ending in ".txt" (any letter case), sorted by name, sub-folders not entered. A
// folder without such files is said in `problems`, as is a path that does not exist (it is
// kept, so that reading it says why).
QStringList certificateFilesOf(const QStringList& paths, QStringList* problems);

// Many certificate text files printed as one job of one page per certificate, in the order
// they are added: each page is what "Печать..." prints for that file alone (read as "Реестр ЛН"
// reads it and shown as the main window shows it, with the organisation's requisites of the
// settings; filled as the fill type asks, checked, drawn in the settings' calibration and print
// font). The settings are those given (as loadPrintSettings reads them, with the destination's
// calibration); the job keeps its own copy. A file that cannot be read, that the
// logical check refuses or whose characters would fall outside the sheet or the printable area is
// skipped and named; with `force` the last two are printed and their findings said as warnings.
class BatchPrint {
public:
    struct Options {
        bool force = false;  // print certificates with findings of the check or off the area
        bool grid = false;   // print the grid (and the frame) when the settings have it on
        int fillType = 0;    // the parts of the blank filled, as the settings say
    };
    // `expected`: the number of files to come, for the job's title (one file: "Печать ЛН - "
    // and the patient's names). `report` gets one line per finding, each naming its file.
    // Throws UserError when the calibration cannot place the blank (a frame side of 0 mm).
    BatchPrint(const PrintTarget& target, const ProgramSettings& settings, const Options& options,
               int expected, std::function<void(const QString&)> report);
    ~BatchPrint();
    BatchPrint(const BatchPrint&) = delete;
    BatchPrint& operator=(const BatchPrint&) = delete;

    enum class Outcome {
        Printed,     // drawn on the next page
        Refused,     // skipped: findings of the check, or characters off the sheet or area
        Unreadable,  // skipped: the file cannot be read
    };
    // Reads, checks and draws one certificate on the next page. Throws UserError when the job
    // cannot be begun or a page cannot be drawn.
    Outcome add(const QString& file);
    // Ends the job and hands it to the printer or puts the PDF file in place; a job without
    // pages leaves nothing. Throws UserError with the cause.
    void finish();
    int pages() const { return pages_; }

    // The certificate of a file as the main window shows it after "Открыть ЛН" with these
    // settings (the case-history prefix, the organisation's requisites). Throws UserError when
    // the file cannot be read.
    static Certificate certificateOfFile(const QString& file, const ProgramSettings& settings);

private:
    PrintTarget target_;
    ProgramSettings settings_;
    Options options_;
    int expected_;
    std::function<void(const QString&)> report_;
    bool frame_ = false;
    int pages_ = 0;
    std::unique_ptr<BlankPrintJob> job_;
};
