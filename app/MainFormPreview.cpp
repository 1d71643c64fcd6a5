// The main window's preview and settings buttons.

#include "Config.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PasswordCheck.h"
#include "Preview.h"
#include "PrintDriver.h"
#include "Prompts.h"
#include "StartUp.h"

void TfrmMain::btnPreviewClick() {
    if (!entriesAreValid()) return;
    FillBlank(certificate());
    PrintPreview();
    // The preview's own print button may have checked the certificate meanwhile: the marks
    // show the findings of the most recent check.
    SetWarningOff();
    if (LogicalErrorsFound) SetWarningOn(LogicalErrorList.get());
}

void TfrmMain::PrintPreview() {
    TfrmPreview* preview = appWindows().preview;
    preview->setBlank(BlankFields, !NoRequisitesFlag);
    // Printing from the preview checks the certificate first; the marks come after the window.
    preview->setPrintHandler([] {
        if (LogicalCheck()) PrintWithDialog();
    });
    preview->ShowModal();
}

void TfrmMain::btnConfigClick() {
    // The lock is read anew every time: it may have been set since the last opening.
    const QString lock = readSettingsLock();
    if (!lock.isEmpty() && !ConfirmPassword(lock)) return;
    prompter().execModal(appWindows().config);
}
