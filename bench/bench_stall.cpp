// The longest the interface thread stops running its event loop while the program waits on a
// database: a timer of the interface thread ticks every few milliseconds, and each figure
// reports the longest gap between two ticks (counter stall_ms; the floor is 200 ms) during
//  - StallConnect/<engine>: connecting to the engine;
//  - StallConnectUnresolvable/<engine>: connecting to a host name that cannot be resolved
//    (each server engine's driver but ODBC's, whose data source names its server);
//  - StallConnectSilent/<engine>: connecting to an address that takes the connection and never
//    answers (the same engines);
//  - StallRegisterOpen/<engine>: opening the register window on a million rows;
//  - StallRegisterSettle/<engine>: the reading settling after the first screen (PostgreSQL's
//    commit of the cursor's transaction, the other engines' reading of the rest);
//  - StallRegisterLastRow/<engine>: moving to the last row;
//  - StallRegisterSearch/<engine>: finding the last row by a surname prefix;
//  - StallRegisterScroll/<engine>: the scroll bar dragged to places over every row, each painted;
//  - StallSave/<engine>: "Сохранить" of a certificate into the register;
//  - StallRegisterKeyEvicted/<engine>: Ctrl+End in the grid onto the last row, whose block is no
//    longer in memory, until the status bar shows its value;
//  - StallRegisterWrite/<engine>: a cell of the first row edited and posted with the navigator,
//    the rows read again after the write;
//  - StallSaveHangingServer/<engine>: "Сохранить" while the server process is stopped (its
//    socket open), ended by "Отмена" in the progress window (PostgreSQL, also behind ODBC:
//    the session's process; Firebird and MariaDB: the server's one process);
//  - StallReadyRegister/<engine>: the configuration window making the ready register's tables.
// The time of a figure is the whole operation. SQLite always; each server engine whose
// variable names a server (QUENDRAL_TEST_PG, _MYSQL, _IBASE, _ODBC; scripts/bench.sh starts
// them). QUENDRAL_BENCH_ROWS changes the million.

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <csignal>
#include <map>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "BenchMain.h"
#include "Certificate.h"
#include "Connection.h"
#include "ConnectionDialog.h"
#include "DBGrid.h"
#include "Errors.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "ParamSet.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "QueryTemplates.h"
#include "RegisterModel.h"
#include "RegisterTable.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"

namespace {

int largeRows() {
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_ROWS", &ok);
    return ok && rows > 1000 ? rows : 1000000;
}

const QString& table() {
    static const QString name = registerTableName(largeRows());
    return name;
}

// The longest gap between two turns of the interface thread's event loop while it lives.
class StallProbe {
public:
    StallProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start(5);
    }
    qint64 maxGapMs() {
        tick();
        return maxGap_;
    }

private:
    void tick() {
        const qint64 now = clock_.elapsed();
        maxGap_ = std::max(maxGap_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGap_ = 0;
};

void report(benchmark::State& state, qint64 gapMs, const QString& what) {
    state.counters["stall_ms"] = double(gapMs);
    std::fprintf(stderr, "%s: longest stall of the window %lld ms\n", qPrintable(what),
                 static_cast<long long>(gapMs));
}

void makeWindows() {
    static bool windows = false;
    if (windows) return;
    createApplicationWindows();
    qAddPostRoutine([] {
        destroyApplicationWindows();
        destroySharedConnection();
    });
    windows = true;
}

// Connects the shared connection to the backend (a connection of its own: the program's
// connection is opened anew, its settings as at start), making the table the first time.
bool prepare(Backend& b) {
    makeWindows();
    try {
        SharedConnection& shared = createSharedConnection();
        shared.close();
        shared.setConnectionString(b.connection);
        shared.open();
    } catch (const UserError& e) {
        b.error = e.message();
        return false;
    }
    if (!b.ready) {
        QSqlDatabase db = sharedConnection()->database();
        if (!makeRegisterTable(db, table(), largeRows(), true, &b.error)) return false;
        // The program's command time-out again, as after connecting.
        sharedConnection()->close();
        sharedConnection()->open();
        b.ready = true;
    }
    clearMatchingList();
    return true;
}

TfrmDBGrid* window() {
    return appWindows().dbGrid;
}

// Opens the register window on the table (the probe running from before the opening), runs
// the action in it and closes it.
void withRegister(const std::function<void(TfrmDBGrid*, StallProbe&)>& action) {
    setTemplateLines(tplSelectView, {QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table())});
    ScriptedPrompter prompts;
    StallProbe probe;
    prompts.modalHandlers << [&](QDialog* d) {
        action(static_cast<TfrmDBGrid*>(d), probe);
        d->reject();
    };
    window()->OpenAdoQuery(templateText(tplSelectView), Certificate(),
                           TfrmDBGrid::PickTarget::Certificate);
}

// Runs the event loop until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, &loop, &QEventLoop::quit);
    turn.start(10);
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        loop.exec();
    }
    return true;
}

