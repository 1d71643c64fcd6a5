// Start-up: a process that starts the program, shows its main window (the ten windows created,
// the show handler run, the window painted) and ends, against a process that shows a bare Qt
// window of the same size.

#include <QCoreApplication>
#include <QProcess>

#include "BenchMain.h"

namespace {

void runProbe(benchmark::State& state, const char* name) {
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/probes/") + QLatin1String(name);
    for (auto _ : state) {
        QProcess p;
        p.start(program, {});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("the start-up probe failed");
    }
}

void programStarted(benchmark::State& state) {
    runProbe(state, "startup_probe_program");
}
void bareWindowStarted(benchmark::State& state) {
    runProbe(state, "startup_probe_bare");
}

}  // namespace

BENCHMARK(programStarted)->Name("start-up to the main window")->Unit(benchmark::kMillisecond);
BENCHMARK(bareWindowStarted)
    ->Name("start-up to the main window/floor")
    ->Unit(benchmark::kMillisecond);

QUENDRAL_BENCHMARK_MAIN()
