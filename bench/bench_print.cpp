// A registrar's day printed in one go: 1,000 certificate files into one multi-page PDF file
// through the batch print of quendral-print (each file read, filled, checked, measured and
// drawn), against the floor of the same run: the same characters at the same positions in the
// same fonts drawn with plain QPainter::drawText into a PDF file of the same device, one page
// per certificate.

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "BatchPrint.h"
#include "BenchMain.h"
#include "MainForm.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "Prompts.h"
#include "RecordingCanvas.h"
#include "StartUp.h"
#include "SystemPrinter.h"

namespace {

const char* const kSample = QUENDRAL_SAMPLE_CERTIFICATE;
// 1 000 pages; QUENDRAL_BENCH_PAGES gives fewer for a run under a profiler.
const int kPages = qEnvironmentVariableIntValue("QUENDRAL_BENCH_PAGES") > 0
                       ? qEnvironmentVariableIntValue("QUENDRAL_BENCH_PAGES")
                       : 1000;

// Answers "Все равно печатать?" with yes; nothing else is asked.
class YesPrompter : public QtPrompter {
public:
    MsgButton message(const MessageRequest&) override { return mbYes; }
};

// The day's files: copies of the sample certificate.
QStringList dayOfCertificates(const QTemporaryDir& dir) {
    QStringList files;
    for (int i = 0; i < kPages; ++i) {
        const QString file = dir.filePath(QStringLiteral("ln%1.txt").arg(i, 4, 10, QChar('0')));
        QFile::copy(QString::fromLocal8Bit(kSample), file);
        files << file;
    }
    return files;
}

struct Program {
    YesPrompter yes;
    ProgramSettings settings;
    Program() {
        setPrompter(&yes);
        createApplicationWindows();
        LoadSettings(settings);
        useFillType(2);
        settings.PrintSettings.TestBoxWidth = 210;
        settings.PrintSettings.TestBoxHeight = 297;
    }
    ~Program() {
        destroyApplicationWindows();
        setPrompter(nullptr);
    }
};

void batchPrinted(benchmark::State& state) {
    QTemporaryDir dir;
    Program program;
    const QStringList files = dayOfCertificates(dir);
    const PrintTarget target = pdfFileTarget(dir.filePath(QStringLiteral("day.pdf")));
    for (auto _ : state) {
        BatchPrint batch(target, program.settings, {}, kPages, [](const QString&) {});
        for (const QString& f : files)
            if (batch.add(f) != BatchPrint::Outcome::Printed)
                state.SkipWithError("the sample was not printed");
        batch.finish();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}

void plainDrawTextFloor(benchmark::State& state) {
    QTemporaryDir dir;
    Program program;
    const QStringList files = dayOfCertificates(dir);
    const PrintTarget target = pdfFileTarget(dir.filePath(QStringLiteral("probe.pdf")));
    // The characters of one page, as the batch draws them.
    RecordingCanvas tap;
    setPrinterCanvasTap(&tap);
    {
        BatchPrint probe(target, program.settings, {}, 1, [](const QString&) {});
        probe.add(files.first());
        probe.finish();
    }
    setPrinterCanvasTap(nullptr);
    struct Text {
        int font;
        QPoint at;
        QString text;
    };
    QList<QFont> fonts;
    QList<Text> texts;
    for (const RecordingCanvas::Call& c : tap.calls) {
        if (c.kind == RecordingCanvas::Call::Font) fonts << c.font;
        if (c.kind == RecordingCanvas::Call::Text && !fonts.isEmpty())
            texts.append({int(fonts.size()) - 1, QPoint(c.x1, c.y1), c.text});
    }
    if (texts.isEmpty()) state.SkipWithError("nothing was drawn");

    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("floor.pdf")));
        printer.setResolution(target.resolutionDpi);
        printer.setPageLayout(target.pageLayout());
        QPainter painter(&printer);
        QList<QFont> deviceFonts;
        QList<int> ascents;
        for (const QFont& f : fonts) {
            deviceFonts << QFont(f, &printer);
            ascents << QFontMetrics(deviceFonts.last(), &printer).ascent();
        }
        for (int page = 0; page < kPages; ++page) {
            if (page > 0) printer.newPage();
            int font = -1;
            for (const Text& t : texts) {
                if (t.font != font) {
                    font = t.font;
                    painter.setFont(deviceFonts.at(font));
                }
                painter.drawText(t.at.x(), t.at.y() + ascents.at(font), t.text);
            }
        }
        painter.end();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(batchPrinted)
    ->Name("1000 certificates printed to one PDF")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(plainDrawTextFloor)
    ->Name("1000 certificates printed to one PDF/floor")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

QUENDRAL_BENCHMARK_MAIN()
