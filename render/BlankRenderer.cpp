/*
 * Builds the job for one page from the print settings and the certificate's requisites choice,
 * then draws that page. Before each part's rows it tells the canvas which part follows: medical,
 * employer, coupon and last line, finishing on Other. The medical rows are told whether to leave
 * the requisites out.
 */
#include "BlankRenderer.h"

#include "Canvas.h"
#include "Layouts.h"
#include "PrintSettings.h"

BlankJob BlankJob::of(const BlankGeometry& geometry, const TPrintSettings& settings,
                      bool requisites) {
    BlankJob job;
    job.geometry = geometry;
    job.requisites = requisites;
    // The settings hold "no coupon" and "no last line" flags, so the job takes their inverse.
    job.coupon = !settings.NoCutOffCouponPrint;
    job.lastLine = !settings.NoLastLinePrint;
    return job;
}

void BlankRenderer::printPage(Canvas& canvas) const {
    const BlankPage page{canvas, job_.geometry, *fields_};
    canvas.setSection(BlankSection::Medical);
    DrawMedicalRows(page, !job_.requisites);
    canvas.setSection(BlankSection::Employer);
    DrawEmployerRows(page);
    canvas.setSection(BlankSection::Coupon);
    // The section changes even when the part itself is not drawn.
    if (job_.coupon) DrawCouponRows(page);
    canvas.setSection(BlankSection::LastLine);
    if (job_.lastLine) DrawLastLineRows(page);
    canvas.setSection(BlankSection::Other);
}

void RenderBlank(const TBlankFields& fields, Canvas& canvas, const BlankJob& job) {
    BlankRenderer(fields, job).printPage(canvas);
}
