// The register window on a register of a million certificates (QUENDRAL_BENCH_ROWS to change
// it), each figure against a floor measured in the same run:
//  - RegisterOpen: the window opened, its first screen shown; floor: the same on 1 000;
//  - RegisterLastRow: opened and moved to the last row; floor: a plain read of the whole
//    result by the engine's client (every row, every value), what any reading of it costs;
//  - RegisterSearchLastRow: opened and the last row found by a surname prefix; floor: the
//    surname column alone read by the engine's client and compared;
//    both print the program's processor time (cpu_ms, every thread; a server's is not in it),
//    which tells the program's own work from the time it waits on the engine;
//  - RegisterScroll: every row of the million shown once, block after block; the program's
//    peak memory while it scrolls is printed (it stays flat: rows are kept in a bounded
//    number of blocks, the rest in the reading). Floor: the same on 1 000.
//
// SQLite always; each server engine whose variable names a server (QUENDRAL_TEST_PG, _MYSQL,
// _IBASE, _ODBC; scripts/bench.sh starts them).

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <map>

#include "Certificate.h"
#include "BenchMain.h"
#include "Connection.h"
#include "DBGrid.h"
#include "Errors.h"
#include "MatchingList.h"
#include "QueryTemplates.h"
#include "RegisterTable.h"
#include "RegisterModel.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"

namespace {

constexpr int kSmall = 1000;

int largeRows() {
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_ROWS", &ok);
    return ok && rows > kSmall ? rows : 1000000;
}

QString tableFor(int rows) {
    return registerTableName(rows);
}

QString listTemplate(int rows) {
    return QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(tableFor(rows));
}

// Connects the shared connection to the backend, making its tables the first time (a table
// made before in the same run, by another program or for another engine on the same database,
// is kept).
bool prepare(Backend& b) {
    static bool windows = false;
    if (!windows) {
        createApplicationWindows();
        // Freed while the application still exists.
        qAddPostRoutine([] {
            destroyApplicationWindows();
            destroySharedConnection();
        });
        windows = true;
    }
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
        for (int rows : {kSmall, largeRows()})
            if (!makeRegisterTable(db, tableFor(rows), rows, true, &b.error)) return false;
        b.ready = true;
    }
    clearMatchingList();
    return true;
}

TfrmDBGrid* window() {
    return appWindows().dbGrid;
}

// Opens the register window on the table, runs the action on it, closes it.
void withRegister(int rows, const std::function<void(TfrmDBGrid*)>& action) {
    setTemplateLines(tplSelectView, {listTemplate(rows)});
    ScriptedPrompter prompts;
    prompts.modalHandlers << [&](QDialog* d) {
        action(static_cast<TfrmDBGrid*>(d));
        d->reject();
    };
    window()->OpenAdoQuery(templateText(tplSelectView), Certificate(),
                           TfrmDBGrid::PickTarget::Certificate);
}

void openRegister(benchmark::State& state, Backend& b, int rows) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    int shown = 0;
    for (auto _ : state)
        withRegister(rows, [&](TfrmDBGrid* w) { shown = w->dataSet()->rowCount(); });
    state.counters["rows_read"] = shown;
}

void lastRow(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    int current = -1;
    for (auto _ : state)
        withRegister(largeRows(), [&](TfrmDBGrid* w) {
            w->navButton(TfrmDBGrid::nbLast)->click();
            current = w->Grid->currentIndex().row();
        });
    if (current != largeRows() - 1) state.SkipWithError("the last row was not reached");
}

