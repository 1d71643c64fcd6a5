/*
 * Reads and writes the database link's connection settings in the DB\Config section of the
 * settings store, one named value per DbConfig field. Reading gives each field its default when
 * the value is absent; writing trims every string field and queues all eleven values inside one
 * RegistryBatch, committed at the end.
 */
#include "DbConfig.h"

#include "Registry.h"

// Shared through the header, so other code can address the same section that holds these
// connection values.
const char* const kDbConfigSection = "DB\\Config";

DbConfig readDbConfig() {
    RegistryIni reg;
    const QString s = QLatin1String(kDbConfigSection);
    DbConfig c;
    c.localSqlPath = reg.readString(s, QStringLiteral("LocalSQLPath"), QString());
    c.localDriver = reg.readString(s, QStringLiteral("LocalDriver"), QString());
    c.netFileDir = reg.readBool(s, QStringLiteral("NetFileDir"), false);
    c.connectionString = reg.readString(s, QStringLiteral("ConnectionString"), QString());
    c.defaultDatabase = reg.readString(s, QStringLiteral("DefaultDatabase"), QString());
    c.tryToConnectADO = reg.readBool(s, QStringLiteral("TryToConnectADO"), false);
    c.tryToConnectBDE = reg.readBool(s, QStringLiteral("TryToConnectBDE"), false);
    c.doNotConnect = reg.readBool(s, QStringLiteral("DoNotConnect"), false);
    c.specDateTimeFormat = reg.readBool(s, QStringLiteral("SpecDateTimeFormat"), false);
    // Any stored integer is taken as it stands, with no check that it is 0 or 1.
    c.saveConfigType = reg.readInteger(s, QStringLiteral("SaveConfigType"), 0);
    c.configFileLocation = reg.readString(s, QStringLiteral("ConfigFileLocation"), QString());
    return c;
}

void writeDbConfig(const DbConfig& c) {
    RegistryBatch batch;  // one write of the store
    RegistryIni reg;
    const QString s = QLatin1String(kDbConfigSection);
    // Only the write trims, so a stored " C:\db " is read back with its blanks, and becomes
    // "C:\db" after the next save.
    reg.writeString(s, QStringLiteral("LocalSQLPath"), c.localSqlPath.trimmed());
    reg.writeString(s, QStringLiteral("LocalDriver"), c.localDriver.trimmed());
    reg.writeBool(s, QStringLiteral("NetFileDir"), c.netFileDir);
    reg.writeString(s, QStringLiteral("ConnectionString"), c.connectionString.trimmed());
    reg.writeString(s, QStringLiteral("DefaultDatabase"), c.defaultDatabase.trimmed());
    reg.writeBool(s, QStringLiteral("TryToConnectADO"), c.tryToConnectADO);
    reg.writeBool(s, QStringLiteral("TryToConnectBDE"), c.tryToConnectBDE);
    reg.writeBool(s, QStringLiteral("DoNotConnect"), c.doNotConnect);
    reg.writeBool(s, QStringLiteral("SpecDateTimeFormat"), c.specDateTimeFormat);
    reg.writeInteger(s, QStringLiteral("SaveConfigType"), c.saveConfigType);
    reg.writeString(s, QStringLiteral("ConfigFileLocation"), c.configFileLocation.trimmed());
    // Commit comes after all eleven values; what it throws goes to the caller unchanged.
    batch.commit();
}