void registerOpen(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    int shown = 0;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe& probe) {
            gap = probe.maxGapMs();
            shown = w->dataSet()->rowCount();
        });
    if (shown <= 0) return state.SkipWithError("the register showed no row");
    report(state, gap, b.name + QStringLiteral(": opening"));
}

void registerSettle(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    bool settled = false;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            StallProbe probe;
            RegisterModel* m = w->dataSet();
            settled = runUntil([m] { return m->readingSettled(); }, 600000);
            gap = probe.maxGapMs();
        });
    if (!settled) return state.SkipWithError("the reading did not settle in 10 minutes");
    report(state, gap, b.name + QStringLiteral(": settling"));
}

void registerLastRow(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    int current = -1;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            StallProbe probe;
            w->navButton(TfrmDBGrid::nbLast)->click();
            gap = probe.maxGapMs();
            current = w->Grid->currentIndex().row();
        });
    if (current != largeRows() - 1) return state.SkipWithError("the last row was not reached");
    report(state, gap, b.name + QStringLiteral(": moving to the last row"));
}

// The scroll bar dragged to places spread over every row, each place painted: the rows of a
// place no longer in memory are read after the paint, never in it.
void registerScroll(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    bool painted = true;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            w->navButton(TfrmDBGrid::nbLast)->click();
            QScrollBar* bar = w->Grid->scrollBar();
            StallProbe probe;
            for (int place = 0; place <= 20 && painted; ++place) {
                bar->setValue(int(qint64(bar->maximum()) * ((place * 7) % 21) / 20));
                painted = runUntil(
                    [w] {
                        const QModelIndex top = w->Grid->indexAt(QPoint(2, 1));
                        return top.isValid() && !top.data().toString().isEmpty();
                    },
                    60000);
            }
            gap = probe.maxGapMs();
        });
    if (!painted) return state.SkipWithError("a place of the register was not painted");
    report(state, gap, b.name + QStringLiteral(": scrolling"));
}

// A key pressed and released in the grid, through the window's filters on it.
void gridKey(TfrmDBGrid* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(w->Grid, &event);
    }
}

// One block kept in memory: the block of the first row, read after Ctrl+Home, puts out the
// last row's; Ctrl+End then moves onto a row whose block is to be read again.
void registerKeyEvicted(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    bool shown = false;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            RegisterModel* m = w->dataSet();
            m->setCacheLimit(1);
            w->navButton(TfrmDBGrid::nbLast)->click();
            w->Grid->setFocus();
            gridKey(w, Qt::Key_Home, Qt::ControlModifier);
            shown =
                runUntil([w] { return w->statusPanel(1)->text() == QLatin1String("1"); }, 60000);
            StallProbe probe;
            gridKey(w, Qt::Key_End, Qt::ControlModifier);
            shown = shown && runUntil(
                                 [w, m] {
                                     return !w->statusPanel(1)->text().isEmpty() &&
                                            w->Grid->currentIndex().row() == m->rowCount() - 1;
                                 },
                                 60000);
            gap = probe.maxGapMs();
        });
    if (!shown) return state.SkipWithError("the status bar did not show the row");
    report(state, gap, b.name + QStringLiteral(": a key onto a row no longer in memory"));
}

