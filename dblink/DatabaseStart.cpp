/*
 * Chooses a way to connect from the stored database configuration and opens it: a local folder
 * database through the data module, or a server connection string on the shared connection. At
 * start-up the configuration, the matching list and the query templates each run under their own
 * error guard, so one failing does not stop the others. The shared connection is made before the
 * guards, so it exists even when reading the configuration fails.
 */
#include "DatabaseStart.h"

#include "Connection.h"
#include "Data.h"
#include "Errors.h"
#include "QueryTemplates.h"

ConnectWay connectWayOf(const DbConfig& c) {
    if (c.doNotConnect) return ConnectWay::None;
    // Checked before BDE, so when both flags are set ADO is used; doNotConnect wins over both.
    if (c.tryToConnectADO) return ConnectWay::Ado;
    if (c.tryToConnectBDE) return ConnectWay::Bde;
    return ConnectWay::None;
}

void connectAsConfigured(const DbConfig& c) {
    switch (connectWayOf(c)) {
        case ConnectWay::None:
            return;
        case ConnectWay::Bde: {
            if (c.localSqlPath.trimmed().isEmpty())
                raiseError(QStringLiteral("Не задан каталог для локальных баз данных!"));
            TfrmData* data = frmData();
            if (!data) raiseError(QStringLiteral("Модуль данных не создан"));
            data->OpenBDE(c.localSqlPath.trimmed(), c.localDriver.trimmed(), c.netFileDir);
            return;
        }
        case ConnectWay::Ado: {
            SharedConnection& connection = createSharedConnection();
            connection.close();
            if (c.connectionString.trimmed().isEmpty())
                raiseError(QStringLiteral("Не задана строка соединения с сервером!"));
            connection.setConnectionString(c.connectionString.trimmed());
            // The first open, with the default database cleared, reaches the server by the string
            // alone, so a failure there does not come from the default database.
            connection.setDefaultDatabase(QString());
            connection.open();
            // Then the default database the window names.
            connection.close();
            connection.setDefaultDatabase(c.defaultDatabase);
            connection.open();
            return;
        }
    }
}

DatabaseStart startDatabase() {
    DatabaseStart start;
    // The shared connection is made once, here; the matching list and the templates are
    // loaded also when connecting fails.
    createSharedConnection();
    runGuarded([&] {
        start.config = readDbConfig();
        start.tried = connectWayOf(start.config);
        connectAsConfigured(start.config);
        // Reached only when connecting returned normally, so after a failure tried still tells the
        // window which way was chosen while connected stays false.
        start.connected = start.tried != ConnectWay::None;
    });
    runGuarded([&] { start.matchRows = loadMatchingList(); });
    runGuarded([] {
        // All templates share one guard, so an error in one leaves the templates after it unset.
        for (int i = 0; i < kTemplateCount; ++i) {
            QStringList lines;
            loadTemplate(i, &lines);
            setTemplateLines(i, lines);
        }
    });
    return start;
}
