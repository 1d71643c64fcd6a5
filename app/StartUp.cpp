#include "StartUp.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "About.h"
#include "AppInfo.h"
#include "CheckQuery.h"
#include "Config.h"
#include "DBGrid.h"
#include "Data.h"
#include "MainForm.h"
#include "ParamSet.h"
#include "PasswordCheck.h"
#include "Preview.h"
#include "PrintDriver.h"
#include "Support.h"
#include "SystemPrinter.h"
#include "TestPage.h"

const char* const kInitialApplicationTitle = "Quendral 1.0 (печать ЛН по приказу 347-н)";

AppWindows& appWindows() {
    static AppWindows windows;
    return windows;
}

void createApplicationWindows() {
    setApplicationTitle(QString::fromUtf8(kInitialApplicationTitle));
    AppWindows& w = appWindows();
    w.main = new TfrmMain;
    w.main->setWindows(&w);
    w.config = new TfrmConfig(w.main);
    w.data = new TfrmData(w.main);
    w.about = new TfrmAbout(w.main);
    w.preview = new TfrmPreview(w.main);
    w.passwordCheck = new TfrmPasswordCheck(w.main);
    w.support = new TfrmSupport(w.main);
    w.paramSet = new TfrmParamSet(w.main);
    w.paramSet->shownCertificate = [main = w.main] { return main->certificate(); };
    w.paramSet->shownItems = [main = w.main](const QString& name) { return main->fieldItems(name); };
    w.config->setDatabaseWindow(w.paramSet);
    w.config->setPrinting({ChoosePrinterForBlank, [](const QFont& captionStyle) {
                               SystemPrinter& printer = systemPrinter();
                               PrintTestPage(printer.target(), printer.font(), captionStyle);
                           }});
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

void destroyApplicationWindows() {
    AppWindows& w = appWindows();
    delete w.main;  // owns the other windows
    w = AppWindows();
}

bool installRussianTranslation() {
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}