void registerWrite(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    QString error;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            RegisterModel* m = w->dataSet();
            if (!m->isEditable()) {
                error = QStringLiteral("the register is read-only: ") + m->readOnlyReason();
                return;
            }
            const int column = m->record().indexOf(QStringLiteral("c1"));
            const QString value =
                QStringLiteral("ПРАВКА %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
            w->Grid->setCurrentIndex(m->index(0, column));
            w->navButton(TfrmDBGrid::nbEdit)->click();
            m->setData(m->index(0, column), value);
            ScriptedPrompter said;
            StallProbe probe;
            w->navButton(TfrmDBGrid::nbPost)->click();
            gap = probe.maxGapMs();
            if (m->data(m->index(0, column)).toString() != value)
                error = QStringLiteral("the row was not read again as written: ") +
                        said.messageTexts().join(QStringLiteral(" | "));
        });
    if (!error.isEmpty()) return state.SkipWithError(qPrintable(error));
    report(state, gap, b.name + QStringLiteral(": reading again after a write from the grid"));
}

void registerSearch(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    qint64 gap = 0;
    int found = -1;
    for (auto _ : state)
        withRegister([&](TfrmDBGrid* w, StallProbe&) {
            w->UpdateGridView(1);
            w->edFind->setText(QStringLiteral("як"));
            StallProbe probe;
            w->edFindButton->click();
            gap = probe.maxGapMs();
            found = w->Grid->currentIndex().row();
        });
    if (found != largeRows() - 1)
        return state.SkipWithError("the search did not find the last row");
    report(state, gap, b.name + QStringLiteral(": searching"));
}

// Connecting with the string, through the program's own road (the connection sequence of the
// configuration window), the error box answered.
qint64 connectGap(const QString& connection, QString* said) {
    makeWindows();
    SharedConnection& shared = createSharedConnection();
    shared.close();
    ScriptedPrompter prompts;
    StallProbe probe;
    try {
        shared.setConnectionString(connection);
        shared.open();
    } catch (const UserError& e) {
        *said = e.message();
    }
    return probe.maxGapMs();
}

// The engine's connection string sent to another host and port.
QString elsewhere(const Backend& b, const QString& host, int port) {
    ConnectionParams params = parseConnectionString(b.connection);
    params.host = host;
    params.port = port;
    return buildConnectionString(params);
}

void connectEngine(benchmark::State& state, Backend& b) {
    qint64 gap = 0;
    QString said;
    for (auto _ : state) gap = connectGap(b.connection, &said);
    if (!said.isEmpty()) return state.SkipWithError(qPrintable(said));
    report(state, gap, b.name + QStringLiteral(": connecting"));
}

void connectUnresolvable(benchmark::State& state, Backend& b) {
    qint64 gap = 0;
    QString said;
    for (auto _ : state)
        gap = connectGap(elsewhere(b, QStringLiteral("quendral-no-such-host.invalid"), 0), &said);
    if (said.isEmpty()) return state.SkipWithError("connected to a host that does not exist");
    report(state, gap, b.name + QStringLiteral(": connecting to an unresolvable host"));
}

void connectSilent(benchmark::State& state, Backend& b) {
    // A socket that listens and never accepts: the system takes the connection, nothing
    // answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return state.SkipWithError("no listening socket");
    }
    qint64 gap = 0;
    QString said;
    for (auto _ : state)
        gap = connectGap(elsewhere(b, QStringLiteral("127.0.0.1"), ntohs(address.sin_port)), &said);
    ::close(fd);
    if (said.isEmpty()) return state.SkipWithError("connected to a silent address");
    report(state, gap, b.name + QStringLiteral(": connecting to an address that never answers"));
}

