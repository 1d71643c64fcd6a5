#pragma once

#include "AppWindows.h"

// The windows of the running program.
AppWindows& appWindows();

// Sets the application title and creates the ten windows in their fixed order: the main
// window first, then the settings window (which loads the settings), the data module, the
// information window, the preview, the password prompt, the support window, the database
// configuration window (which connects), the register window and the query check window.
// The main window is not shown here.
void createApplicationWindows();
// Frees every window (at program end, and between tests).
void destroyApplicationWindows();

// Loads Qt's Russian translation so that standard buttons read "Да", "Нет", "Отмена", "OK".
// Returns false when the translation is not installed.
bool installRussianTranslation();

// The title set at the very start, before the version is known.
extern const char* const kInitialApplicationTitle;
