// The preview: opening it (the scan decoded and the blank drawn at 70%) against libjpeg's own
// decoder on the same scan, and a change of scale to 100% against a bare QPainter draw of the
// scan at that size.

#include <QImage>
#include <QPainter>
#include <QProcess>

#include "BenchMain.h"
#include "FullCertificate.h"
#include "Functions.h"
#include "Layouts.h"
#include "Preview.h"
#include "PrintSettings.h"
#include "Registry.h"
#include "ScanImage.h"

namespace {

const char* const kScanFile = QUENDRAL_SCAN_FILE;

// The stored scale, the scan, and the tests' certificate with every field of both parts filled.
TBlankFields prepare(int viewScale) {
    RegistryIni ini;
    ini.writeString(QStringLiteral("PrinterSettings"), QStringLiteral("PreviewScanLocation"),
                    QString::fromLocal8Bit(kScanFile));
    ini.writeInteger(QStringLiteral("PrinterSettings"), QStringLiteral("ViewScale"), viewScale);
    ProgramSettings settings;
    LoadSettings(settings);
    return full::blank(full::certificate(), settings.PrintSettings);
}

void previewOpened(benchmark::State& state) {
    const TBlankFields blank = prepare(3);
    TfrmPreview window;
    window.setBlank(blank, true, full::storedPrintSettings());
    for (auto _ : state) {
        window.FormShow();
        benchmark::DoNotOptimize(window.previewImage().constBits());
    }
}

void previewOpenedFloor(benchmark::State& state) {
    for (auto _ : state) {
        QProcess djpeg;
        djpeg.start(QStringLiteral("/usr/bin/djpeg"),
                    {QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                     QString::fromLocal8Bit(kScanFile)});
        if (!djpeg.waitForFinished(60000) || djpeg.exitCode() != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
}

void zoomChange(benchmark::State& state) {
    const TBlankFields blank = prepare(0);
    TfrmPreview window;
    window.setBlank(blank, true, full::storedPrintSettings());
    window.FormShow();
    for (auto _ : state) {
        window.UpdateView();
        benchmark::DoNotOptimize(window.previewImage().constBits());
    }
}

void zoomChangeFloor(benchmark::State& state) {
    QString error;
    const QImage scan = loadScanJpeg(QString::fromLocal8Bit(kScanFile), &error);
    if (scan.isNull()) {
        state.SkipWithError("no scan");
        return;
    }
    QImage image(scan.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.drawImage(image.rect(), scan);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(previewOpened)->Name("preview opened")->Unit(benchmark::kMillisecond);
BENCHMARK(previewOpenedFloor)->Name("preview opened/floor")->Unit(benchmark::kMillisecond);
BENCHMARK(zoomChange)->Name("zoom change at 100%")->Unit(benchmark::kMillisecond);
BENCHMARK(zoomChangeFloor)->Name("zoom change at 100%/floor")->Unit(benchmark::kMillisecond);

QUENDRAL_BENCHMARK_MAIN()
