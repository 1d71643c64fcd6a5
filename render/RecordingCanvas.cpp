/*
 * Records each drawing or state call as a Call appended to calls, then repeats it on the forward
 * canvas when one is set. Sizes come from the forward canvas if there is one, else from the fixed
 * textHeightPx, defaultWidthPx and charWidthPx. setSection alone is passed on without being
 * recorded.
 */
#include "RecordingCanvas.h"

// Every field is compared, so two calls of one kind match only if the fields that kind leaves
// unset are still at their defaults, as the recording methods leave them.
bool RecordingCanvas::Call::operator==(const Call& o) const {
    return kind == o.kind && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 &&
           text == o.text && color == o.color && font == o.font && width == o.width &&
           brush == o.brush;
}

QList<RecordingCanvas::Call> RecordingCanvas::callsOf(Call::Kind kind) const {
    QList<Call> result;
    for (const Call& c : calls)
        if (c.kind == kind) result.append(c);
    return result;
}

QString RecordingCanvas::drawnText() const {
    QString result;
    for (const Call& c : calls)
        if (c.kind == Call::Text) result += c.text;
    return result;
}

int RecordingCanvas::textHeight(const QString& text) {
    return forward_ ? forward_->textHeight(text) : textHeightPx;
}

int RecordingCanvas::textWidth(const QString& text) {
    if (forward_) return forward_->textWidth(text);
    // Without a forward canvas, widths add up character by character: with charWidthPx['i'] = 4
    // and the default 10, "ia" measures 14.
    int w = 0;
    for (const QChar c : text) w += charWidthPx.value(c, defaultWidthPx);
    return w;
}

void RecordingCanvas::textOut(int left, int top, const QString& text) {
    Call c;
    c.kind = Call::Text;
    c.x1 = left;
    c.y1 = top;
    c.text = text;
    calls.append(c);
    // Recorded before it is forwarded, so the call is in the list even if the forward canvas
    // throws.
    if (forward_) forward_->textOut(left, top, text);
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    Call c;
    c.kind = Call::Line;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    calls.append(c);
    if (forward_) forward_->line(x1, y1, x2, y2);
}

void RecordingCanvas::frame(int left, int top, int right, int bottom, const QColor& color) {
    Call c;
    c.kind = Call::Frame;
    c.x1 = left;
    c.y1 = top;
    c.x2 = right;
    c.y2 = bottom;
    c.color = color;
    calls.append(c);
    if (forward_) forward_->frame(left, top, right, bottom, color);
}

void RecordingCanvas::setFont(const QFont& font, const QColor& color) {
    Call c;
    c.kind = Call::Font;
    c.font = font;
    c.color = color;
    calls.append(c);
    if (forward_) forward_->setFont(font, color);
}

void RecordingCanvas::setPen(const QColor& color, int widthPx) {
    Call c;
    c.kind = Call::Pen;
    c.color = color;
    c.width = widthPx;
    calls.append(c);
    if (forward_) forward_->setPen(color, widthPx);
}

void RecordingCanvas::setBrush(BrushStyle style, const QColor& color) {
    Call c;
    c.kind = Call::Brush;
    c.brush = style;
    c.color = color;
    calls.append(c);
    if (forward_) forward_->setBrush(style, color);
}

void RecordingCanvas::setTextAngle(int tenthsOfDegree) {
    Call c;
    c.kind = Call::Angle;
    // The angle is stored in the width field, since Call has no separate angle member.
    c.width = tenthsOfDegree;
    calls.append(c);
    if (forward_) forward_->setTextAngle(tenthsOfDegree);
}

void RecordingCanvas::setSection(BlankSection section) {
    if (forward_) forward_->setSection(section);
}
