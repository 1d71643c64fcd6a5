#pragma once

#include "Functions.h"

class Canvas;

// What one page of the blank shows and where: the geometry of the page (the printer's printable
// area under its calibration, or the preview image) and the parts of the blank printed on it.
struct BlankJob {
    BlankGeometry geometry;
    bool requisites = true;  // the organisation's name, address and OGRN
    bool coupon = true;      // the cut-off coupon
    bool lastLine = true;    // the last line under the coupon

    // The parts as the settings choose them (coupon, last line), the requisites as the
    // certificate asks.
    static BlankJob of(const BlankGeometry& geometry, const TPrintSettings& settings,
                       bool requisites);
};

// Draws a filled blank on a canvas: the one drawing of the blank that the printer, the preview
// and PDF files share. The canvas is set up by its owner (font, pen, brush); the renderer draws
// the rows of the parts the job asks for, telling the canvas the part it draws.
class BlankRenderer {
public:
    BlankRenderer(const TBlankFields& fields, const BlankJob& job) : fields_(&fields), job_(job) {}

    void setModel(const TBlankFields& fields) { fields_ = &fields; }
    const BlankJob& job() const { return job_; }

    // Every row of the blank on one page.
    void printPage(Canvas& canvas) const;

private:
    const TBlankFields* fields_;
    BlankJob job_;
};

// The blank as the fields hold it on the canvas of that job.
void RenderBlank(const TBlankFields& fields, Canvas& canvas, const BlankJob& job);
