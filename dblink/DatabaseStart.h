#pragma once

#include <QList>

#include "DbConfig.h"
#include "MatchingList.h"

// The database link as the stored configuration sets it up: the way of connecting it chooses,
// the connection itself, and what the program starts with (the matching list; the query
// templates go into the template table).

// Of the three stored choices the last one set wins ("Не подключаться" over ADO over BDE); none
// when none is set.
enum class ConnectWay { None, Bde, Ado };
ConnectWay connectWayOf(const DbConfig& config);

// Opens what the configuration chooses: the local database of the folder (BDE, through the
// data module), or the server of the connection string and then its default database (ADO, on
// the shared connection). Raises UserError when the chosen connection fails or lacks its folder
// or string; nothing for ConnectWay::None.
void connectAsConfigured(const DbConfig& config);

// How the start-up connection came out, for the database configuration window to show.
struct DatabaseStart {
    DbConfig config;
    ConnectWay tried = ConnectWay::None;
    bool connected = false;
    QList<MatchRow> matchRows;
};

// At program start: the shared connection made, the stored configuration read and connected
// as it says, the matching list read and the query templates put into the template table. Each
// of the three that fails is reported through the error guard, and the others go on.
DatabaseStart startDatabase();
