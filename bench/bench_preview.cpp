// The preview: opening it (the scan decoded and the blank drawn at 70%) against libjpeg's own
// decoder on the same scan, and a change of scale to 100% against a bare QPainter draw of the
// scan at that size.

#include <QImage>
#include <QPainter>
#include <QProcess>

#include "BenchMain.h"
#include "Functions.h"
#include "Layouts.h"
#include "Preview.h"
#include "PrintSettings.h"
#include "Registry.h"
#include "ScanImage.h"

namespace {

const char* const kScanFile = QUENDRAL_SCAN_FILE;

// The stored scale, the scan, and a certificate with both parts filled.
void prepare(int viewScale) {
    RegistryIni ini;
    ini.writeString(QStringLiteral("PrinterSettings"), QStringLiteral("PreviewScanLocation"),
                    QString::fromLocal8Bit(kScanFile));
    ini.writeInteger(QStringLiteral("PrinterSettings"), QStringLiteral("ViewScale"), viewScale);
    LoadSettings();
    MedicalValues m;
    m.listType = 1;
    m.orgName = QStringLiteral("ГБУЗ ГКБ №1");
    m.orgAddress = QStringLiteral("Г ПЕРМЬ УЛ ЛЕНИНА 1");
    m.orgOgrn = QStringLiteral("1025900000001");
    m.issueDate = QStringLiteral("07.12.2026");
    m.surname = QStringLiteral("ИВАНОВА");
    m.firstName = QStringLiteral("МАРИЯ");
    m.patronymic = QStringLiteral("ИВАНОВНА");
    m.birthDate = QStringLiteral("15.03.1985");
    m.sex = 2;
    m.workplaceName = QStringLiteral("ООО РОМАШКА");
    m.workplaceKind = 1;
    m.releaseFrom[0] = QStringLiteral("07.12.2026");
    m.releaseTo[0] = QStringLiteral("10.12.2026");
    m.releasePost1[0] = QStringLiteral("ТЕРАПЕВТ");
    m.releaseDoctor1[0] = QStringLiteral("СИДОРОВ");
    m.historyNumber = QStringLiteral("А123");
    m.issuingDoctor = QStringLiteral("СИДОРОВ");
    FillMedicalPart(m);
    EmployerValues e;
    e.employerName = QStringLiteral("ООО РОМАШКА");
    e.snils = QStringLiteral("12345678901");
    e.meanEarnings = 1234.5;
    e.director = QStringLiteral("ПЕТРОВ");
    FillEmployerPart(e);
}

void previewOpened(benchmark::State& state) {
    prepare(3);
    TfrmPreview window;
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
    prepare(0);
    TfrmPreview window;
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
