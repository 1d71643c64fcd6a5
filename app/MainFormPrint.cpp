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

void TfrmMain::warningsOn(const QStringList& controlNames) {
    for (const QString& name : controlNames) {
        QWidget* control = nullptr;
        for (QWidget* w : findChildren<QWidget*>())
            if (w->window() == this && w->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                control = w;
                break;
            }
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control))
            setWarningMark(control, true);
    }
}

void TfrmMain::SetWarningOn(const TLogicalErrorList* list) {
    if (list) warningsOn(list->controlNames());
}

void TfrmMain::SetWarningOff() {
    for (QWidget* w : findChildren<QWidget*>()) {
        // Controls of this window only (the other windows are its children too); the line edit
        // inside a combo box is part of the box, not a control of its own.
        if (w->window() != this || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) setWarningMark(w, false);
    }
}
