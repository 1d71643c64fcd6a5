#include "SystemPrinter.h"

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

bool SystemPrinter::reachable() {
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat) return !p.outputFileName().isEmpty();
    return p.isValid() && !p.printerName().isEmpty();
}

void SystemPrinter::ensureReachable() {
    if (!reachable())
        raiseError(QStringLiteral(
            "Принтер недоступен: в системе не установлен ни один принтер или выбранный принтер "
            "не отвечает. Установите принтер или выберите печать в файл PDF."));
}

int SystemPrinter::pageWidthPx() {
    if (!reachable()) return 0;
    return qMax(0, printer().width());
}

int SystemPrinter::pageHeightPx() {
    if (!reachable()) return 0;
    return qMax(0, printer().height());
}

bool SystemPrinter::chooseWithDialog() {
    return prompter().printerDialog(printer());
}

void SystemPrinter::reset() {
    printer_.reset();
    font_ = PrintFontState();
}
