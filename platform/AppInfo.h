#pragma once

#include <QString>
#include <QStringList>

// The application title: the caption of the standard error box and of the program's questions.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Folder of the program's executable.
QString programFolder();

// A file that is shipped with the program: beside the executable (a build tree), or in
// share/quendral of the installation prefix when installed. The path beside the executable when
// neither exists.
QString programDataFile(const QString& name);

// Every window of the program notes its creation here, so the start-up order can be seen.
void noteWindowCreated(const QString& className);
QStringList windowCreationLog();
void clearWindowCreationLog();
