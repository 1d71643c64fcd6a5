#pragma once

#include <QString>

class RecordingCanvas;

// The print driver: fills the blank from the main window, lets the user choose the printer and
// draws the whole blank on the printer or on the preview image.

// Clears both parts and fills them from the main window (through certificateForm()) as the
// fill type asks: the medical part for fill types 0 and 2, the employer part for 1 and 2.
void FillBlankFromWindow();

// The printer set-up dialog, then the blank on the printer. Nothing happens when the user
// cancels the dialog.
void PrintWithDialog();

// Draws every row of the blank on the current target (PreviewMode). On the printer this is
// one print job of one page; a failure of the printer throws UserError and leaves no job.
void RenderBlank();

// The title of the print job: "Печать ЛН - " and the patient's names in their full widths.
QString printJobTitle();

// The text of the question asked before printing with the technological grid.
QString gridQuestionText();

// Lets a test watch the printer: while set, every call that goes to the printer's page passes
// through this recording canvas (which forwards it to the real page). nullptr: none.
void setPrinterCanvasTap(RecordingCanvas* tap);
// The recording canvas set by setPrinterCanvasTap; every print job of the program (the test
// page too) passes its drawing through it.
RecordingCanvas* printerCanvasTap();
