#include "SystemPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "Errors.h"
#include "Prompts.h"

QFont PrintFontState::toFont() const {
    QFont f(name.isEmpty() ? QStringLiteral("Arial") : name);
    f.setPointSize(size >= 1 && size <= 1638 ? size : 9);
    f.setBold(hasStyle(Bold));
    f.setItalic(hasStyle(Italic));
    f.setUnderline(hasStyle(Underline));
    f.setStrikeOut(hasStyle(StrikeOut));
    return f;
}

QColor PrintFontState::toColor() const {
    if (color < 0 || color > 0xFFFFFF) return QColor(Qt::black);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QPageLayout PrintTarget::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, marginsPt,
                       QPageLayout::Point);
}

QRect PrintTarget::printableRectPx() const {
    if (!isValid() || resolutionDpi <= 0) return QRect();
    return pageLayout().paintRectPixels(resolutionDpi);
}

QRectF PrintTarget::printableRectMm() const {
    const QRect px = printableRectPx();
    if (px.isEmpty()) return QRectF();
    const double mm = 25.4 / resolutionDpi;
    return QRectF(px.left() * mm, px.top() * mm, px.width() * mm, px.height() * mm);
}

QString PrintTarget::displayName() const {
    switch (kind) {
        case Kind::Queue:
            return queue;
        case Kind::PdfFile:
            return QStringLiteral("Печать в файл PDF");
        case Kind::None:
            break;
    }
    return QString();
}

PrintTarget queueTarget(const QString& name) {
    PrintTarget t;
    if (name.isEmpty()) return t;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return t;
    // A printer object of the queue's own: the shared one keeps the margins of the printers it
    // was on before (Qt only ever widens them).
    QPrinter probe(info, QPrinter::HighResolution);
    probe.setPageOrientation(QPageLayout::Portrait);
    probe.setPageSize(QPageSize(QPageSize::A4));
    QPageLayout layout = probe.pageLayout();
    layout.setUnits(QPageLayout::Point);
    t.kind = PrintTarget::Kind::Queue;
    t.queue = info.printerName();
    t.marginsPt = layout.minimumMargins();
    t.resolutionDpi = probe.resolution();
    return t;
}

PrintTarget pdfFileTarget(const QString& file) {
    PrintTarget t;
    if (file.isEmpty()) return t;
    t.kind = PrintTarget::Kind::PdfFile;
    t.pdfFile = file;
    return t;
}

SystemPrinter& SystemPrinter::instance() {
    static SystemPrinter printer;
    return printer;
}

SystemPrinter::SystemPrinter() = default;

QPrinter& SystemPrinter::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

QStringList SystemPrinter::printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

bool SystemPrinter::setPrinterIndex(int index) {
    QPrinter& p = printer();
    if (p.printerState() == QPrinter::Active) return false;
    if (index == -1) {
        const QString def = QPrinterInfo::defaultPrinterName();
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
    return p.printerName() == names.at(index);
}

int SystemPrinter::printerIndex() {
    QPrinter& p = printer();
    if (p.outputFormat() != QPrinter::NativeFormat) return -1;
    const QStringList names = printerNames();
    const QString name = p.printerName();
    if (name.isEmpty() || name == QPrinterInfo::defaultPrinterName()) return -1;
    return names.indexOf(name);
}

bool SystemPrinter::setPrinterName(const QString& name) {
    QPrinter& p = printer();
    if (p.printerState() == QPrinter::Active) return false;
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return false;
    p.setOutputFormat(QPrinter::NativeFormat);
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
    if (p.outputFormat() == QPrinter::PdfFormat || !p.outputFileName().isEmpty())
        t = pdfFileTarget(p.outputFileName());
    else
        t = queueTarget(p.printerName());
    if (t.isValid()) {
        t.resolutionDpi = p.resolution() > 0 ? p.resolution() : t.resolutionDpi;
        t.copies = qMax(1, p.copyCount());
    }
    return t;
}

QString SystemPrinter::otherPaperChosen() {
    const QPageLayout layout = printer().pageLayout();
    QStringList chosen;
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
    printer_.reset();
    font_ = PrintFontState();
    missing_.clear();
}
