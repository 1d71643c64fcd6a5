#include "StartUp.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "Application.h"

const char* const kInitialApplicationTitle = "Quendral 1.0 (печать ЛН по приказу 347-н)";

namespace {
std::unique_ptr<Application>& runningApplication() {
    static std::unique_ptr<Application> application;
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
    runningApplication().reset();
    runningApplication() = std::make_unique<Application>();
}

void destroyApplicationWindows() {
    runningApplication().reset();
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
