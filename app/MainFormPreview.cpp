// The main window's preview and settings buttons.

#include "AppWindows.h"
#include "Config.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PasswordCheck.h"
#include "Preview.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "SystemPrinter.h"

void TfrmMain::btnPreviewClick() {
    if (!entriesAreValid()) return;
    PrintPreview(FillBlank(certificate(), dataSettings().FillType, settings_.PrintSettings));
    // The preview's own print button may have checked the certificate meanwhile: the marks
    // show the findings of the most recent check.
    SetWarningOff();
    warningsOn(checkedFindings_);
}

void TfrmMain::PrintPreview(const TBlankFields& blank) {
    TfrmPreview* preview = windows_->preview;
    if (!preview) return;
    // The preview draws with the calibration of the printer selected: the stored printer is
    // selected now if nothing has used the printer since the start.
    systemPrinter().settle();
    preview->setBlank(blank, !NoRequisitesFlag, settings_.PrintSettings);
    // Printing from the preview checks the certificate first; the marks come after the window.
    preview->setPrintHandler([this, blank] {
        // A check stopped by a field that holds no date leaves no findings of an earlier run.
        checkedFindings_.clear();
        const LogicalCheckResult check = LogicalCheck(blank, certificate(), dataSettings().FillType);
        checkedFindings_ = check.findings.controlNames();
        if (check.mayPrint) PrintWithDialog(blank, settings_.PrintSettings);
    });
    preview->ShowModal();
}

void TfrmMain::btnConfigClick() {
    // The lock is read anew every time: it may have been set since the last opening.
    const QString lock = readSettingsLock();
    if (!lock.isEmpty() && !ConfirmPassword(lock)) return;
    if (windows_->config) prompter().execModal(windows_->config);
}
