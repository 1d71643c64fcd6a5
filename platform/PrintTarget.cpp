/*
 * Converts the print font to Qt's font and colour and works out where a print job goes and which
 * part of the A4 sheet it can print on. queueTarget asks the CUPS service for the named queue and
 * its A4 media entry, and turns that entry's margins into points; pdfFileTarget only marks the
 * file, so its margins stay zero. Every page measure in pixels or millimetres comes from
 * pageLayout, so marginsPt and resolutionDpi are its only inputs. printFont holds one font state
 * for the whole process.
 */
#include "PrintTarget.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QPageSize>
#include <cmath>
#include <memory>

namespace {

// unique_ptr deleters so that the CUPS objects are freed on every return path of queueTarget;
// cupsGetNamedDest gives one destination, hence the count 1.
struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

}  // namespace

QFont PrintFontState::toFont() const {
    QFont f(name.isEmpty() ? QStringLiteral("Arial") : name);
    // A size of 0 or 2000, for example, falls back to 9 points.
    f.setPointSize(size >= 1 && size <= 1638 ? size : 9);
    f.setBold(hasStyle(Bold));
    f.setItalic(hasStyle(Italic));
    f.setUnderline(hasStyle(Underline));
    f.setStrikeOut(hasStyle(StrikeOut));
    return f;
}

QColor PrintFontState::toColor() const {
    if (color < 0 || color > 0xFFFFFF) return QColor(Qt::black);
    // The low byte is red: 0x0000FF gives (255, 0, 0), 0xFF0000 gives blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QPageLayout PrintTarget::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, marginsPt,
                       QPageLayout::Point);
}

QRect PrintTarget::printableRectPx() const {
    // An empty rectangle stands for "no page"; printableRectMm and the width and height getters
    // read it as zero size.
    if (!isValid() || resolutionDpi <= 0) return QRect();
    return pageLayout().paintRectPixels(resolutionDpi);
}

QRectF PrintTarget::printableRectMm() const {
    const QRect px = printableRectPx();
    if (px.isEmpty()) return QRectF();
    // Millimetres per device pixel: at 1200 dpi one pixel is 25.4 / 1200 ≈ 0.0212 mm.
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
    // An empty name stays Kind::None without asking the service.
    if (name.isEmpty()) return t;
    const QByteArray queue = name.toUtf8();
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr));
    if (!dest) return t;
    std::unique_ptr<cups_dinfo_t, DestInfoFree> info(
        cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    // The queue counts as valid even when its information or its A4 entry cannot be read; the
    // margins then stay zero.
    t.kind = PrintTarget::Kind::Queue;
    t.queue = name;
    cups_size_t a4;
    if (info && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                       "iso_a4_210x297mm", CUPS_MEDIA_FLAGS_DEFAULT, &a4)) {
        // The service gives the margins in hundredths of a millimetre; printer descriptions
        // give them in points, which a twentieth of a point restores exactly.
        auto points = [](int hundredthsMm) {
            // 635 hundredths (6.35 mm) give 18 points exactly; 423 give 11.9906, times 20 is
            // 239.8, which rounds to 240, so 12 points.
            return std::round(hundredthsMm * 72.0 / 2540 * 20) / 20;
        };
        t.marginsPt =
            QMarginsF(points(a4.left), points(a4.top), points(a4.right), points(a4.bottom));
    }
    return t;
}

PrintTarget pdfFileTarget(const QString& file) {
    PrintTarget t;
    if (file.isEmpty()) return t;
    t.kind = PrintTarget::Kind::PdfFile;
    t.pdfFile = file;
    return t;
}

PrintFontState& printFont() {
    // Created on the first call and shared by every caller afterwards.
    static PrintFontState font;
    return font;
}
