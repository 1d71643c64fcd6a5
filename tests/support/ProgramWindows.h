#pragma once

#include <QTest>

#include "Application.h"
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

// The data settings in effect in the running program.
inline const DataSettings& dataInEffect() {
    return application().storage().settings();
}

// The settings in effect in the running program.
inline ProgramSettings& settingsInEffect() {
    return application().settings();
}

// The running program as after a load of the settings that read this save type (or fill
// type), the other value kept. Without a running program nothing is in effect: nothing to do.
inline void useSaveType(int saveType) {
    if (!appWindows().main) return;
    DataSettings data = dataInEffect();
    data.SaveType = quint8(saveType);
    application().storage().use(data);
}
inline void useFillType(int fillType) {
    if (!appWindows().main) return;
    DataSettings data = dataInEffect();
    data.FillType = quint8(fillType);
    application().storage().use(data);
}
