#include "DatabaseWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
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
#include <poll.h>
#include <sql.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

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

// Reads memory of this process that another thread passed to the call it is blocked in; false
// when the thread has moved on and the memory is gone.
bool readOwnMemory(unsigned long address, void* to, size_t size) {
    iovec local{to, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

bool isStreamSocket(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

// The socket the thread tid of this process is blocked on, waiting for a server or sending to
// it: a client library that does not tell its connection's socket (Firebird's, an ODBC
// driver's) waits in one of these calls on it. -1 when the thread waits on no socket now.
int socketWaitedOn(pid_t tid) {
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    if (words.size() < 3) return -1;  // "running"
    bool ok = false;
    const long number = words.at(0).toLong(&ok);
    if (!ok) return -1;
    const auto arg = [&words](int i) { return words.at(1 + i).mid(2).toULong(nullptr, 16); };
    switch (number) {
        case SYS_read:
        case SYS_write:
        case SYS_recvfrom:
        case SYS_sendto:
        case SYS_recvmsg:
        case SYS_sendmsg: {
            const int fd = int(arg(0));
            return isStreamSocket(fd) ? fd : -1;
        }
        case SYS_poll:
        case SYS_ppoll: {
            const unsigned long count = arg(1);
            for (unsigned long i = 0; i < count && i < 16; ++i) {
                pollfd entry{};
                if (!readOwnMemory(arg(0) + i * sizeof(pollfd), &entry, sizeof entry)) break;
                if (isStreamSocket(entry.fd)) return entry.fd;
            }
            return -1;
        }
        case SYS_select:
        case SYS_pselect6: {
            const int count = std::min<int>(int(arg(0)), FD_SETSIZE);
            for (int set = 1; set <= 2; ++set) {  // read, then write
                fd_set fds;
                if (!arg(set) || !readOwnMemory(arg(set), &fds, sizeof fds)) continue;
                for (int fd = 0; fd < count; ++fd)
                    if (FD_ISSET(fd, &fds) && isStreamSocket(fd)) return fd;
            }
            return -1;
        }
        default:
            return -1;
    }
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
    const std::atomic<pid_t>* worker = nullptr;  // the thread running the call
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
        if (!st->engine || !st->done || st->done->load()) return;
        // The server did not stop the statement: the session ends with the connection. A
        // library that does not tell its socket has it cut under it, the socket its call
        // waits on; until the call waits on one, it is looked for again.
        int socket = st->engine->socket;
        if (socket < 0 && st->worker && st->worker->load() > 0)
            socket = socketWaitedOn(st->worker->load());
        if (socket < 0) {
            st->cutTimer.start(100);
            return;
        }
        st->cut = true;
        ::shutdown(socket, SHUT_RDWR);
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
    std::atomic<pid_t> workerTid{0};
    std::exception_ptr error;
    QThread* worker = QThread::create([&] {
        workerTid.store(pid_t(::syscall(SYS_gettid)));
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
    span->worker = &workerTid;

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
    span->worker = nullptr;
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
