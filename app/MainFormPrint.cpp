// The main window's print button and the warning marks of the logical check.

#include <QComboBox>
#include <QLineEdit>

#include "FieldWidgets.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PrintDriver.h"
#include "PrintSettings.h"

void TfrmMain::btnPrintClick() {
    if (!entriesAreValid()) return;
    const Certificate shown = certificate();
    TPrintSettings& settings = settings_.PrintSettings;
    const TBlankFields blank = FillBlank(shown, dataSettings().FillType, settings);
    // Old marks and their list are cleared first, so only this check's findings are marked
    // afterwards.
    SetWarningOff();
    checkedFindings_.clear();
    const LogicalCheckResult check = LogicalCheck(blank, shown, dataSettings().FillType);
    checkedFindings_ = check.findings.controlNames();
    SetWarningOn(&check.findings);
    // The marks are shown whether or not printing goes on; the check's mayPrint alone decides
    // whether the print dialog opens.
    if (check.mayPrint) PrintWithDialog(blank, settings);
}
