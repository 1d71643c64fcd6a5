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
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8) |
                            (quint64(mode) << 1) | quint64(state);
        auto found = drawn_.constFind(key);
        if (found != drawn_.constEnd()) return *found;
        QPixmap pixmap = drawnAt(size);
        // Disabled and selected pictures are made from the normal one, as the style makes them.
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        drawn_.insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }

private:
    QPixmap drawnAt(const QSize& size) const {
        const int side = qMin(size.width(), size.height());
        if (side <= 0) return QPixmap();
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw_(p, qreal(side));
        p.end();
        return pixmap;
    }

    Draw draw_;
    QHash<quint64, QPixmap> drawn_;
};

QIcon drawn(Draw draw) {
    return QIcon(new DrawnIconEngine(draw));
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

QIcon fromFile(const QString& path) {
    return QIcon(new FileIconEngine(path));
}

}  // namespace icons
