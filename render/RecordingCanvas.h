#pragma once

#include <QHash>
#include <QList>

#include "Canvas.h"

// A canvas that records every call with its device coordinates. Alone it measures with fixed
// metrics that the user sets; given another canvas it passes every call on to it and measures
// with that canvas, so it can watch a real print job.
class RecordingCanvas : public Canvas {
public:
    struct Call {
        enum Kind { Text, Line, Frame, Font, Pen, Brush, Angle };
        Kind kind = Text;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // text: left, top; line: ends; frame: corners
        QString text;
        QColor color;
        QFont font;
        int width = 0;                         // pen width; text angle in tenths of a degree
        BrushStyle brush = BrushStyle::Solid;  // brush style
        bool operator==(const Call& o) const;
    };

    explicit RecordingCanvas(Canvas* forwardTo = nullptr) : forward_(forwardTo) {}
    void setForward(Canvas* forwardTo) { forward_ = forwardTo; }

    // Fixed metrics used when nothing is forwarded: the height of every text, the width of each
    // character (defaultWidthPx unless set for that character).
    int textHeightPx = 20;
    int defaultWidthPx = 10;
    QHash<QChar, int> charWidthPx;

    QList<Call> calls;
    void clear() { calls.clear(); }
    // Only the calls of one kind.
    QList<Call> callsOf(Call::Kind kind) const;
    // The texts of the text calls joined, in drawing order.
    QString drawnText() const;

    int textHeight(const QString& text) override;
    int textWidth(const QString& text) override;
    void textOut(int left, int top, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void frame(int left, int top, int right, int bottom, const QColor& color) override;
    void setFont(const QFont& font, const QColor& color) override;
    void setPen(const QColor& color, int widthPx) override;
    void setBrush(BrushStyle style, const QColor& color) override;
    void setTextAngle(int tenthsOfDegree) override;
    // Passed on, not recorded.
    void setSection(BlankSection section) override;

private:
    Canvas* forward_;
};
