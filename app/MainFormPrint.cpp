// The main window's print button and the warning marks of the logical check.

#include <QComboBox>
#include <QLineEdit>

#include "FieldWidgets.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PrintDriver.h"

void TfrmMain::btnPrintClick() {
    if (!entriesAreValid()) return;
    const Certificate shown = certificate();
    FillBlank(shown);
    SetWarningOff();
    const bool mayPrint = LogicalCheck(shown);
    SetWarningOn(LogicalErrorList.get());
    if (mayPrint) PrintWithDialog();
}
