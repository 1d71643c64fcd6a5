#pragma once

#include <QString>

#include "BlankRenderer.h"
#include "PrintJob.h"

class BlankPrintJob;
class Certificate;
class RecordingCanvas;
struct OutsideCharacters;

// The print driver: fills the blank from a certificate, lets the user choose the printer and
// prints the blank through the blank renderer.

// The blank filled from the certificate as the fill type of the settings asks (0 "1. Только
// ЛН", 1 "2. Только работодатель", 2 "3. ЛН + работодатель"): the medical part for fill types
// 0 and 2, the employer part for 1 and 2, the other part left empty; the settings' forbidden
// characters as spaces, the marks left out with NoMarksPrint. The requisites the certificate
// carries go on the blank unless it says "no requisites".
TBlankFields FillBlank(const Certificate& certificate, int fillType,
                       const TPrintSettings& settings);

// Printing from the window, on the printer object of the program (render/WindowPrint.cpp, in the
// windows' library quendral_render):
// the printer set-up dialog, then the blank on the printer with the settings given (the
// calibration the choice puts into effect, the grid). Nothing happens when the user cancels
// the dialog.
void PrintWithDialog(const TBlankFields& fields, TPrintSettings& settings);

// The printer choice of every print job of the blank: a stored printer that the system lacks is
// named first; the dialog; a paper other than A4 portrait chosen in it is answered with a
// message and put back to A4; the chosen destination's calibration comes into effect (its own
// saved one; where none was saved, the printable area it reports: a PDF file prints at the
// blank's own millimetres), in `settings`. False when the user cancels the dialog.
bool ChoosePrinterForBlank(TPrintSettings& settings);
// The warning that the printer of the settings is not in the system.
QString missingPrinterText(const QString& printer);

// The filled blank printed: one print job of one page on the destination the
// printer object holds (BlankPrintJob), after the grid question and, when characters would fall
// outside the sheet or the printable area, after the question whether to print anyway; a
// failure of the printer or the print service throws UserError and leaves no job. The blank is
// placed by the calibration of `settings`; declining the grid switches it off there.
void PrintBlank(const TBlankFields& fields, TPrintSettings& settings);

// The job of a filled blank on a page of that geometry: the requisites unless its certificate
// said not to print them, the coupon and the last line as the settings say.
BlankJob filledBlankJob(const TBlankFields& fields, const BlankGeometry& geometry,
                        const TPrintSettings& settings);

// The filled blank on the next page of a job, in the print font of the printer object, on a
// white solid brush; `frame`: first the frame around the printable area that a print with the
// grid has. Many pages make one job of many certificates.
void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const BlankJob& blank,
                   bool frame);
// The characters that DrawBlankPage would put outside the sheet or the printable area of the
// job's destination, measured without drawing.
OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const BlankJob& blank);
// The same for a filled blank on the job's pages under the calibration of the settings.
void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const TPrintSettings& settings,
                   bool frame);
OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const TPrintSettings& settings);

// The title of the print job: "Печать ЛН - " and the patient's names, single spaces between.
QString printJobTitle(const TBlankFields& fields);

// The text of the question asked before printing with the technological grid.
QString gridQuestionText();

