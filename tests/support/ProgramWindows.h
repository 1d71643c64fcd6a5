#pragma once

#include <QTest>

#include "MainForm.h"
#include "StartUp.h"
#include "TestEnvironment.h"

// The program as a clerk first sees it: no stored settings, the ten windows created in their
// order, the main window shown. False when the main window never became visible.
inline bool showProgramAtFirstStart() {
    clearSettingsStore();
    createApplicationWindows();
    appWindows().main->show();
    return QTest::qWaitForWindowExposed(appWindows().main);
}
