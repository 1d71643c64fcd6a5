#pragma once

#include <QString>

// The connection settings of the database link, kept in the settings store under DB\Config
// (the same section also holds SaveType and FillType, the data settings of
// settings/PrintSettings.h, which are not touched here).
struct DbConfig {
    QString localSqlPath;      // LocalSQLPath: folder of the local database tables
    QString localDriver;       // LocalDriver: "Paradox" or "DBASE"
    bool netFileDir = false;   // NetFileDir: net file folder in the local folder
    QString connectionString;  // ConnectionString
    QString defaultDatabase;   // DefaultDatabase
    bool tryToConnectADO = false;
    bool tryToConnectBDE = false;
    bool doNotConnect = false;
    bool specDateTimeFormat = false;  // stored and shown only
    int saveConfigType = 0;           // 0 registry, 1 file; stored and shown only
    QString configFileLocation;       // *.cfg path; stored and shown only
};

extern const char* const kDbConfigSection;  // "DB\\Config"

// Reads every value; a missing value (or section) gives its default.
DbConfig readDbConfig();
// Writes every value: strings trimmed of surrounding blanks, Booleans as 0 or 1. A write that
// fails raises UserError with the system's message.
void writeDbConfig(const DbConfig& config);
