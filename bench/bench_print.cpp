// One full certificate printed into a PDF file as "Печать..." does it (filled from the window,
// checked, rendered on the printer), against an empty page printed into a PDF file.

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "CertificateFile.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "StartUp.h"
#include "SystemPrinter.h"

namespace {

const char* const kSample = QUENDRAL_SAMPLE_CERTIFICATE;

// Answers "Все равно печатать?" with yes; nothing else is asked.
class YesPrompter : public QtPrompter {
public:
    MsgButton message(const MessageRequest&) override { return mbYes; }
};

void toPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
}

void certificatePrinted(benchmark::State& state) {
    QTemporaryDir dir;
    YesPrompter yes;
    setPrompter(&yes);
    createApplicationWindows();
    TfrmMain* main = appWindows().main;
    FillType = 2;
    main->ResetFields();
    LoadQuendral(QString::fromLocal8Bit(kSample), *main);
    toPdf(systemPrinter().printer(), dir.filePath(QStringLiteral("certificate.pdf")));
    for (auto _ : state) {
        FillBlankFromWindow();
        if (!LogicalCheck()) state.SkipWithError("the check refused the sample");
        PreviewMode = false;
        RenderBlank();
    }
    destroyApplicationWindows();
    setPrompter(nullptr);
}

void emptyPagePrinted(benchmark::State& state) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, dir.filePath(QStringLiteral("empty.pdf")));
    for (auto _ : state) {
        QPainter painter;
        if (!painter.begin(&printer)) state.SkipWithError("cannot print into the PDF file");
        painter.end();
    }
}

}  // namespace

BENCHMARK(certificatePrinted)->Name("certificate printed to PDF")->Unit(benchmark::kMillisecond);
BENCHMARK(emptyPagePrinted)
    ->Name("certificate printed to PDF/floor")
    ->Unit(benchmark::kMillisecond);

QUENDRAL_BENCHMARK_MAIN()
