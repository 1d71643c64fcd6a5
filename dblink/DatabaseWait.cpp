#include "DatabaseWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaType>
#include <QPointer>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <mysql.h>
#include <sql.h>
#include <sys/socket.h>

#include "Prompts.h"

namespace dbwait {

int g_waits = 0;             // awaits running on the interface thread
std::atomic<int> g_busy{0};  // calls running on a worker thread

// A function of a client library the engine's driver has loaded already; nullptr when the
// library is not loaded (the driver of that engine is not in use).
void* clientFunction(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    void* fn = dlsym(handle, name);
    dlclose(handle);  // the driver keeps it loaded
    return fn;
}

void* pointerHandle(const QVariant& handle) {
    if (!handle.isValid() || !(handle.metaType().flags() & QMetaType::IsPointer)) return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

// Asking the engine of a connection to stop the statement it runs, and cutting the connection
// when the server does not answer. Made on the interface thread before the call starts; both
// run on the interface thread, and what may block (a second connection to the server) runs on
// a thread of its own, left to end by itself.
struct EngineCancel {
    std::function<void()> ask;
    int socket = -1;  // the connection's socket, for cutting it; -1: cannot be cut
};

EngineCancel postgresCancel(void* conn) {
    using GetCancel = void* (*)(void*);
    using Cancel = int (*)(void*, char*, int);
    using FreeCancel = void (*)(void*);
    using Socket = int (*)(const void*);
    const char* lib = "libpq.so.5";
    auto getCancel = reinterpret_cast<GetCancel>(clientFunction(lib, "PQgetCancel"));
    auto cancel = reinterpret_cast<Cancel>(clientFunction(lib, "PQcancel"));
    auto freeCancel = reinterpret_cast<FreeCancel>(clientFunction(lib, "PQfreeCancel"));
    auto socketOf = reinterpret_cast<Socket>(clientFunction(lib, "PQsocket"));
    EngineCancel c;
    if (socketOf) c.socket = socketOf(conn);
    if (!getCancel || !cancel || !freeCancel) return c;
    std::shared_ptr<void> request(getCancel(conn), freeCancel);
    if (!request) return c;
    c.ask = [request, cancel] {
        // The request opens a connection of its own to the server, which may hang too.
        std::thread([request, cancel] {
            char error[256];
            cancel(request.get(), error, int(sizeof error));
        }).detach();
    };
    return c;
}

EngineCancel mariaDbCancel(MYSQL* mysql, const QSqlDatabase& db) {
    EngineCancel c;
    c.socket = int(mysql_get_socket(mysql));
    const unsigned long id = mysql_thread_id(mysql);
    const QByteArray host = db.hostName().toUtf8(), user = db.userName().toUtf8(),
                     password = db.password().toUtf8();
    const unsigned port = unsigned(db.port() > 0 ? db.port() : 0);
    c.ask = [=] {
        std::thread([=] {
            MYSQL* second = mysql_init(nullptr);
            if (!second) return;
            unsigned timeoutSec = 5;
            mysql_options(second, MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSec);
            mysql_options(second, MYSQL_OPT_READ_TIMEOUT, &timeoutSec);
            mysql_options(second, MYSQL_OPT_WRITE_TIMEOUT, &timeoutSec);
            if (mysql_real_connect(second, host.isEmpty() ? nullptr : host.constData(),
                                   user.constData(), password.constData(), nullptr, port, nullptr,
                                   0)) {
                const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
                mysql_query(second, kill.constData());
            }
            mysql_close(second);
        }).detach();
    };
    return c;
}

EngineCancel firebirdCancel(const QVariant& handle) {
    EngineCancel c;
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(unsigned))) return c;
    const unsigned attachment = *static_cast<const unsigned*>(handle.constData());
    using Cancel = intptr_t (*)(intptr_t*, unsigned*, unsigned short);
    auto cancel =
        reinterpret_cast<Cancel>(clientFunction("libfbclient.so.2", "fb_cancel_operation"));
    if (!cancel || !attachment) return c;
    c.ask = [cancel, attachment] {
        std::thread([cancel, attachment] {
            intptr_t status[20] = {};
            unsigned h = attachment;
            cancel(status, &h, 3 /* fb_cancel_raise */);
        }).detach();
    };
    return c;
}

EngineCancel engineCancel(const QSqlDatabase& db) {
    EngineCancel c;
    if (!db.isOpen() || !db.driver()) return c;  // opening: nothing to ask yet
    const QVariant handle = db.driver()->handle();
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL")) {
        if (void* conn = pointerHandle(handle)) return postgresCancel(conn);
    } else if (driver == QLatin1String("QMYSQL")) {
        if (void* mysql = pointerHandle(handle))
            return mariaDbCancel(static_cast<MYSQL*>(mysql), db);
    } else if (driver == QLatin1String("QIBASE")) {
        return firebirdCancel(handle);
    } else if (driver == QLatin1String("QSQLITE")) {
        using Interrupt = void (*)(void*);
        auto interrupt =
            reinterpret_cast<Interrupt>(clientFunction("libsqlite3.so.0", "sqlite3_interrupt"));
        void* sqlite = pointerHandle(handle);
        if (interrupt && sqlite) c.ask = [interrupt, sqlite] { interrupt(sqlite); };
    } else if (driver == QLatin1String("QODBC")) {
        if (handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
            const SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
            if (hdbc)
                c.ask = [hdbc] {
                    std::thread([hdbc] { SQLCancelHandle(SQL_HANDLE_DBC, hdbc); }).detach();
                };
        }
    }
    return c;
}

