#pragma once

class TfrmMain;
class TfrmConfig;
class TfrmData;
class TfrmAbout;
class TfrmPreview;
class TfrmPasswordCheck;
class TfrmSupport;
class TfrmParamSet;
class TfrmDBGrid;
class TfrmCheckQuery;

// The windows of the program; each is created once at start and lives until the end.
struct AppWindows {
    TfrmMain* main = nullptr;
    TfrmConfig* config = nullptr;
    TfrmData* data = nullptr;
    TfrmAbout* about = nullptr;
    TfrmPreview* preview = nullptr;
    TfrmPasswordCheck* passwordCheck = nullptr;
    TfrmSupport* support = nullptr;
    TfrmParamSet* paramSet = nullptr;
    TfrmDBGrid* dbGrid = nullptr;
    TfrmCheckQuery* checkQuery = nullptr;
};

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
