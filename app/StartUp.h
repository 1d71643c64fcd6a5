#pragma once

#include "AppWindows.h"

class Application;

// The running program, made by createApplicationWindows.
Application& application();
// The windows of the running program (none before createApplicationWindows).
AppWindows& appWindows();

// Makes the running program (Application): the settings loaded, the ten windows created in
// their fixed order. The main window is not shown here.
void createApplicationWindows();
// Ends the running program's object and frees every window (at program end, and between
// tests).
void destroyApplicationWindows();

// The program's icon for all its windows, read from the program's resources when it is first
// drawn (the window system may never ask for it).
void setApplicationIcon();

// Loads Qt's Russian translation so that standard buttons read "Да", "Нет", "Отмена", "OK".
// Returns false when the translation is not installed.
bool installRussianTranslation();

// The title set at the very start, before the version is known.
extern const char* const kInitialApplicationTitle;
