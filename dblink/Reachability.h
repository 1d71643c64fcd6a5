#pragma once

struct ConnectionParams;

// Before a driver connects to a server over the network, the server must be found and must
// answer: the host name is resolved and a connection made to its port, and the server is asked
// a harmless first question of its own protocol (a server that takes the connection and never
// speaks would hold the driver until its time-out). All this waits in an event loop, so the
// windows stay drawn and timers run meanwhile; user input waits until, after a moment, a
// progress window appears whose "Отмена" ends the waiting. Bounded by the program's connect
// time-out.
//
// Raises UserError naming the host, never the password, when the name is not found, nothing
// answers in time, or the user cancels. A refused connection or any other failure is left to
// the driver, which says it in its own words. Not checked: engines without a host of their own
// (SQLite, an ODBC data source), a local Firebird database, PostgreSQL over a socket directory
// or with several hosts, MariaDB/MySQL on "localhost" (its client takes the local socket then).
void awaitServer(const ConnectionParams& params);
