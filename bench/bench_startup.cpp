// Start-up: a process that starts the program, shows its main window (the ten windows created,
// the show handler run, the window painted) and ends, against a process that shows a bare Qt
// window of the same size.
//
// The two are run in turns, each figure timing its own process only: a busy moment of the
// machine then falls on the figure and its floor alike, and their ratio holds.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "BenchMain.h"

namespace {

bool started(const char* name) {
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/probes/") + QLatin1String(name);
    QProcess p;
    p.start(program, {});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

void runProbe(benchmark::State& state, const char* timed, const char* other) {
    for (auto _ : state) {
        if (!started(other)) {
            state.SkipWithError("the start-up probe failed");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const bool ok = started(timed);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("the start-up probe failed");
            break;
        }
    }
}

void programStarted(benchmark::State& state) {
    runProbe(state, "startup_probe_program", "startup_probe_bare");
}
void bareWindowStarted(benchmark::State& state) {
    runProbe(state, "startup_probe_bare", "startup_probe_program");
}

}  // namespace

BENCHMARK(programStarted)
    ->Name("start-up to the main window")
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bareWindowStarted)
    ->Name("start-up to the main window/floor")
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

QUENDRAL_BENCHMARK_MAIN()