// Processor time of the program, every thread, in milliseconds (a server's own is not counted).
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The engine's client reading the statement forwards, every value of every row.
void plainRead(benchmark::State& state, Backend& b, const QString& sql, bool compare) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    int matched = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        QSqlQuery q(sharedConnection()->database());
        q.setForwardOnly(true);
        QString statement = sql;
        // The read is not bounded by the program's command time-out.
        if (b.name == QLatin1String("mariadb"))
            statement = QStringLiteral("SET STATEMENT max_statement_time=0 FOR ") + sql;
        else if (b.name != QLatin1String("sqlite"))
            q.exec(QStringLiteral("SET statement_timeout = 0"));
        if (!q.exec(statement)) return state.SkipWithError(qPrintable(q.lastError().text()));
        const int columns = q.record().count();
        matched = 0;
        while (q.next())
            for (int c = 0; c < columns; ++c) {
                const QString v = q.value(c).toString();
                if (compare && v.startsWith(QStringLiteral("як"), Qt::CaseInsensitive)) ++matched;
            }
    }
    state.counters["cpu_ms"] = (processCpuMs() - cpu) / state.iterations();
    if (compare && matched != 1) state.SkipWithError("the surname was not found once");
}

void searchRegister(benchmark::State& state, Backend& b) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    int found = -1;
    const double cpu = processCpuMs();
    for (auto _ : state)
        withRegister(largeRows(), [&](TfrmDBGrid* w) {
            w->UpdateGridView(1);
            w->edFind->setText(QStringLiteral("як"));
            w->edFindButton->click();
            found = w->Grid->currentIndex().row();
        });
    state.counters["cpu_ms"] = (processCpuMs() - cpu) / state.iterations();
    if (found != largeRows() - 1) state.SkipWithError("the search did not find the last row");
}

// Peak resident memory of the process in MiB; resetPeak() starts a new peak.
double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

void resetPeak() {
    // Memory freed by the figures before is given back first, so that it is not counted.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void scrollRegister(benchmark::State& state, Backend& b, int rows) {
    if (!prepare(b)) return state.SkipWithError(qPrintable(b.error));
    double before = 0;
    double peak = 0;
    int seen = 0;
    for (auto _ : state)
        withRegister(rows, [&](TfrmDBGrid* w) {
            RegisterModel* m = w->dataSet();
            resetPeak();
            before = peakMiB();
            seen = 0;
            for (int row = 0; m->fetchUntil(row); row += RegisterModel::kBlockRows / 8) {
                if (!m->data(m->index(row, 1)).toString().isEmpty()) ++seen;
                if (row % (RegisterModel::kBlockRows * 64) == 0) QApplication::processEvents();
            }
            peak = peakMiB();
        });
    state.counters["peak_MiB"] = peak;
    state.counters["rows_seen"] = seen;
    std::fprintf(stderr, "%s: scrolling %d rows: peak memory %.1f MiB (%.1f MiB before)\n",
                 qPrintable(b.name), rows, peak, before);
}

void registerFigures() {
    const QList<Backend*> backends = registerBackends();
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> f) {
        benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMillisecond);
    };
    // Scrolling first, the small register before the large one, each engine before the other
    // figures read whole results: the peak memory is the scrolling's own.
    for (Backend* b : backends) {
        const std::string n = b->name.toStdString();
        add("RegisterScroll/" + n + "/floor", [b](auto& s) { scrollRegister(s, *b, kSmall); });
        add("RegisterScroll/" + n, [b](auto& s) { scrollRegister(s, *b, largeRows()); });
    }
    for (Backend* b : backends) {
        const std::string n = b->name.toStdString();
        add("RegisterOpen/" + n, [b](auto& s) { openRegister(s, *b, largeRows()); });
        add("RegisterOpen/" + n + "/floor", [b](auto& s) { openRegister(s, *b, kSmall); });
        add("RegisterLastRow/" + n, [b](auto& s) { lastRow(s, *b); });
        add("RegisterLastRow/" + n + "/floor",
            [b](auto& s) { plainRead(s, *b, listTemplate(largeRows()), false); });
        add("RegisterSearchLastRow/" + n, [b](auto& s) { searchRegister(s, *b); });
        add("RegisterSearchLastRow/" + n + "/floor", [b](auto& s) {
            plainRead(
                s, *b,
                QStringLiteral("SELECT surname FROM %1 ORDER BY id").arg(tableFor(largeRows())),
                true);
        });
    }
}

// The figures are registered before main(): a server engine only when a server is named.
[[maybe_unused]] const bool registered = (registerFigures(), true);

}  // namespace

QUENDRAL_BENCHMARK_MAIN()
