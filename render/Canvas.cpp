/*
 * Draws the blank through a QPainter, keeping the current font's measures and the widths of short
 * texts until the font changes. It leaves out a white text background wherever that background
 * would cover nothing on the page. setFont drops the cached measures. beginPage must be called for
 * each new device page so the background test starts from an empty page.
 */
#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>

// The font is bound to the paint device so its measures follow the device's resolution.
PainterCanvas::PainterCanvas(QPainter* painter) : painter_(painter), device_(painter->device()) {
    font_ = QFont(painter_->font(), device_);
}

// Built on first need after a font change; height and ascent are read once with it.
const QFontMetrics& PainterCanvas::metrics() {
    if (!metrics_) {
        metrics_.emplace(font_, device_);
        height_ = metrics_->height();
        ascent_ = metrics_->ascent();
    }
    return *metrics_;
}

int PainterCanvas::textHeight(const QString&) {
    metrics();
    return height_;
}

// Only texts of up to four characters are cached, which covers the single characters of the cells
// and keeps the table small; longer texts are measured each time.
int PainterCanvas::textWidth(const QString& text) {
    const auto it = widths_.constFind(text);
    if (it != widths_.constEnd()) return *it;
    const int width = metrics().horizontalAdvance(text);
    if (text.size() <= 4) widths_.insert(text, width);
    return width;
}

void PainterCanvas::textOut(int left, int top, const QString& text) {
    metrics();  // height_ and ascent_ of the current font
    // A turned text is drawn at the origin of a translated, rotated painter; the negative angle
    // turns it counter-clockwise on the y-down device, and the state saved here is restored at the
    // end.
    if (angle_ != 0) {
        painter_->save();
        painter_->translate(left, top);
        painter_->rotate(-angle_ / 10.0);
        left = 0;
        top = 0;
    }
    if (brushStyle_ == BrushStyle::Solid) {
        const QRect box(left, top, textWidth(text), textHeight(text));
        // The box is filled only where it may hide something: a turned text, any line or frame
        // already on the page, a brush that is not white, or overlap with the previous text's box.
        const bool covers =
            angle_ != 0 || linesOnPage_ || brushColor_ != Qt::white || box.intersects(lastTextBox_);
        if (covers) painter_->fillRect(box, brushColor_);
        // A turned text's box lies in rotated coordinates, so it leaves no box for the next text
        // to compare against.
        lastTextBox_ = angle_ == 0 ? box : QRect();
    }
    // A turned text sets its font inside the painter's saved state, which the restore undoes.
    if (!painterHasFont_ || angle_ != 0) {
        painter_->setFont(font_);
        painterHasFont_ = angle_ == 0;
    }
    painter_->setPen(fontColor_);
    // drawText places the baseline, so adding the ascent puts the text's top at the given top.
    painter_->drawText(QPoint(left, top + ascent_), text);
    if (angle_ != 0) painter_->restore();
}

void PainterCanvas::beginPage() {
    linesOnPage_ = false;
    lastTextBox_ = QRect();
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    linesOnPage_ = true;
    QPen pen(penColor_);
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    painter_->drawLine(x1, y1, x2, y2);
}

void PainterCanvas::frame(int left, int top, int right, int bottom, const QColor& color) {
    // Four one-pixel strips, so the frame covers exactly the pixels from left to right and from
    // top to bottom whatever the device's resolution.
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    // A reversed or empty rectangle draws nothing and does not count as a line on the page.
    if (w <= 0 || h <= 0) return;
    linesOnPage_ = true;
    painter_->fillRect(QRect(left, top, w, 1), color);
    painter_->fillRect(QRect(left, bottom, w, 1), color);
    painter_->fillRect(QRect(left, top, 1, h), color);
    painter_->fillRect(QRect(right, top, 1, h), color);
}

void PainterCanvas::setFont(const QFont& font, const QColor& color) {
    // The same font again (each page of a job sets the print font) keeps its measures.
    const QFont deviceFont(font, device_);
    // The font is compared after binding it to the device.
    if (metrics_ && deviceFont == font_ && color == fontColor_) return;
    font_ = deviceFont;
    fontColor_ = color;
    metrics_.reset();
    widths_.clear();
    painterHasFont_ = false;
}

void PainterCanvas::setPen(const QColor& color, int widthPx) {
    penColor_ = color;
    // A width below one pixel is raised to one.
    penWidth_ = qMax(1, widthPx);
}

void PainterCanvas::setBrush(BrushStyle style, const QColor& color) {
    brushStyle_ = style;
    brushColor_ = color;
}

void PainterCanvas::setTextAngle(int tenthsOfDegree) {
    // The angle is reduced by whole turns and keeps its sign, e.g. 4500 becomes 900 and -4500
    // becomes -900.
    angle_ = tenthsOfDegree % 3600;
}
