/*
 * Builds the program's icons from two QIconEngine subclasses. DrawnIconEngine wraps a plain
 * drawing function that paints a square of any side on a grid of sixteenths. It renders a pixmap
 * only when a size, mode and state is first asked for, and keeps it in a hash. Each function in
 * the icons namespace holds its QIcon in a function-local static, so all callers share one engine
 * and its cache. FileIconEngine builds a QIcon from a path only when one of its methods first
 * needs it. Two helpers give a pen width with a one-pixel floor and the blue disc shared by two
 * icons.
 */
#include "Icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

using Draw = void (*)(QPainter& p, qreal side);

// An icon drawn sharp at each size it is asked for, when it is first asked for: a window that
// shows it at one size draws it at that size alone.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Draw draw) : draw_(draw) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The width takes bits 32 and up, the height bits 8 to 31, the mode bits 1 and 2, and the
        // state bit 0. For example, 24×24 Normal (0) Off (1) gives 24·2^32 + 6144 + 1.
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8) |
                            (quint64(mode) << 1) | quint64(state);
        auto found = drawn_.constFind(key);
        if (found != drawn_.constEnd()) return *found;
        QPixmap pixmap = drawnAt(size);
        // Disabled and selected pictures are made from the normal one, as the style makes them.
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            // The style derives the disabled or selected look from the normal pixmap using the
            // application palette. A null pixmap is cached as it is.
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        // Every distinct size, mode and state asked for stays cached for the life of the engine.
        drawn_.insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The pixmap is asked for in device pixels and tagged with the ratio so that drawPixmap
        // fits it back into the logical rect. A 16×16 rect at ratio 2 draws a 32×32 pixmap.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // These are only the sizes reported to callers; pixmap draws whatever size it is asked
        // for.
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    // A clone shares the drawing function but starts with an empty cache.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }

private:
    QPixmap drawnAt(const QSize& size) const {
        // A non-square request gets a square of the smaller side, so 32×24 gives a 24×24 pixmap. A
        // side of zero or less gives a null pixmap.
        const int side = qMin(size.width(), size.height());
        if (side <= 0) return QPixmap();
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw_(p, qreal(side));
        // The painter is ended before the pixmap is returned, so the picture is complete when it
        // is copied out.
        p.end();
        return pixmap;
    }

    Draw draw_;
    QHash<quint64, QPixmap> drawn_;
};

QIcon drawn(Draw draw) {
    return QIcon(new DrawnIconEngine(draw));
}

// A line of the pictures: at least one pixel wide, else `weight` sixteenths of the side.
QPen line(const QColor& colour, qreal u, qreal weight) {
    // At side 16, u is 1, so a weight of 0.75 is raised to 1 pixel. At side 48, u is 3 and the
    // width is 2.25.
    return QPen(colour, qMax<qreal>(1, u * weight));
}

// The blue round sign the support and the about pictures stand on; the brush is left white for
// what is drawn on it.
void blueSign(QPainter& p, qreal side) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 200));
    // Insetting by half a pixel and shrinking by one keeps the antialiased edge inside the pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    p.setBrush(Qt::white);
}

// A picture file read when the icon is first drawn or asked about, not when it is made.
class FileIconEngine : public QIconEngine {
public:
    explicit FileIconEngine(const QString& path) : path_(path) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return file().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        file().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return file().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return file().availableSizes(mode, state);
    }
    bool isNull() override { return file().isNull(); }
    QIconEngine* clone() const override { return new FileIconEngine(path_); }

private:
    // read_ keeps the QIcon from being rebuilt, even when the file gives a null icon.
    const QIcon& file() {
        if (!read_) {
            read_ = true;
            file_ = QIcon(path_);
        }
        return file_;
    }

    QString path_;
    bool read_ = false;
    QIcon file_;
};

}  // namespace

namespace icons {

QIcon calendar() {
    // The static builds the icon once, on the first call. Every caller gets a copy of that QIcon,
    // and the copies share its engine and cache.
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        // u is one sixteenth of the side, so every shape is laid out on a 16-unit grid whatever
        // pixel size is drawn.
        const qreal u = s / 16;
        const QRectF page(1.5 * u, 2.5 * u, 13 * u, 12 * u);
        p.setPen(line(QColor(70, 70, 70), u, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, u, u);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        // The red strip is inset half a unit from the page so that the page's border stays visible
        // around it.
        p.drawRect(QRectF(page.left() + 0.5 * u, page.top() + 0.5 * u, page.width() - u, 3 * u));
        p.setBrush(QColor(90, 90, 90));
        // Four columns and three rows of day squares, 2.5 units apart across and 2.3 down,
        // starting at (3.5, 7.5).
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(
                    QRectF(3.5 * u + col * 2.5 * u, 7.5 * u + row * 2.3 * u, 1.5 * u, 1.4 * u));
    });
    return icon;
}

