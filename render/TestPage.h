#pragma once

class QFont;
struct PrintTarget;
struct PrintFontState;

// The calibration test page: the frame around the printable area that the user measures, the
// square, "ТЕСТ" and the captions of the frame's edges and sizes, with what the printer reports
// of its printable area and what to measure. Its captions take the style (italic, underline,
// strike-out) of the given font.

// One print job of the test page on the destination, handed over; throws UserError as a print
// job does.
void PrintTestPage(const PrintTarget& target, const PrintFontState& printFont,
                   const QFont& captionStyle);
