#include "PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<Glyph> readBack(const QString& pdf) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<Glyph> glyphs;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    const double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        glyphs.append({m.captured(5),
                       (m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 * mm,
                       (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * mm});
    }
    return glyphs;
}

const Glyph* nearest(const QList<Glyph>& glyphs, const QString& text, double x, double y) {
    const Glyph* best = nullptr;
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
    return g && std::fabs(g->xMm - x) < 0.1 && std::fabs(g->yMm - y) < 0.1;
}