QIcon support() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        blueSign(p, s);
        // The question mark in strokes: a hook falling to a short stem, and the dot.
        const qreal u = s / 16;
        const QRectF bow(5 * u, 3 * u, 6 * u, 5.4 * u);
        QPainterPath hook;
        hook.arcMoveTo(bow, 160);
        // Angles start at three o'clock and run counterclockwise. The negative sweep of 235° from
        // 160° runs clockwise over the top and down to −75°, and the stem continues from there to
        // (8, 10).
        hook.arcTo(bow, 160, -235);
        hook.lineTo(8 * u, 10 * u);
        p.setPen(QPen(Qt::white, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8 * u, 12.9 * u), 1.3 * u, 1.3 * u);
    });
    return icon;
}

QIcon settings() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const qreal u = s / 16;
        const QPointF centre(8 * u, 8 * u);
        QPainterPath gear;
        gear.addEllipse(centre, 5 * u, 5 * u);
        // One tooth every 45°. Each tooth is a 3 by 3.5 unit rectangle from 7.5 to 4 units above
        // the centre, turned about the centre. It overlaps the radius-5 disc by one unit, so the
        // union joins them.
        for (int tooth = 0; tooth < 8; ++tooth) {
            QTransform turn;
            turn.translate(centre.x(), centre.y());
            turn.rotate(tooth * 45.0);
            QPainterPath t;
            t.addRect(QRectF(-1.5 * u, -7.5 * u, 3 * u, 3.5 * u));
            gear = gear.united(turn.map(t));
        }
        QPainterPath hole;
        hole.addEllipse(centre, 2 * u, 2 * u);
        p.setPen(line(QColor(60, 60, 60), u, 0.75));
        p.setBrush(QColor(150, 150, 155));
        // Subtracting the hole leaves it transparent instead of painting over it.
        p.drawPath(gear.subtracted(hole));
    });
    return icon;
}

QIcon about() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const qreal u = s / 16;
        blueSign(p, s);
        // Drawn with the white brush and no pen left by blueSign: the dot of the "i", then its
        // stem.
        p.drawEllipse(QPointF(8 * u, 4.5 * u), 1.4 * u, 1.4 * u);
        p.drawRoundedRect(QRectF(6.8 * u, 6.8 * u, 2.4 * u, 6.4 * u), 0.6 * u, 0.6 * u);
    });
    return icon;
}

QIcon guide() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const qreal u = s / 16;
        p.setPen(line(QColor(40, 70, 130), u, 0.75));
        p.setBrush(Qt::white);
        // Two pages falling away from the spine in the middle.
        p.drawPolygon(QPolygonF({QPointF(8 * u, 4 * u), QPointF(1 * u, 2.5 * u),
                                 QPointF(1 * u, 13 * u), QPointF(8 * u, 14.5 * u)}));
        p.drawPolygon(QPolygonF({QPointF(8 * u, 4 * u), QPointF(15 * u, 2.5 * u),
                                 QPointF(15 * u, 13 * u), QPointF(8 * u, 14.5 * u)}));
        p.setPen(line(QColor(140, 140, 140), u, 0.6));
        // The lines on the two pages mirror each other about x = 8, each sloping down toward the
        // spine.
        for (int line = 0; line < 3; ++line) {
            const qreal y = (6 + 2.5 * line) * u;
            p.drawLine(QPointF(2.8 * u, y - 0.3 * u), QPointF(6.5 * u, y + 0.4 * u));
            p.drawLine(QPointF(9.5 * u, y + 0.4 * u), QPointF(13.2 * u, y - 0.3 * u));
        }
    });
    return icon;
}

QIcon preview() {
    static const QIcon icon = drawn([](QPainter& p, qreal s) {
        const qreal u = s / 16;
        p.setPen(line(QColor(70, 70, 70), u, 0.75));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2 * u, 1 * u, 9 * u, 12 * u));
        p.setPen(line(QColor(150, 150, 150), u, 0.6));
        for (int line = 0; line < 3; ++line)
            p.drawLine(QPointF(3.5 * u, (3.5 + 2 * line) * u),
                       QPointF(9.5 * u, (3.5 + 2 * line) * u));
        // The glass over the page's lower right corner, and its handle.
        p.setPen(QPen(QColor(120, 80, 30), 2.2 * u, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn before the lens, so the lens covers the handle's inner end. The lens
        // brush has alpha 220, so the page lines show faintly through it.
        p.drawLine(QPointF(12 * u, 12 * u), QPointF(15 * u, 15 * u));
        p.setPen(line(QColor(40, 40, 40), u, 1.2));
        p.setBrush(QColor(200, 225, 250, 220));
        p.drawEllipse(QPointF(9.5 * u, 9.5 * u), 3.2 * u, 3.2 * u);
    });
    return icon;
}

QIcon fromFile(const QString& path) {
    // Nothing is read here; the path is only kept until the icon is first used.
    return QIcon(new FileIconEngine(path));
}

}  // namespace icons
