#pragma once

#include <QSqlDatabase>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "Errors.h"

// The user pressed "Отмена" while a call on a database connection was awaited, and the call then
// ended with an error (the statement stopped by the server, or the connection cut). The caller
// knows what the call had sent and words the message for its action.
class DatabaseWaitCancelled : public UserError {
public:
    DatabaseWaitCancelled(QString message, std::exception_ptr callError, bool connectionCut)
        : UserError(std::move(message)),
          callError(std::move(callError)),
          connectionCut(connectionCut) {}
    // What the call threw.
    std::exception_ptr callError;
    // The server did not stop the statement in time and the program cut the connection; the
    // server ends the session then, rolling back what was not committed.
    bool connectionCut = false;
};

// Runs call, a blocking call on the database connection db (or opening it), on a worker thread
// while the interface thread keeps its event loop running: the windows stay drawn and timers
// run. User input waits until, after a moment, a progress window with text and "Отмена" appears;
// then only that window takes input, and no window of the program closes. "Отмена" asks the
// engine to stop the running statement (PostgreSQL's cancel request, KILL QUERY on a second
// MariaDB/MySQL connection, Firebird's cancel of the operation, SQLite's interrupt, ODBC's
// cancel of the connection); when the server has not answered 2 s later, the connection is cut
// (a client library that does not tell its socket, as Firebird's and ODBC drivers', has the
// socket its call waits on shut down under it). The wait always lasts until the call has ended,
// so the connection is never used by two threads at once.
//
// Returns when the call ran to its end, saying whether "Отмена" was pressed (a call that came to
// its end all the same did its work); rethrows what the call threw, or throws
// DatabaseWaitCancelled when it threw after "Отмена". The interface
// thread must not touch db meanwhile: databaseBusy() says so, and a second awaitDatabase() from
// the interface thread (a handler run from the event loop) raises instead of waiting. Run from
// any other thread, or without an application object, call runs directly.
struct DatabaseWaitResult {
    bool cancelled = false;      // the user pressed "Отмена"
    bool connectionCut = false;  // ... and the program cut the connection (see above)
};
DatabaseWaitResult awaitDatabase(const QSqlDatabase& db, const QString& text,
                                 const std::function<void()>& call);

// One operation of the user made of several calls awaited in turn (a search reading the
// register block by block): while the object lives, the calls share one progress window, shown
// once the operation as a whole has taken a moment, and one "Отмена": after it, every further
// awaitDatabase() of the operation returns cancelled at once without running its call. Made on
// the interface thread; an operation inside another one is part of it.
class DatabaseWaitSpan {
public:
    explicit DatabaseWaitSpan(const QString& text);
    ~DatabaseWaitSpan();
    DatabaseWaitSpan(const DatabaseWaitSpan&) = delete;
    DatabaseWaitSpan& operator=(const DatabaseWaitSpan&) = delete;
    bool cancelled() const;
    struct State;

private:
    std::unique_ptr<State> state_;
};

// True while a call of awaitDatabase() runs on its worker thread: code the event loop runs in
// the meantime (painting a view, a timer) must not touch the database.
bool databaseBusy();

// How long the interface thread waits before it shows the progress window.
constexpr int kDatabaseProgressDelayMs = 300;
