/*
 * Keeps the program's title and its log of window creations in function-local statics, both empty
 * until set. programDataFile prefers a shipped file beside the executable, then under
 * share/quendral of the installation, and falls back to the path beside the executable.
 */
#include "AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& titleStorage() {
    static QString title;
    return title;
}
}  // namespace

QString applicationTitle() {
    return titleStorage();
}

void setApplicationTitle(const QString& title) {
    titleStorage() = title;
}

QString programFolder() {
    // Without an application object this is empty, and programDataFile then builds paths such as
    // "/name".
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

namespace {
QStringList& creationLog() {
    static QStringList log;
    return log;
}
}  // namespace

QString programDataFile(const QString& name) {
    const QString beside = programFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside)) return beside;
    const QString installed =
        QDir::cleanPath(programFolder() + QStringLiteral("/../share/quendral/") + name);
    return QFileInfo::exists(installed) ? installed : beside;
}

void noteWindowCreated(const QString& className) {
    creationLog().append(className);
}

QStringList windowCreationLog() {
    return creationLog();
}

void clearWindowCreationLog() {
    creationLog().clear();
}
