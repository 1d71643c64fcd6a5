#include "Application.h"

#include "About.h"
#include "AppInfo.h"
#include "CheckQuery.h"
#include "Config.h"
#include "DBGrid.h"
#include "Data.h"
#include "DatabaseStart.h"
#include "LoadedSettings.h"
#include "MainForm.h"
#include "ParamSet.h"
#include "PasswordCheck.h"
#include "Preview.h"
#include "PrintDriver.h"
#include "StartUp.h"
#include "Support.h"
#include "SystemPrinter.h"
#include "TestPage.h"

Application::Application()
    : storage_([this] {
          if (windows_.main) windows_.main->ShowQuendrals();
      }) {
    setApplicationTitle(QString::fromUtf8(kInitialApplicationTitle));
    AppWindows& w = windows_;
    w.main = new TfrmMain(storage_, settings_);
    w.main->setWindows(&w);

    // The settings are in effect from here on, before the main window is first shown; the
    // printer waits until it is first used.
    const LoadedSettings loaded = loadSettingsAtStart(settings_);
    storage_.use(loaded.data);
    w.config = new TfrmConfig(settings_, loaded, w.main);
    w.data = new TfrmData(w.main);
    w.about = new TfrmAbout(w.main);
    w.preview = new TfrmPreview(w.main);
    w.passwordCheck = new TfrmPasswordCheck(w.main);
    w.support = new TfrmSupport(w.main);
    // The database is set up as configured before its window, which shows how it came out.
    const DatabaseStart database = startDatabase();
    w.paramSet = new TfrmParamSet(database, w.main);
    w.paramSet->shownCertificate = [main = w.main] { return main->certificate(); };
    w.paramSet->shownItems = [main = w.main](const QString& name) {
        return main->fieldItems(name);
    };
    w.config->setDatabaseWindow(w.paramSet);
    w.config->setPrinting({[this] { return ChoosePrinterForBlank(settings_.PrintSettings); },
                           [](const QFont& captionStyle) {
                               SystemPrinter& printer = systemPrinter();
                               PrintTestPage(printer.target(), printer.font(), captionStyle);
                           }});
    // Every load of the settings window brings the data settings in effect, and with them the
    // store.
    w.config->setLoadedHandler([this](const DataSettings& data) { storage_.use(data); });
    TfrmMain* main = w.main;
    // Saved settings may have switched the storage, or its database: the lookup lists are read
    // again from where they now live.
    w.config->setSavedHandler([main] {
        main->ActivateTabs();
        main->LoadLookupLists();
    });
    w.dbGrid = new TfrmDBGrid(w.main);
    w.checkQuery = new TfrmCheckQuery(w.main);
}

Application::~Application() {
    // A printer selection put off at start would put its calibration into these settings.
    systemPrinter().dropPendingSelection();
    delete windows_.main;  // owns the other windows
    windows_ = AppWindows();
}
