#include "TestPage.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <cmath>

#include "Canvas.h"
#include "LocaleFormats.h"
#include "PrintJob.h"
#include "PrintTarget.h"

namespace {

int roundPx(double v) {
    return int(std::nearbyint(v));
}

// "Courier Cyr" as the test page names it; where the system lacks it, a fixed-pitch face.
QFont courierCyr() {
    QFont f;
    f.setFamilies({QStringLiteral("Courier Cyr"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Millimetres on the test page: two decimals at most.
QString pageMm(double mm) {
    return formatGeneral(std::round(mm * 100) / 100);
}

}  // namespace

void PrintTestPage(const PrintTarget& target, const PrintFontState& printFont,
                   const QFont& captionStyle) {
    BlankPrintJob job(target, QStringLiteral("Тестовая страница"));
    const int W = job.pageWidthPx();
    const int H = job.pageHeightPx();
    Canvas* canvas = &job.newPage();
    // The positions below are printer pixels of a printer of 600 dpi or so; on other
    // resolutions a text would start off the printable area (left of it at 1200 dpi, below it
    // at 300 dpi). Every text is kept inside: moved in as far as it stood out, no farther.
    auto upright = [&](int x, int y, const QString& text) {
        const int w = canvas->textWidth(text);
        const int h = canvas->textHeight(text);
        canvas->textOut(qMax(0, qMin(x, W - w)), qMax(0, qMin(y, H - h)), text);
    };
    // A text turned upward covers x to x + its height, and y - its width to y.
    auto turnedUp = [&](int x, int y, const QString& text) {
        const int w = canvas->textWidth(text);
        const int h = canvas->textHeight(text);
        canvas->textOut(qMax(0, qMin(x, W - h)), qMin(H - 1, qMax(y, w)), text);
    };

    // The printer canvas as every print job starts it: the print font, a black pen, a solid
    // white brush.
    canvas->setFont(printFont.toFont(), printFont.toColor());
    canvas->setPen(Qt::black, 1);
    canvas->setBrush(Canvas::BrushStyle::Solid, Qt::white);

    // 1. The frame the user measures: the whole printable area.
    canvas->frame(0, 0, W - 1, H - 1, Qt::black);
    // 2. The font to restore at the end.
    const QFont keptFont = printFont.toFont();
    const QColor keptColor = printFont.toColor();
    // 3. The square.
    canvas->frame(300, 300, 4300, 4300, Qt::black);

    // 4. "ТЕСТ" in the middle of the square, in the window's own font style plus bold.
    canvas->setBrush(Canvas::BrushStyle::Clear, Qt::white);
    QFont caption = courierCyr();
    caption.setItalic(captionStyle.italic());
    caption.setUnderline(captionStyle.underline());
    caption.setStrikeOut(captionStyle.strikeOut());
    caption.setPointSize(36);
    caption.setBold(true);
    canvas->setFont(caption, Qt::black);
    const QString test = QStringLiteral("ТЕСТ");
    upright(roundPx(2300 - canvas->textWidth(test) / 2.0),
            roundPx(2300 - canvas->textHeight(test) / 2.0), test);

    // 5. The same style without bold, 11 points.
    caption.setBold(false);
    caption.setPointSize(11);
    canvas->setFont(caption, Qt::black);
    const QString topEdge = QStringLiteral("ВЕРХНЯЯ ГРАНИЦА ПЕЧАТИ");
    upright(roundPx(W / 2.0 - canvas->textWidth(topEdge) / 2.0), roundPx(H / 300.0 * 3), topEdge);
    const QString across = QStringLiteral("ГОРИЗОНТАЛЬНЫЙ РАЗМЕР ПРЯМОУГОЛЬНИКА (В ММ)");
    upright(roundPx(2300 - canvas->textWidth(across) / 2.0), roundPx(H / 300.0 * 3 + 300), across);
    // The printable area this page was printed in, as the printer reports it: what the frame
    // should measure.
    const QRectF area = job.target().printableRectMm();
    const QString size =
        QStringLiteral("ОБЛАСТЬ ПЕЧАТИ ПРИНТЕРА \"%1\": %2 x %3 ММ")
            .arg(job.target().displayName(), pageMm(area.width()), pageMm(area.height()));
    const QString offset = QStringLiteral("ОТ КРАЯ ЛИСТА A4: СЛЕВА %1 ММ, СВЕРХУ %2 ММ")
                               .arg(pageMm(area.left()), pageMm(area.top()));
    // What the clerk does with the page: where the ruler goes and which four numbers to type.
    const QStringList lines = {
        size,
        offset,
        QStringLiteral("(ЭТО ДАННЫЕ ДРАЙВЕРА ПРИНТЕРА, А НЕ ИЗМЕРЕНИЕ)"),
        QString(),
        QStringLiteral("ИЗМЕРЬТЕ ЛИНЕЙКОЙ ТОНКУЮ РАМКУ ПО КРАЮ ЛИСТА, В ММ:"),
        QStringLiteral("1. ОТСТУП СВЕРХУ: ОТ ВЕРХНЕГО КРАЯ ЛИСТА ДО ВЕРХНЕЙ ЛИНИИ РАМКИ"),
        QStringLiteral("2. ОТСТУП СЛЕВА: ОТ ЛЕВОГО КРАЯ ЛИСТА ДО ЛЕВОЙ ЛИНИИ РАМКИ"),
        QStringLiteral("3. ВЫСОТА РАМКИ: ОТ ВЕРХНЕЙ ЛИНИИ РАМКИ ДО НИЖНЕЙ"),
        QStringLiteral("4. ШИРИНА РАМКИ: ОТ ЛЕВОЙ ЛИНИИ РАМКИ ДО ПРАВОЙ"),
        QStringLiteral("ВВЕДИТЕ ЧЕТЫРЕ ЧИСЛА В ОКНЕ \"НАСТРОЙКА ПАРАМЕТРОВ...\""),
        QStringLiteral("(НАПРИМЕР 5,5 ИЛИ 5.5) И НАЖМИТЕ \"OK\"."),
    };
    const int lineHeight = canvas->textHeight(size);
    // Every line inside the page, however coarse the device.
    const int sizeTop = qMax(0, qMin(4300 + 300, H - int(lines.size()) * lineHeight));
    for (int i = 0; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            upright(roundPx(W / 2.0 - canvas->textWidth(lines.at(i)) / 2.0),
                    sizeTop + i * lineHeight, lines.at(i));

    // 6. Turned by 90 degrees, running upward: a face of 100 units of cell height.
    QFont turned = courierCyr();
    turned.setPixelSize(100);
    canvas->setFont(turned, Qt::black);
    const int cellHeight = canvas->textHeight(QStringLiteral("Л"));
    if (cellHeight > 0 && cellHeight != 100) {
        turned.setPixelSize(qMax(1, roundPx(100.0 * 100 / cellHeight)));
        canvas->setFont(turned, Qt::black);
    }
    canvas->setTextAngle(900);
    const QString leftEdge = QStringLiteral("ЛЕВАЯ ГРАНИЦА ПЕЧАТИ");
    // On a coarse device (under 300 dpi or so) 100 units make the longer text nearly as tall as
    // the page or taller: then the face is made small enough for nine tenths of the page.
    const int longest =
        canvas->textWidth(QStringLiteral("ВЕРТИКАЛЬНЫЙ РАЗМЕР ПРЯМОУГОЛЬНИКА (В ММ)"));
    if (longest > H * 9 / 10 && longest > 0) {
        turned.setPixelSize(qMax(1, int(turned.pixelSize() * 0.9 * H / longest)));
        canvas->setFont(turned, Qt::black);
    }
    turnedUp(roundPx(W / 200.0 * 2), roundPx(H / 2.0 + canvas->textWidth(leftEdge) / 2.0),
             leftEdge);
    const QString down = QStringLiteral("ВЕРТИКАЛЬНЫЙ РАЗМЕР ПРЯМОУГОЛЬНИКА (В ММ)");
    turnedUp(roundPx(W / 200.0 * 2 + 300), roundPx(2300 + canvas->textWidth(down) / 2.0), down);

    // 7. Back to the print font; the page goes out.
    canvas->setTextAngle(0);
    canvas->setFont(keptFont, keptColor);
    job.finish();
}
