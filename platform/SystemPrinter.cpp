/*
 * Keeps the one QPrinter of the process, created on the first call to printer(). Every method that
 * reads or changes it goes through printer(), so a selection put off in pending_ runs before the
 * printer is touched. Choosing a printer by index or by name switches output to the native format.
 * Choosing the default (-1) falls back to PDF output when the system names no default printer.
 * target() turns the printer's state into a PrintTarget: a PDF file or a queue, with the printer's
 * resolution and copy count. reachable(), ensureReachable() and the page size are all read from
 * that target.
 */
#include "SystemPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "Errors.h"
#include "Prompts.h"

SystemPrinter& SystemPrinter::instance() {
    // A function-local static is built on the first call and lives until the process ends.
    static SystemPrinter printer;
    return printer;
}

SystemPrinter::SystemPrinter() = default;

void SystemPrinter::settle() {
    if (!pending_) return;
    // Taken first: the selection itself uses the printer.
    const std::function<void()> select = std::move(pending_);
    // The moved-from function is cleared explicitly, so the printer() call inside select() sees
    // nothing pending and does not run the selection again.
    pending_ = nullptr;
    select();
}

QPrinter& SystemPrinter::printer() {
    settle();
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

QStringList SystemPrinter::printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

bool SystemPrinter::setPrinterIndex(int index) {
    QPrinter& p = printer();
    // While a job is active the printer is left as it is, and the call reports failure.
    if (p.printerState() == QPrinter::Active) return false;
    if (index == -1) {
        const QString def = QPrinterInfo::defaultPrinterName();
        // With no default printer and native output, output switches to PDF. A printer already set
        // to PDF is left as it is. In both cases the call returns true.
        if (!def.isEmpty())
            p.setPrinterName(def);
        else if (p.outputFormat() == QPrinter::NativeFormat)
            p.setOutputFormat(QPrinter::PdfFormat);
        return true;
    }
    const QStringList names = printerNames();
    if (index < 0 || index >= names.size()) return false;
    p.setOutputFormat(QPrinter::NativeFormat);
    p.setPrinterName(names.at(index));
    // The printer may not take the name, so the call succeeds only when the name reads back
    // unchanged.
    return p.printerName() == names.at(index);
}

int SystemPrinter::printerIndex() {
    QPrinter& p = printer();
    if (p.outputFormat() != QPrinter::NativeFormat) return -1;
    const QStringList names = printerNames();
    const QString name = p.printerName();
    // The default printer reads as -1 even when it was chosen by its index. For example,
    // setPrinterIndex(2) on the default printer makes printerIndex() return -1.
    if (name.isEmpty() || name == QPrinterInfo::defaultPrinterName()) return -1;
    return names.indexOf(name);
}

bool SystemPrinter::setPrinterName(const QString& name) {
    QPrinter& p = printer();
    if (p.printerState() == QPrinter::Active) return false;
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return false;
    p.setOutputFormat(QPrinter::NativeFormat);
    // A non-empty output file name makes printerName() and target() treat the output as a PDF
    // file, so it is cleared here.
    p.setOutputFileName(QString());
    p.setPrinterName(name);
    return p.printerName() == name;
}

QString SystemPrinter::printerName() {
    QPrinter& p = printer();
    if (p.outputFormat() != QPrinter::NativeFormat || !p.outputFileName().isEmpty())
        return QString();
    return p.printerName();
}

PrintTarget SystemPrinter::target() {
    QPrinter& p = printer();
    PrintTarget t;
    // A PDF format or any output file name makes the target a file, even when the format is
    // native.
    if (p.outputFormat() == QPrinter::PdfFormat || !p.outputFileName().isEmpty())
        t = pdfFileTarget(p.outputFileName());
    else
        t = queueTarget(p.printerName());
    if (t.isValid()) {
        // A printer reporting 0 or less keeps the target's own resolution, and the copy count is
        // at least 1.
        t.resolutionDpi = p.resolution() > 0 ? p.resolution() : t.resolutionDpi;
        t.copies = qMax(1, p.copyCount());
    }
    return t;
}

QString SystemPrinter::otherPaperChosen() {
    const QPageLayout layout = printer().pageLayout();
    QStringList chosen;
    // isEquivalentTo compares sizes, so any size equivalent to A4 counts as A4. A non-A4 size in
    // landscape gives the size name and the orientation note joined by ", ".
    if (!layout.pageSize().isEquivalentTo(QPageSize(QPageSize::A4)))
        chosen << layout.pageSize().name();
    if (layout.orientation() == QPageLayout::Landscape)
        chosen << QStringLiteral("альбомная ориентация");
    return chosen.join(QStringLiteral(", "));
}

bool SystemPrinter::reachable() {
    return target().isValid();
}

void SystemPrinter::ensureReachable() {
    if (!reachable())
        raiseError(QStringLiteral(
            "Принтер недоступен: в системе не установлен ни один принтер или выбранный принтер "
            "не отвечает. Установите принтер или выберите печать в файл PDF."));
}

int SystemPrinter::pageWidthPx() {
    return target().pageWidthPx();
}

int SystemPrinter::pageHeightPx() {
    return target().pageHeightPx();
}

bool SystemPrinter::chooseWithDialog() {
    QPrinter& p = printer();
    // The dialog opens on the blank's own sheet.
    p.setPageOrientation(QPageLayout::Portrait);
    p.setPageSize(QPageSize(QPageSize::A4));
    if (!prompter().printerDialog(p)) return false;
    missing_.clear();
    return true;
}

void SystemPrinter::reset() {
    // Dropping the pending selection first means the next printer() call builds a fresh QPrinter
    // without running the old selection.
    pending_ = nullptr;
    printer_.reset();
    printFont() = PrintFontState();
    missing_.clear();
}
