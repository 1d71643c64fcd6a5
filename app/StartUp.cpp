#include "StartUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Application.h"
#include "Icons.h"

const char* const kInitialApplicationTitle = "Quendral 1.0 (печать ЛН по приказу 347-н)";

namespace {
// A plain pointer, not a static owner: the windows must go before the QApplication they live
// in, so destroyApplicationWindows ends them; a process that ends without it leaves them to the
// system instead of destroying widgets after their application at exit.
Application*& runningApplication() {
    static Application* application = nullptr;
    return application;
}
}  // namespace

Application& application() {
    Q_ASSERT(runningApplication());
    return *runningApplication();
}

AppWindows& appWindows() {
    static AppWindows none;
    return runningApplication() ? runningApplication()->windows() : none;
}

void createApplicationWindows() {
    destroyApplicationWindows();
    runningApplication() = new Application();
}

void destroyApplicationWindows() {
    delete runningApplication();
    runningApplication() = nullptr;
}

void setApplicationIcon() {
    QApplication::setWindowIcon(icons::fromFile(QStringLiteral(":/quendral.png")));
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
