/*
 * Checks printed PDF files by running poppler's command-line tools and parsing their output.
 * pdfinfo gives the page count and title, and pdftotext -bbox gives word boxes, which are
 * converted from points to millimetres. pdftoppm renders one-pixel strips whose dark pixels locate
 * the test frame. The glyph lists from readBack feed nearest, printedAt and misplaced, which
 * compare them with expected places that placedBy maps from nominal frame coordinates into the
 * printer's area.
 */
#include "PdfReadBack.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // A time-out after 60 s or a nonzero exit code gives the empty string, which the parsers below
    // then treat as having no match.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Output with no "Pages:" line, including the empty output of a failed run, gives -1.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfTitle(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // MultilineOption lets ^ and $ match at each line of pdfinfo's output, so the title is the
    // rest of its own line.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QList<Glyph> readBack(const QString& pdf, int page) {
    const QString n = QString::number(page);
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n,
                                              QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
    QList<Glyph> glyphs;
    // Compiled once. The text capture stops at the next '<', so the text is taken as written in
    // the XHTML, entities included.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    // pdftotext reports points (1/72 inch), so xMin 72 becomes 25.4 mm.
    const double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                         QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
        // The glyph's position is its box centre: a box from 10 to 20 mm across gives x 15 mm.
        glyphs.append({m.captured(5), box.center().x(), box.center().y(), box});
    }
    return glyphs;
}

const Glyph* nearest(const QList<Glyph>& glyphs, const QString& text, double x, double y) {
    const Glyph* best = nullptr;
    // The start value is far beyond any distance on a sheet, so the first glyph with matching text
    // is always taken. The result is null when no glyph has the text, and on equal distances the
    // earlier glyph is kept.
    double bestDistance = 1e9;
    for (const Glyph& g : glyphs) {
        if (g.text != text) continue;
        const double d = std::hypot(g.xMm - x, g.yMm - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &g;
        }
    }
    return best;
}

bool printedAt(const QList<Glyph>& glyphs, const QString& text, double x, double y) {
    const Glyph* g = nearest(glyphs, text, x, y);
    // Each axis is checked on its own, so the tolerance is a ±0.1 mm square around the point.
    return g && std::fabs(g->xMm - x) < 0.1 && std::fabs(g->yMm - y) < 0.1;
}

QList<Glyph> placedBy(const QList<Glyph>& nominal, const QRectF& areaMm, double leftMm,
                      double topMm, double frameWidthMm, double frameHeightMm) {
    QList<Glyph> placed;
    // The mapping is linear: the offset from (leftMm, topMm) is scaled by area size over frame
    // size, then shifted to the area's corner. For example, area left 5, width 200, leftMm 6,
    // frame width 198 and x 105 give 5 + 99*200/198 = 105. Only the text and centre are set.
    for (const Glyph& g : nominal)
        placed.append({g.text, areaMm.left() + (g.xMm - leftMm) * areaMm.width() / frameWidthMm,
                       areaMm.top() + (g.yMm - topMm) * areaMm.height() / frameHeightMm});
    return placed;
}

QString misplaced(const QList<Glyph>& printed, const QList<Glyph>& expected, double* worstMm) {
    // An empty expectation is reported as a failure, never as a pass.
    if (expected.isEmpty()) return QStringLiteral("nothing expected");
    // Only the counts are compared, so one printed glyph can still serve as the nearest match for
    // two expected ones.
    if (printed.size() != expected.size())
        return QStringLiteral("%1 glyphs printed, %2 expected")
            .arg(printed.size())
            .arg(expected.size());
    double worst = 0;
    QString report;
    for (const Glyph& e : expected) {
        const Glyph* g = nearest(printed, e.text, e.xMm, e.yMm);
        if (!g)
            return QStringLiteral("\"%1\" at %2, %3 mm not printed")
                .arg(e.text)
                .arg(e.xMm)
                .arg(e.yMm);
        // The offset is the larger of the two axis differences, which matches the per-axis
        // tolerance.
        const double off = std::max(std::fabs(g->xMm - e.xMm), std::fabs(g->yMm - e.yMm));
        // The report describes only the glyph with the largest offset, and it stays empty when
        // every offset is 0.
        if (off > worst) {
            worst = off;
            report = QStringLiteral("\"%1\" expected at %2, %3 mm, printed at %4, %5 mm")
                         .arg(e.text)
                         .arg(e.xMm, 0, 'f', 3)
                         .arg(e.yMm, 0, 'f', 3)
                         .arg(g->xMm, 0, 'f', 3)
                         .arg(g->yMm, 0, 'f', 3);
        }
    }
    // The early returns above leave *worstMm untouched.
    if (worstMm) *worstMm = worst;
    // When this variable is set, the worst glyph is logged even if the comparison passes.
    if (qEnvironmentVariableIsSet("QUENDRAL_SHOW_WORST")) qInfo("%s", qPrintable(report));
    return worst < 0.1 ? QString() : report;
}

namespace {
// One strip of the first page at 1200 dpi, in device pixels of the sheet.
QImage strip(const QString& pdf, int x, int y, int w, int h) {
    // The strip is written next to the PDF, and pdftoppm adds .pgm in gray mode. The old file is
    // removed first so that a failed run yields a null image rather than a stale strip.
    const QString out = pdf + QStringLiteral("-strip");
    QFile::remove(out + QStringLiteral(".pgm"));
    // The crop options cut the 1200 dpi render down to the strip. Vector antialiasing is off so
    // that a one-pixel line stays dark instead of spreading into grey.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("1200"), QStringLiteral("-x"), QString::number(x),
             QStringLiteral("-y"), QString::number(y), QStringLiteral("-W"), QString::number(w),
             QStringLiteral("-H"), QString::number(h), QStringLiteral("-gray"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-singlefile"), pdf,
             out});
    return QImage(out + QStringLiteral(".pgm"));
}
}  // namespace

QRectF measuredFrameMm(const QString& pdf) {
    const int sheetW = 9921, sheetH = 14031;  // 210 x 297 mm at 1200 dpi
    // The strips are one row through the vertical middle of the sheet and one column through its
    // horizontal middle.
    const QImage across = strip(pdf, 0, sheetH / 2, sheetW, 1);
    const QImage down = strip(pdf, sheetW / 2, 0, 1, sheetH);
    if (across.isNull() || down.isNull()) return QRectF();
    auto dark = [](const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int left = -1, right = -1, top = -1, bottom = -1;
    // Only the first and last dark pixels count, so any print between the frame lines does not
    // matter.
    for (int x = 0; x < across.width(); ++x)
        if (dark(across, x, 0)) {
            if (left < 0) left = x;
            right = x;
        }
    for (int y = 0; y < down.height(); ++y)
        if (dark(down, 0, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    // If either strip has no dark pixel at all, the result is an empty rectangle.
    if (left < 0 || top < 0) return QRectF();
    const double mm = 25.4 / 1200;
    // The +1 counts both edge pixels: left 300 and right 9620 give 9321 px, about 197.29 mm.
    return QRectF(left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm);
}
