#include "AppInfo.h"

#include <QCoreApplication>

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
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

namespace {
QStringList& creationLog() {
    static QStringList log;
    return log;
}
}  // namespace

void noteWindowCreated(const QString& className) {
    creationLog().append(className);
}

QStringList windowCreationLog() {
    return creationLog();
}

void clearWindowCreationLog() {
    creationLog().clear();
}