// The process serving the program's session: PostgreSQL's backend (also behind ODBC), the
// Firebird server of scripts/db_servers.sh (its process id beside its data folder); 0 if none.
pid_t sessionProcess(const Backend& b, QString* error) {
    if (b.name == QLatin1String("firebird")) {
        QFile file(QFileInfo(parseConnectionString(b.connection).database).absolutePath() +
                   QStringLiteral("/../pid"));
        if (!file.open(QIODevice::ReadOnly)) *error = QStringLiteral("no pid file of the server");
        return pid_t(file.readAll().trimmed().toLongLong());
    }
    QSqlQuery pid(sharedConnection()->database());
    if (b.name == QLatin1String("mariadb")) {
        // The server's pid file, on this machine.
        if (!pid.exec(QStringLiteral("SELECT @@pid_file")) || !pid.next()) {
            *error = pid.lastError().text();
            return 0;
        }
        QFile file(pid.value(0).toString());
        if (!file.open(QIODevice::ReadOnly)) *error = QStringLiteral("no pid file of the server");
        return pid_t(file.readAll().trimmed().toLongLong());
    }
    if (!pid.exec(QStringLiteral("SELECT pg_backend_pid()")) || !pid.next()) {
        *error = pid.lastError().text();
        return 0;
    }
    return pid_t(pid.value(0).toLongLong());
}

// The save to the register set up: its table and its insert template; a certificate number.
void setUpSave() {
    QSqlQuery(sharedConnection()->database())
        .exec(QStringLiteral("CREATE TABLE bench_stall_saved (number VARCHAR(20))"));
    useSaveType(1);  // the register in the database
    setTemplateLines(tplInsertQuendral,
                     {QStringLiteral("INSERT INTO bench_stall_saved VALUES ('{ЛН_ЭтотНомер}')")});
    appWindows().main->setFieldText(QStringLiteral("edListNumber"), QStringLiteral("123456789012"));
}

qint64 savedRows() {
    QSqlQuery q(sharedConnection()->database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM bench_stall_saved")) && q.next()
               ? q.value(0).toLongLong()
               : -1;
}

// "Сохранить" of a certificate into the register; the row must be there after it.
void save(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    setUpSave();
    const qint64 before = savedRows();
    qint64 gap = 0;
    QString said;
    for (auto _ : state) {
        ScriptedPrompter prompts;
        StallProbe probe;
        appWindows().main->btnSave->click();
        gap = probe.maxGapMs();
        said = prompts.messageTexts().join(QStringLiteral(" | "));
    }
    if (savedRows() != before + qint64(state.iterations()))
        return state.SkipWithError(qPrintable(QStringLiteral("the row was not saved: ") + said));
    report(state, gap, b.name + QStringLiteral(": saving"));
}

// "Сохранить" while the server process of the program's session is stopped; "Отмена" in the
// progress window. Whatever the program does, the process goes on after 30 s.
void saveHangingServer(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    setUpSave();
    TfrmMain* main = appWindows().main;
    qint64 gap = 0;
    QString said;
    int progressWindows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(b);
        QString error;
        const pid_t backend = sessionProcess(b, &error);
        if (backend <= 0) return state.SkipWithError(qPrintable(error));
        if (::kill(backend, SIGSTOP) != 0)
            return state.SkipWithError("the server process cannot be stopped by this user");
        std::atomic<bool> over{false};
        std::thread resume([&] {
            for (int i = 0; i < 3000 && !over.load(); ++i) ::usleep(10000);
            ::kill(backend, SIGCONT);
        });
        state.ResumeTiming();
        {
            ScriptedPrompter prompts;
            prompts.progressCancelAnswers << true;
            StallProbe probe;
            main->btnSave->click();
            gap = probe.maxGapMs();
            said = prompts.messageTexts().join(QStringLiteral(" | "));
            progressWindows = int(prompts.progressWindows.size());
        }
        state.PauseTiming();
        over = true;
        resume.join();
        state.ResumeTiming();
    }
    std::fprintf(stderr, "%s: saving to a stopped server said: %s\n", qPrintable(b.name),
                 qPrintable(said));
    if (progressWindows == 0 && gap < 1000)
        return state.SkipWithError("the save did not wait on the server");
    report(state, gap, b.name + QStringLiteral(": saving to a stopped server"));
}