// While a call runs: no window of the program closes (the progress window's own close is its
// "Отмена").
class CloseBlocker : public QObject {
public:
    QPointer<QObject> progress;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched != progress.data() &&
            watched->isWidgetType()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace dbwait

using namespace dbwait;

// One operation of the user, made of one or more calls awaited in turn: one progress window,
// shown once the operation as a whole takes long, and one "Отмена" for all of it.
struct DatabaseWaitSpan::State {
    QString text;
    QElapsedTimer clock;
    QPointer<QObject> progress;
    bool cancelled = false;
    bool cut = false;
    // The call awaited now.
    const EngineCancel* engine = nullptr;
    const std::atomic<bool>* done = nullptr;
    QTimer cutTimer;
    CloseBlocker blocker;
};

namespace {
DatabaseWaitSpan::State* g_span = nullptr;
}

DatabaseWaitSpan::DatabaseWaitSpan(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || g_span) return;
    state_ = std::make_unique<State>();
    state_->text = text;
    state_->clock.start();
    state_->cutTimer.setSingleShot(true);
    State* st = state_.get();
    QObject::connect(&st->cutTimer, &QTimer::timeout, [st] {
        if (!st->engine || !st->done || st->done->load() || st->engine->socket < 0) return;
        // The server did not stop the statement: the session ends with the connection.
        st->cut = true;
        ::shutdown(st->engine->socket, SHUT_RDWR);
    });
    app->installEventFilter(&st->blocker);
    g_span = st;
}

DatabaseWaitSpan::~DatabaseWaitSpan() {
    if (!state_) return;
    g_span = nullptr;
    QCoreApplication::instance()->removeEventFilter(&state_->blocker);
    delete state_->progress.data();
}

bool DatabaseWaitSpan::cancelled() const {
    return state_ && state_->cancelled;
}

bool databaseBusy() {
    return g_busy.load() > 0;
}

DatabaseWaitResult awaitDatabase(const QSqlDatabase& db, const QString& text,
                                 const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        call();
        return {};
    }
    if (g_waits > 0)
        raiseError(QStringLiteral("Дождитесь окончания предыдущего обращения к базе данных."));
    // A call on its own is an operation of its own.
    std::optional<DatabaseWaitSpan> own;
    if (!g_span) own.emplace(text);
    DatabaseWaitSpan::State* span = g_span;
    if (span->cancelled) return {true, span->cut};

    const EngineCancel engine = engineCancel(db);
    std::atomic<bool> done{false};
    std::exception_ptr error;
    QThread* worker = QThread::create([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true);
    });
    worker->setObjectName(QStringLiteral("Quendral database call"));
    // The end of the call wakes the event loop below.
    QObject waker;
    QObject::connect(
        worker, &QThread::finished, &waker, [] {}, Qt::QueuedConnection);

    ++g_waits;
    ++g_busy;
    span->engine = &engine;
    span->done = &done;

    QTimer showProgress;
    showProgress.setSingleShot(true);
    QObject::connect(&showProgress, &QTimer::timeout, [span] {
        if (span->progress) return;
        span->progress = showProgressWindow(QStringLiteral("База данных"), span->text, [span] {
            if (span->cancelled) return;
            span->cancelled = true;
            if (!span->engine || !span->done || span->done->load()) return;
            if (span->engine->ask) span->engine->ask();
            span->cutTimer.start(2000);
        });
        span->blocker.progress = span->progress;
    });

    worker->start();
    if (!span->progress)
        showProgress.start(std::max<qint64>(0, kDatabaseProgressDelayMs - span->clock.elapsed()));
    QEventLoop loop;
    const InputHold hold;
    while (!done.load()) {
        // User input waits until the progress window shows; then only that window takes it.
        const QEventLoop::ProcessEventsFlags flags =
            span->progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
    worker->wait();
    delete worker;
    showProgress.stop();
    span->cutTimer.stop();
    span->engine = nullptr;
    span->done = nullptr;
    --g_busy;
    --g_waits;

    const DatabaseWaitResult result{span->cancelled, span->cut};
    own.reset();
    if (!error) return result;
    if (result.cancelled)
        throw DatabaseWaitCancelled(QStringLiteral("Операция с базой данных отменена."), error,
                                    result.connectionCut);
    std::rethrow_exception(error);
}
