/*
 * Keeps a process-wide pointer to the most recently built data module, ties the database to the
 * session by name, and passes opening to openLocalDatabase.
 */
#include "Data.h"

#include "AppInfo.h"

namespace {
TfrmData* g_data = nullptr;
}

TfrmData* frmData() {
    return g_data;
}

TfrmData::TfrmData(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("frmData"));
    Database.sessionName = Session1.sessionName;
    g_data = this;
    noteWindowCreated(QStringLiteral("TfrmData"));
}

TfrmData::~TfrmData() {
    // Cleared only while this module is still the current one, so destroying an older module keeps
    // a newer one reachable.
    if (g_data == this) g_data = nullptr;
}

void TfrmData::OpenBDE(const QString& folder, const QString& driver, bool netFileInFolder) {
    openLocalDatabase(Session1, Database, folder, driver, netFileInFolder);
}
