#pragma once

#include "AppWindows.h"
#include "CertificateStore.h"

// The running program: it loads the settings and keeps them in effect, keeps the data settings
// in effect with the certificate store they choose, creates the windows in their fixed order and
// hands each one what it works with. The windows live until the object is destroyed.
class Application {
public:
    // Sets the application title and creates the ten windows in their fixed order: the main
    // window first; the settings are loaded before the settings window, which shows them; the
    // data module, the information window, the preview, the password prompt, the support
    // window; the database is set up as configured before the database configuration window,
    // which shows it; the register window and the query check window. The main window is not
    // shown here.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    AppWindows& windows() { return windows_; }
    // The settings in effect: loaded at start, loaded anew by the settings window, changed by
    // the printer's choice (its calibration) and the grid question; handed to the windows.
    ProgramSettings& settings() { return settings_; }
    // The data settings in effect and the store they choose. Every load of the settings window
    // replaces them; the store is chosen again when the save type changed.
    StorageInUse& storage() { return storage_; }

private:
    ProgramSettings settings_;
    StorageInUse storage_;
    AppWindows windows_;
};
