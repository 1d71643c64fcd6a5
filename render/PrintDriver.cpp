/*
 * Prints filled blanks through a BlankPrintJob. Each page starts with the print font, a black pen,
 * an optional frame and a white solid brush, and then the blank renderer draws the fields on it.
 * BlankPageOutside runs the same page start and rendering through measureOutside, so the count of
 * characters outside the page matches what DrawBlankPage would draw. The overloads taking settings
 * first build the BlankJob from the job's geometry and the blank's Requisites flag. FillBlank
 * builds the fields from a certificate by fill type, and small helpers give the job title and the
 * texts of the printer and grid warnings.
 */
#include "PrintDriver.h"

#include "AppInfo.h"
#include "BlankRenderer.h"
#include "Canvas.h"
#include "Certificate.h"
#include "Errors.h"
#include "Functions.h"
#include "Layouts.h"
#include "PrintJob.h"
#include "PrintSettings.h"
#include "PrintTarget.h"
#include "RecordingCanvas.h"
#include "TextUtils.h"

namespace {

// The printer's page as every print job starts it: the print font, a black pen, the frame
// around the printable area when asked, a solid white brush.
void startPrinterPage(Canvas& canvas, const BlankGeometry& geometry, bool frame) {
    const PrintFontState& font = printFont();
    canvas.setFont(font.toFont(), font.toColor());
    canvas.setPen(Qt::black, 1);
    // The frame runs from pixel 0 to size - 1, so its right and bottom edges lie on the last
    // column and row of the page.
    if (frame) canvas.frame(0, 0, geometry.pageWidthPx - 1, geometry.pageHeightPx - 1, Qt::black);
    canvas.setBrush(Canvas::BrushStyle::Solid, Qt::white);
}

}  // namespace

BlankJob filledBlankJob(const TBlankFields& fields, const BlankGeometry& geometry,
                        const TPrintSettings& settings) {
    // Whether requisites print comes from the fields, where FillBlank put the certificate's
    // choice.
    return BlankJob::of(geometry, settings, fields.Requisites);
}

void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const BlankJob& blank,
                   bool frame) {
    Canvas& canvas = job.newPage();
    startPrinterPage(canvas, blank.geometry, frame);
    RenderBlank(fields, canvas, blank);
}

OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const BlankJob& blank) {
    return job.measureOutside(
        [&](Canvas& canvas) {
            // The frame is never part of the measurement; only the rendered characters are
            // checked.
            startPrinterPage(canvas, blank.geometry, false);
            RenderBlank(fields, canvas, blank);
        },
        &blank.geometry);
}

void DrawBlankPage(BlankPrintJob& job, const TBlankFields& fields, const TPrintSettings& settings,
                   bool frame) {
    DrawBlankPage(job, fields, filledBlankJob(fields, job.geometry(settings), settings), frame);
}

OutsideCharacters BlankPageOutside(const BlankPrintJob& job, const TBlankFields& fields,
                                   const TPrintSettings& settings) {
    return BlankPageOutside(job, fields, filledBlankJob(fields, job.geometry(settings), settings));
}

TBlankFields FillBlank(const Certificate& certificate, int fillType,
                       const TPrintSettings& settings) {
    TBlankFields fields;
    // A fill type other than 0, 1 or 2 leaves both parts empty, yet Requisites is still set from
    // the certificate.
    if (fillType == 0 || fillType == 2) FillMedicalPart(fields, certificate, settings);
    if (fillType == 1 || fillType == 2) FillEmployerPart(fields, certificate, settings);
    fields.Requisites = !certificate.noRequisites();
    return fields;
}

QString missingPrinterText(const QString& printer) {
    return QStringLiteral(
               "Принтер \"%1\", выбранный в настройках программы, в системе не "
               "найден. Выберите принтер в окне печати и проверьте его калибровку.")
        .arg(printer);
}

QString printJobTitle(const TBlankFields& fields) {
    // The names keep the padding of their fields; the title carries single spaces.
    return CollapseSpaces(QStringLiteral("Печать ЛН - ") + fields[BF::Surname] + QLatin1Char(' ') +
                          fields[BF::FirstName] + QLatin1Char(' ') + fields[BF::Patronymic]);
}

QString gridQuestionText() {
    return QStringLiteral(
        "Включен режим печати технологической сетки. Если вы собираетесь печатать на черновике, "
        "нажмите \"Да\",\r\n"
        "если вы будете печатать на настоящем бланке больничного листа, нажмите \"Нет\",\r\n"
        "в противном случае бланк будет испорчен!\r\n"
        "Отменить печать - кнопка \"Отмена\"");
}

