// Draws the scan of an empty blank that the preview shows under the certificate: an A4 sheet at
// 300 dpi with a cell box around every character position of the blank and short captions of
// its sections, written as a JPEG file.
//
// The cell positions are not kept here: the rows of the layouts are drawn onto a recording
// canvas with every field full, so the boxes stand exactly where the program prints.
//
//   quendral_blankscan <output.jpg>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <cstdio>

#include "Functions.h"
#include "Layouts.h"
#include "PrintSettings.h"
#include "RecordingCanvas.h"
#include "ScanImage.h"

namespace {

constexpr int kWidthPx = 2480;   // 210 mm at 300 dpi
constexpr int kHeightPx = 3508;  // 297 mm at 300 dpi
constexpr double kPxPerMmX = kWidthPx / 210.0;
constexpr double kPxPerMmY = kHeightPx / 297.0;
constexpr double kCellWidthMm = 4;
constexpr double kCellHeightMm = 5;
// The recording canvas stands for a sheet of 210 x 297 mm in micrometres.
constexpr int kUnitsPerMm = 1000;

struct Cell {
    double xMm;  // centre
    double yMm;
};

// Every field of the blank full of "X", its "@" separators kept.
TBlankFields everyFieldFilled() {
    TBlankFields fields;
    for (int i = 0; i < int(BF::Count); ++i) {
        const BlankFieldDef& def = blankFieldDef(BF(i));
        QString pattern(def.width, QLatin1Char('X'));
        if (def.kind == BlankKind::Date) pattern = QStringLiteral("XX@XX@XXXX");
        if (def.kind == BlankKind::Snils) pattern = QStringLiteral("XXX@XXX@XXX@XX");
        fields[def.id] = pattern;
    }
    return fields;
}

// The centres of the characters that one group of rows draws on the whole sheet.
QList<Cell> cellsOf(const TBlankFields& fields, const TPrintSettings& settings,
                    void (*drawRows)(const BlankPage&)) {
    RecordingCanvas canvas;
    canvas.textHeightPx = 0;  // so a character's top-left point is its centre
    canvas.defaultWidthPx = 0;
    const BlankGeometry geometry =
        BlankGeometry::preview(210 * kUnitsPerMm, 297 * kUnitsPerMm, settings);
    drawRows(BlankPage{canvas, geometry, fields});
    QList<Cell> cells;
    for (const RecordingCanvas::Call& c : canvas.callsOf(RecordingCanvas::Call::Text))
        if (c.text == QLatin1String("X"))
            cells.append({double(c.x1) / kUnitsPerMm, double(c.y1) / kUnitsPerMm});
    return cells;
}

QRectF cellRectPx(const Cell& c) {
    const double left = std::round((c.xMm - kCellWidthMm / 2) * kPxPerMmX);
    const double right = std::round((c.xMm + kCellWidthMm / 2) * kPxPerMmX);
    const double top = std::round((c.yMm - kCellHeightMm / 2) * kPxPerMmY);
    const double bottom = std::round((c.yMm + kCellHeightMm / 2) * kPxPerMmY);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

struct Caption {
    const char* text;
    double xMm;  // left
    double yMm;  // top
    bool section;
};

const Caption kCaptions[] = {
    {"ЛИСТОК НЕТРУДОСПОСОБНОСТИ", 70, 2.5, true},
    {"ФАМИЛИЯ", 12, 41.5, false},
    {"ИМЯ", 12, 47.5, false},
    {"ОТЧЕСТВО", 12, 53.5, false},
    {"ОСВОБОЖДЕНИЕ ОТ РАБОТЫ", 70, 138.2, true},
    {"ЗАПОЛНЯЕТСЯ РАБОТОДАТЕЛЕМ", 104, 181.3, true},
    {"КОРЕШОК ЛИСТКА НЕТРУДОСПОСОБНОСТИ", 112, 251.6, true},
    {"ПОСЛЕДНЯЯ СТРОКА", 140, 289.6, true},
};

constexpr double kCutLineMm = 250.6;  // between the employer part and the coupon

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quendral_blankscan <output.jpg>\n");
        return 2;
    }

    // The default geometry: cells 4 mm apart, no grid, every part of the blank drawn.
    TPrintSettings settings;
    settings.mmCellWidth = SettingsDefaults::CellWidth;
    const TBlankFields fields = everyFieldFilled();
    QList<Cell> cells =
        cellsOf(fields, settings, [](const BlankPage& page) { DrawMedicalRows(page, false); });
    cells += cellsOf(fields, settings, DrawEmployerRows);
    cells += cellsOf(fields, settings, DrawCouponRows);
    cells += cellsOf(fields, settings, DrawLastLineRows);

    QImage scan(kWidthPx, kHeightPx, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter p(&scan);

    const QColor ink(60, 100, 165);
    QPen cellPen(ink);
    cellPen.setWidth(2);
    cellPen.setJoinStyle(Qt::MiterJoin);
    p.setPen(cellPen);
    p.setBrush(Qt::NoBrush);
    QList<QRectF> boxes;
    for (const Cell& c : cells) {
        const QRectF r = cellRectPx(c);
        boxes.append(r);
        p.drawRect(r);
    }

    QPen cut(ink);
    cut.setWidth(2);
    cut.setStyle(Qt::DashLine);
    p.setPen(cut);
    const double cutY = std::round(kCutLineMm * kPxPerMmY);
    p.drawLine(QPointF(0, cutY), QPointF(kWidthPx, cutY));

    p.setPen(ink);
    for (const Caption& c : kCaptions) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(c.section ? 38 : 30);
        font.setBold(c.section);
        p.setFont(font);
        const QString text = QString::fromUtf8(c.text);
        const QFontMetricsF metrics(font, &scan);
        const QPointF topLeft(c.xMm * kPxPerMmX, c.yMm * kPxPerMmY);
        const QRectF rect(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
        // A caption must never cover a cell: if the layouts moved under it, say so.
        for (const QRectF& box : boxes)
            if (rect.intersects(box.adjusted(-2, -2, 2, 2))) {
                std::fprintf(stderr, "caption \"%s\" covers the cell at %.1f, %.1f mm\n", c.text,
                             box.center().x() / kPxPerMmX, box.center().y() / kPxPerMmY);
                return 1;
            }
        if (!QRectF(scan.rect()).contains(rect) || (rect.top() <= cutY && rect.bottom() >= cutY)) {
            std::fprintf(stderr, "caption \"%s\" does not fit\n", c.text);
            return 1;
        }
        p.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    }
    p.end();

    QString error;
    if (!saveScanJpeg(scan, QString::fromLocal8Bit(argv[1]), 85, 300, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%lld cells\n", static_cast<long long>(cells.size()));
    return 0;
}
