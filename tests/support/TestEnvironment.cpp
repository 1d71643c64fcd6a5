/*
 * Prepares a test process: the offscreen platform unless one is already chosen, XDG_CONFIG_HOME
 * inside a temporary folder, and the Russian locale as default.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Registry.h"

namespace {
QTemporaryDir& tempDir() {
    // Created on first use and shared by every caller for the rest of the process.
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

void prepareTestEnvironment() {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tempDir().path() + QStringLiteral("/config")));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void clearSettingsStore() {
    QFile::remove(RegistryIni::storePath());
}

QString testTempDir() {
    return tempDir().path();
}
