#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One icon at the sizes the buttons ask for, each drawn sharp at its own size.
template <typename Draw>
QIcon drawn(Draw draw) {
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        for (qreal dpr : {1.0, 2.0}) {
            QPixmap pixmap(int(side * dpr), int(side * dpr));
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, qreal(side));
            p.end();
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

}  // namespace

namespace icons {

QIcon calendar() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const qreal u = s / 16;
        const QRectF page(1.5 * u, 2.5 * u, 13 * u, 12 * u);
        p.setPen(QPen(QColor(70, 70, 70), qMax<qreal>(1, u)));
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, u, u);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(page.left() + 0.5 * u, page.top() + 0.5 * u, page.width() - u, 3 * u));
        p.setBrush(QColor(90, 90, 90));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(
                    QRectF(3.5 * u + col * 2.5 * u, 7.5 * u + row * 2.3 * u, 1.5 * u, 1.4 * u));
    });
    return icon;
}

QIcon support() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const QRectF circle(0.5, 0.5, s - 1, s - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 200));
        p.drawEllipse(circle);
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(s * 0.75));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    });
    return icon;
}

}  // namespace icons
