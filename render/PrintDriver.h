#pragma once

#include <QString>

#include "BlankRenderer.h"

class BlankPrintJob;
class Certificate;
class RecordingCanvas;
struct OutsideCharacters;

// The print driver: fills the blank from a certificate, lets the user choose the printer and
// prints the blank through the blank renderer.

// Clears both parts and fills them from the certificate as the fill type asks: the medical part
// for fill types 0 and 2, the employer part for 1 and 2. The requisites go on the blank unless
// the certificate says "no requisites".
void FillBlank(const Certificate& certificate, int fillType);

// Printing from the window, on the printer object of the program (render/WindowPrint.cpp, in the
// windows' library quendral_render):
// the printer set-up dialog, then the blank on the printer. Nothing happens when the user
// cancels the dialog.
void PrintWithDialog();

// The printer choice of every print job of the blank: a stored printer that the system lacks is
// named first; the dialog; a paper other than A4 portrait chosen in it is answered with a
// message and put back to A4; the chosen destination's calibration comes into effect (its own
// saved one; where none was saved, the printable area it reports: a PDF file prints at the
// blank's own millimetres). False when the user cancels the dialog.
bool ChoosePrinterForBlank();
// The warning that the printer of the settings is not in the system.
QString missingPrinterText(const QString& printer);

// The blank as BlankFields holds it, printed: one print job of one page on the destination the
// printer object holds (BlankPrintJob), after the grid question and, when characters would fall
// outside the sheet or the printable area, after the question whether to print anyway; a
// failure of the printer or the print service throws UserError and leaves no job.
void PrintBlank();

// The job of the blank as FillBlank left it on a page of that geometry: the requisites unless
// its certificate said not to print them, the coupon and the last line as the settings say.
BlankJob filledBlankJob(const BlankGeometry& geometry);

// The filled blank on the next page of a job, in the print font of the printer object, on a
// white solid brush; `frame`: first the frame around the printable area that a print with the
// grid has. Many pages make one job of many certificates.
void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const BlankJob& blank,
                   bool frame);
// The characters that DrawBlankPage would put outside the sheet or the printable area of the
// job's destination, measured without drawing.
OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const BlankJob& blank);
// The same for BlankFields as FillBlank left it, on the job's pages under the calibration of the
// settings.
void DrawBlankPage(BlankPrintJob& job, bool frame);
OutsideCharacters BlankPageOutside(const BlankPrintJob& job);

// The title of the print job: "Печать ЛН - " and the patient's names, single spaces between.
QString printJobTitle();

// The text of the question asked before printing with the technological grid.
QString gridQuestionText();

// Lets a test watch the printer: while set, every call that goes to the printer's page passes
// through this recording canvas (which forwards it to the real page). nullptr: none.
void setPrinterCanvasTap(RecordingCanvas* tap);
// The recording canvas set by setPrinterCanvasTap; every print job of the program (the test
// page too) passes its drawing through it.
RecordingCanvas* printerCanvasTap();
