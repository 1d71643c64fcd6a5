#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <optional>

class QPainter;
class QPaintDevice;

// The parts of the blank, in the order they are drawn.
enum class BlankSection { Other, Medical, Employer, Coupon, LastLine };

// The drawing surface of the blank: the printer page, the preview image or a PDF file. All
// coordinates and measures are device units (pixels of the target).
class Canvas {
public:
    enum class BrushStyle { Solid, Clear };

    virtual ~Canvas() = default;

    // Height and width of a text in the current font.
    virtual int textHeight(const QString& text) = 0;
    virtual int textWidth(const QString& text) = 0;
    // Draws a text with its top-left corner at (left, top); with a solid brush the text's box is
    // first filled with the brush colour.
    virtual void textOut(int left, int top, const QString& text) = 0;
    // A line from (x1, y1) to (x2, y2) in the current pen.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // A one-pixel frame in the given colour whose outer pixels run from (left, top) to
    // (right, bottom), both included.
    virtual void frame(int left, int top, int right, int bottom, const QColor& color) = 0;

    virtual void setFont(const QFont& font, const QColor& color) = 0;
    virtual void setPen(const QColor& color, int widthPx) = 0;
    virtual void setBrush(BrushStyle style, const QColor& color) = 0;
    // Turns the texts that follow counter-clockwise by an angle in tenths of a degree (900: the
    // text runs upward). The point given to textOut stays the corner where the text starts:
    // its top-left before turning.
    virtual void setTextAngle(int tenthsOfDegree) = 0;
    // The part of the blank drawn from now on; a canvas that keeps the places of what it draws
    // tells them by it. Drawing itself does not change.
    virtual void setSection(BlankSection) {}
};

// The one canvas on QPainter: serves the printer, images and PDF files alike.
class PainterCanvas : public Canvas {
public:
    // The painter must be active on its device for the canvas's whole life.
    explicit PainterCanvas(QPainter* painter);

    int textHeight(const QString& text) override;
    int textWidth(const QString& text) override;
    void textOut(int left, int top, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void frame(int left, int top, int right, int bottom, const QColor& color) override;
    void setFont(const QFont& font, const QColor& color) override;
    void setPen(const QColor& color, int widthPx) override;
    void setBrush(BrushStyle style, const QColor& color) override;
    void setTextAngle(int tenthsOfDegree) override;
    // A new page of the device begins: nothing is drawn on it yet.
    void beginPage();

private:
    QPainter* painter_;
    QPaintDevice* device_;
    QFont font_;
    QColor fontColor_ = Qt::black;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QColor brushColor_ = Qt::white;
    int angle_ = 0;
    // Measures of the current font, kept until the font changes: a blank draws hundreds of
    // single characters, and finding the font anew for each is most of the work.
    const QFontMetrics& metrics();
    std::optional<QFontMetrics> metrics_;
    int height_ = 0;
    int ascent_ = 0;
    QHash<QString, int> widths_;
    bool painterHasFont_ = false;
    // The solid text background only shows where it covers something: a line or frame drawn
    // before on this page, or the text drawn just before. Elsewhere it is white on white paper
    // and is left out (on a PDF page it would be most of the page's content).
    bool linesOnPage_ = false;
    QRect lastTextBox_;
};
