#pragma once

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// main() of a benchmark program: the offscreen platform, Russian formats, a private settings
// store, then Google Benchmark.
//
// Each figure is reported together with its floor measured in the same run: a benchmark named
// "X" is compared with "X/floor" by scripts/bench.sh, which prints the ratio of their times.
#define QUENDRAL_BENCHMARK_MAIN()                                                            \
    int main(int argc, char** argv) {                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QTemporaryDir config;                                                                \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));                        \
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));                     \
        QApplication app(argc, argv);                                                        \
        benchmark::Initialize(&argc, argv);                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                    \
        benchmark::RunSpecifiedBenchmarks();                                                 \
        benchmark::Shutdown();                                                               \
        return 0;                                                                            \
    }
