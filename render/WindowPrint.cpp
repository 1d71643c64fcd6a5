// Printing from the window: the printer dialog on the program's printer object, the grid
// question and the question about characters outside the printable area, then one job.

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "AppInfo.h"
#include "Errors.h"
#include "PrintDriver.h"
#include "PrintJob.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "SystemPrinter.h"

namespace {

void renderOnPrinter(const TBlankFields& fields, TPrintSettings& settings) {
    SystemPrinter& sp = systemPrinter();
    const PrintTarget target = sp.target();
    if (!target.isValid()) sp.ensureReachable();

    // A frame side of 0 mm (confirmed when saving) leaves no scale to place the blank by.
    const QString frameProblem = frameSizeProblem(settings);
    if (!frameProblem.isEmpty()) raiseError(frameProblem);

    // The grid question comes before the job begins, so that a cancelled print leaves neither
    // a job nor an emptied file behind.
    bool frame = false;
    if (settings.PrintGrid) {
        const MsgButton answer = showMessage(applicationTitle(), gridQuestionText(),
                                             MsgIcon::Warning, mbYes | mbNo | mbCancel);
        if (answer == mbYes)
            frame = true;
        else if (answer == mbNo)
            settings.PrintGrid = false;
        else
            return;
    }

    BlankPrintJob job(target, printJobTitle(fields));
    const BlankJob blank = filledBlankJob(fields, job.geometry(settings), settings);
    DrawBlankPage(job, fields, blank, frame);
    const OutsideCharacters outside = job.outsideCharacters(&blank.geometry);
    if (outside.any() && showMessage(applicationTitle(), outsideCharactersQuestion(outside, target),
                                     MsgIcon::Warning, mbYes | mbNo, mbNo) != mbYes)
        return;
    job.finish();
}

}  // namespace

bool ChoosePrinterForBlank(TPrintSettings& settings) {
    SystemPrinter& sp = systemPrinter();
    if (!sp.missingPrinter().isEmpty())
        showMessage(applicationTitle(), missingPrinterText(sp.missingPrinter()), MsgIcon::Warning);
    if (!sp.chooseWithDialog()) return false;
    const QString other = sp.otherPaperChosen();
    if (!other.isEmpty()) {
        showMessage(applicationTitle(),
                    QStringLiteral("Бланк листка нетрудоспособности - лист A4 в книжной "
                                   "ориентации. В окне печати выбрано: %1. Печать идет на лист "
                                   "A4 в книжной ориентации, в масштабе 100 %.")
                        .arg(other),
                    MsgIcon::Information);
        sp.printer().setPageOrientation(QPageLayout::Portrait);
        sp.printer().setPageSize(QPageSize(QPageSize::A4));
    }
    // The chosen destination's calibration: its own saved one, or where none was saved the
    // printable area it reports (a PDF file: the sheet itself).
    applyCalibrationFor(settings, sp.target());
    return true;
}

void PrintWithDialog(const TBlankFields& fields, TPrintSettings& settings) {
    if (!ChoosePrinterForBlank(settings)) return;
    PrintBlank(fields, settings);
}

void PrintBlank(const TBlankFields& fields, TPrintSettings& settings) {
    renderOnPrinter(fields, settings);
}