// The configuration window's ready register made on the backend's database (the tables
// dropped again after each run), its connection dialog and messages answered.
void readyRegister(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    const QStringList tables{"quendral_register", "quendral_doctors", "quendral_posts",
                             "quendral_employers"};
    const auto dropTables = [&] {
        for (const QString& t : tables)
            QSqlQuery(sharedConnection()->database()).exec(QStringLiteral("DROP TABLE ") + t);
    };
    dropTables();
    TfrmParamSet* window = appWindows().paramSet;
    const QString driver = parseConnectionString(b.connection).driver;
    auto* item = window->btnReadyRegister->menu()->findChild<QAction*>(
        QStringLiteral("itemReadyRegister") + driver);
    if (!item) return state.SkipWithError("no ready register item for the driver");
    qint64 gap = 0;
    QString said;
    for (auto _ : state) {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;
        prompts.modalHandlers << [&](QDialog* d) {
            if (auto* dialog = qobject_cast<TfrmConnectionString*>(d))
                dialog->setConnectionString(b.connection);
            d->accept();
        };
        StallProbe probe;
        item->trigger();
        gap = probe.maxGapMs();
        said = prompts.messageTexts().join(QStringLiteral(" | "));
        state.PauseTiming();
        prepare(b);
        dropTables();
        state.ResumeTiming();
    }
    if (!said.contains(QStringLiteral("Готовый реестр ЛН создан")))
        return state.SkipWithError(qPrintable(said));
    report(state, gap, b.name + QStringLiteral(": making the ready register"));
}

void registerFigures() {
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> f) {
        benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    const QList<Backend*> backends = registerBackends();
    for (Backend* b : backends) {
        const std::string n = b->name.toStdString();
        add("StallConnect/" + n, [b](auto& s) { connectEngine(s, *b); });
        if (n != "sqlite" && n != "odbc") {
            add("StallConnectUnresolvable/" + n, [b](auto& s) { connectUnresolvable(s, *b); });
            add("StallConnectSilent/" + n, [b](auto& s) { connectSilent(s, *b); });
        }
    }
    for (Backend* b : backends) {
        const std::string n = b->name.toStdString();
        add("StallRegisterOpen/" + n, [b](auto& s) { registerOpen(s, *b); });
        add("StallRegisterSettle/" + n, [b](auto& s) { registerSettle(s, *b); });
        add("StallRegisterLastRow/" + n, [b](auto& s) { registerLastRow(s, *b); });
        add("StallRegisterSearch/" + n, [b](auto& s) { registerSearch(s, *b); });
        add("StallRegisterScroll/" + n, [b](auto& s) { registerScroll(s, *b); });
        add("StallRegisterKeyEvicted/" + n, [b](auto& s) { registerKeyEvicted(s, *b); });
        add("StallRegisterWrite/" + n, [b](auto& s) { registerWrite(s, *b); });
    }
    for (Backend* b : backends) {
        const std::string n = b->name.toStdString();
        add("StallSave/" + n, [b](auto& s) { save(s, *b); });
        if (n != "sqlite") add("StallReadyRegister/" + n, [b](auto& s) { readyRegister(s, *b); });
        if (n != "sqlite")
            add("StallSaveHangingServer/" + n, [b](auto& s) { saveHangingServer(s, *b); });
    }
}

[[maybe_unused]] const bool registered = (registerFigures(), true);

}  // namespace

QUENDRAL_BENCHMARK_MAIN()
