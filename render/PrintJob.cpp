/*
 * Draws the pages of a print job into a PDF file and delivers it either to a print queue or into
 * the place of a chosen PDF file. BlankPrintJob owns the writer, the painter and a chain of
 * canvases. Each page's drawing goes through an optional test tap into BoxCanvas, which records
 * the boxes of upright characters and passes every call to a PainterCanvas over the painter.
 * outsideOf turns those pixel boxes into millimetres and counts the characters beyond the
 * printable area or the A4 sheet, and MeasureCanvas yields the same boxes without drawing. Calls
 * run in order: the constructor, newPage for each page, then finish.
 */
#include "PrintJob.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "AppInfo.h"
#include "Canvas.h"
#include "Errors.h"
#include "FileWrite.h"
#include "LocaleFormats.h"
#include "PrintSettings.h"
#include "PrintSpooler.h"
#include "RecordingCanvas.h"

// Passes every call on to the page and keeps the box of every character it draws upright.
class BoxCanvas : public Canvas {
public:
    // The page is not owned; BlankPrintJob holds both canvases and keeps the page alive as long as
    // this one.
    explicit BoxCanvas(Canvas* page) : page_(page) {}
    struct Box {
        QRect px;
        QString text;
        BlankSection part = BlankSection::Other;
    };
    QList<Box> boxes;

    int textHeight(const QString& text) override { return page_->textHeight(text); }
    int textWidth(const QString& text) override { return page_->textWidth(text); }
    void textOut(int left, int top, const QString& text) override {
        // A box is kept only at angle 0 and for text that is not all whitespace, tagged with the
        // section last set. Its size is measured through the page, so it matches what is drawn.
        if (angle_ == 0 && !text.trimmed().isEmpty())
            boxes.append({QRect(left, top, textWidth(text), textHeight(text)), text, section_});
        page_->textOut(left, top, text);
    }
    void line(int x1, int y1, int x2, int y2) override { page_->line(x1, y1, x2, y2); }
    void frame(int left, int top, int right, int bottom, const QColor& color) override {
        page_->frame(left, top, right, bottom, color);
    }
    void setFont(const QFont& font, const QColor& color) override { page_->setFont(font, color); }
    void setPen(const QColor& color, int widthPx) override { page_->setPen(color, widthPx); }
    void setBrush(BrushStyle style, const QColor& color) override { page_->setBrush(style, color); }
    // Remembered so that textOut can skip turned text.
    void setTextAngle(int tenthsOfDegree) override {
        angle_ = tenthsOfDegree;
        page_->setTextAngle(tenthsOfDegree);
    }
    // The section tags every later box, so outsideOf can group rows by part of the blank.
    void setSection(BlankSection section) override {
        section_ = section;
        page_->setSection(section);
    }

private:
    Canvas* page_;
    int angle_ = 0;
    BlankSection section_ = BlankSection::Other;
};

// Measures as a page on the device would and keeps the box of every upright character; draws
// nothing.
class MeasureCanvas : public Canvas {
public:
    // metrics_ starts on a default font; the first setFont always measures anew because measured_
    // is still false.
    explicit MeasureCanvas(QPaintDevice* device) : device_(device), metrics_(font_, device) {}
    QList<BoxCanvas::Box> boxes;

    int textHeight(const QString&) override { return metrics_.height(); }
    int textWidth(const QString& text) override {
        // A blank is drawn one character at a time: each width is measured once per font.
        const auto it = widths_.constFind(text);
        if (it != widths_.constEnd()) return *it;
        const int width = metrics_.horizontalAdvance(text);
        // Only texts of at most four characters are cached, so long strings never grow the table;
        // the cache is emptied whenever the font changes.
        if (text.size() <= 4) widths_.insert(text, width);
        return width;
    }
    void textOut(int left, int top, const QString& text) override {
        if (angle_ == 0 && !text.trimmed().isEmpty())
            boxes.append({QRect(left, top, textWidth(text), textHeight(text)), text, section_});
    }
    void line(int, int, int, int) override {}
    void frame(int, int, int, int, const QColor&) override {}
    void setFont(const QFont& font, const QColor&) override {
        // The font is resolved for the device, so the metrics and the comparison use the device's
        // resolution; an equal font keeps the cached widths.
        const QFont deviceFont(font, device_);
        if (deviceFont == font_ && measured_) return;
        font_ = deviceFont;
        metrics_ = QFontMetrics(font_, device_);
        widths_.clear();
        measured_ = true;
    }
    void setPen(const QColor&, int) override {}
    void setBrush(BrushStyle, const QColor&) override {}
    // Reduced modulo 3600, so a full turn of 3600 counts as upright and its texts are boxed.
    void setTextAngle(int tenthsOfDegree) override { angle_ = tenthsOfDegree % 3600; }
    void setSection(BlankSection section) override { section_ = section; }

private:
    QPaintDevice* device_;
    QFont font_;
    QFontMetrics metrics_;
    QHash<QString, int> widths_;
    bool measured_ = false;
    int angle_ = 0;
    BlankSection section_ = BlankSection::Other;
};

namespace {

// A file name beside the given one that no other file has; empty when none can be made there.
QString freshFileIn(const QString& folder, const QString& pattern) {
    // QTemporaryFile replaces the XXXXXX with a unique suffix and creates the file; auto-remove is
    // off, so the file outlives f and the name stays taken.
    QTemporaryFile f(QDir(folder).filePath(pattern));
    f.setAutoRemove(false);
    if (!f.open()) return QString();
    const QString name = f.fileName();
    f.close();
    return name;
}

// True when the file is a whole PDF: it ends with "%%EOF", and its last "startxref" points at
// a cross-reference table. The drawing library does not report a write that failed (a full
// disk); such a file lacks its end, or has its table elsewhere.
bool pdfIsWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    // Files under 32 bytes fail at once; the last 64 bytes must hold both the end marker and the
    // startxref offset.
    if (size < 32 || !f.seek(std::max<qint64>(0, size - 64))) return false;
    const QByteArray tail = f.read(64).trimmed();
    if (!tail.endsWith("%%EOF")) return false;
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) return false;
    bool ok = false;
    // The offset is the text between "startxref" (9 characters) and the final "%%EOF" (5): for a
    // tail "...startxref\n1234\n%%EOF" the slice is "\n1234\n", which trims to 1234.
    const qint64 table = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&ok);
    // An offset that does not parse, is negative or lies past the end fails; otherwise the 4 bytes
    // at that offset must read "xref".
    if (!ok || table < 0 || table >= size || !f.seek(table)) return false;
    return f.read(4) == "xref";
}

// The characters of these boxes outside the printable area of the target or the A4 sheet;
// `geometry` (when given) tells each one's own place on the blank.
OutsideCharacters outsideOf(const PrintTarget& target, const QList<BoxCanvas::Box>& boxes,
                            const BlankGeometry* geometry) {
    OutsideCharacters o;
    // At 300 dpi one device pixel is 25.4 / 300, about 0.085 mm.
    const double mmPerPx = 25.4 / target.resolutionDpi;
    const QRectF printable = target.printableRectMm();
    // The A4 portrait sheet, 210 by 297 mm, with its origin at the top-left corner.
    const QRectF sheet(0, 0, 210, 297);
    // How far the box reaches past the area on its worst side; 0 when it lies wholly inside.
    auto beyond = [](const QRectF& box, const QRectF& area) {
        return std::max({area.left() - box.left(), box.right() - area.right(),
                         area.top() - box.top(), box.bottom() - area.bottom(), 0.0});
    };
    // Millimetres of the blank at a device position of the page: the calibration undone.
    const bool calibrated = geometry && !geometry->wholeSheet && geometry->pageWidthPx > 0 &&
                            geometry->pageHeightPx > 0;
    // Calibrated, the page's pixel width spans the frame, shifted by the left margin: 1000 px over
    // a 200 mm frame with a 5 mm margin puts pixel 500 at 105 mm. Otherwise pixels count from the
    // printable area's corner.
    auto blankX = [&](double px) {
        return calibrated
                   ? px * geometry->frameWidthMm / geometry->pageWidthPx + geometry->leftMarginMm
                   : printable.left() + px * mmPerPx;
    };
    auto blankY = [&](double px) {
        return calibrated
                   ? px * geometry->frameHeightMm / geometry->pageHeightPx + geometry->topMarginMm
                   : printable.top() + px * mmPerPx;
    };
    for (const BoxCanvas::Box& b : boxes) {
        // Device coordinates start at the printable area's top-left corner, so the box in sheet
        // millimetres is shifted by that corner.
        const QRectF mm(printable.left() + b.px.left() * mmPerPx,
                        printable.top() + b.px.top() * mmPerPx, b.px.width() * mmPerPx,
                        b.px.height() * mmPerPx);
        const double offArea = beyond(mm, printable);
        const double offSheet = beyond(mm, sheet);
        // Only characters beyond the printable area are classified and grouped into rows; the
        // off-sheet count below does not depend on this branch.
        if (offArea > 0) {
            ++o.offPrintable;
            o.offPrintableMm = std::max(o.offPrintableMm, offArea);
            // Its own place: the same box where the blank has it. A few hundredths of a
            // millimetre are rounding of device pixels.
            const QPointF centre(blankX(b.px.left() + b.px.width() / 2.0),
                                 blankY(b.px.top() + b.px.height() / 2.0));
            const QRectF own(centre.x() - mm.width() / 2, centre.y() - mm.height() / 2, mm.width(),
                             mm.height());
            // A character whose own place lies more than 0.05 mm beyond the area cannot be printed
            // under any calibration; otherwise the calibration moved it out.
            const bool printerLimit = beyond(own, printable) > 0.05;
            if (printerLimit)
                ++o.beyondPrinter;
            else
                ++o.movedOut;
            // Rows are keyed by part and by centre height rounded to 0.1 mm: 42.34 and 42.26 both
            // become 42.3 and share a row. Row::operator== ignores the count, so indexOf finds the
            // row already kept.
            const OutsideCharacters::Row row{b.part, std::round(centre.y() * 10) / 10, 0};
            qsizetype at = o.rows.indexOf(row);
            if (at < 0) {
                o.rows.append(row);
                at = o.rows.size() - 1;
            }
            ++o.rows[at].characters;
        }
        if (offSheet > 0) {
            ++o.offSheet;
            o.offSheetMm = std::max(o.offSheetMm, offSheet);
        }
    }
    return o;
}

}  // namespace

// Fails with an error before any writer exists when the destination cannot take the job. A queue
// job draws into the system temporary folder; a file job draws beside the target, so the final
// rename stays within one folder.
BlankPrintJob::BlankPrintJob(const PrintTarget& target, const QString& title)
    : target_(target), title_(title) {
    switch (target_.kind) {
        case PrintTarget::Kind::None:
            raiseError(QStringLiteral(
                "Принтер недоступен: в системе не установлен ни один принтер или выбранный "
                "принтер не отвечает. Установите принтер или выберите печать в файл PDF."));
        case PrintTarget::Kind::Queue:
            // Checked before the temporary file is made, so a queue that rejects jobs leaves no
            // file behind.
            ensureQueueTakesJobs(target_.queue, title_);
            file_ = freshFileIn(QDir::tempPath(), QStringLiteral("quendral-job-XXXXXX.pdf"));
            if (file_.isEmpty())
                raiseError(QStringLiteral("Не удалось подготовить задание \"%1\": временная папка "
                                          "\"%2\" недоступна для записи.")
                               .arg(title_, QDir::tempPath()));
            break;
        case PrintTarget::Kind::PdfFile: {
            // Drawn beside the chosen file and put in its place when finished, so that a job
            // that does not finish leaves the file that was there.
            const QFileInfo info(target_.pdfFile);
            file_ = freshFileIn(info.absolutePath(), QStringLiteral(".quendral-XXXXXX.pdf"));
            if (file_.isEmpty())
                raiseError(QStringLiteral("Не удалось начать печать в файл \"%1\": файл "
                                          "недоступен для записи.")
                               .arg(target_.pdfFile));
            break;
        }
    }
    // Once the page layout is set, width() and height() report the printable area in device pixels
    // at the chosen resolution; every page of the job shares these sizes.
    writer_ = std::make_unique<QPdfWriter>(file_);
    writer_->setResolution(target_.resolutionDpi);
    writer_->setPageLayout(target_.pageLayout());
    writer_->setTitle(title_);
    writer_->setCreator(applicationTitle());
    widthPx_ = writer_->width();
    heightPx_ = writer_->height();
}

BlankPrintJob::~BlankPrintJob() {
    // An unfinished job ends the painter and deletes its own drawn file; a chosen PDF file that
    // already existed is left as it was.
    if (!finished_) discard();
}

void BlankPrintJob::discard() {
    // The painter is ended first, so the writer stops writing before its file is removed.
    if (painter_ && painter_->isActive()) painter_->end();
    if (!file_.isEmpty()) QFile::remove(file_);
}

BlankGeometry BlankPrintJob::geometry(const TPrintSettings& settings) const {
    return BlankGeometry::printer(widthPx_, heightPx_, settings);
}

Canvas& BlankPrintJob::newPage() {
    if (!begun_) {
        painter_ = std::make_unique<QPainter>();
        // Beginning the painter on the writer opens the file; this is where an unwritable file is
        // detected.
        if (!painter_->begin(writer_.get())) {
            if (target_.kind == PrintTarget::Kind::PdfFile)
                raiseError(QStringLiteral("Не удалось начать печать в файл \"%1\": файл "
                                          "недоступен для записи.")
                               .arg(target_.pdfFile));
            raiseError(QStringLiteral("Не удалось начать печать на принтере \"%1\".")
                           .arg(target_.displayName()));
        }
        page_ = std::make_unique<PainterCanvas>(painter_.get());
        boxes_ = std::make_unique<BoxCanvas>(page_.get());
        begun_ = true;
    } else if (!writer_->newPage()) {
        raiseError(QStringLiteral("Ошибка принтера: новую страницу задания \"%1\" начать не "
                                  "удалось.")
                       .arg(title_));
    }
    page_->beginPage();
    // Boxes are kept per page, so outsideCharacters reports only the page begun last.
    boxes_->boxes.clear();
    if (RecordingCanvas* tap = printerCanvasTap()) {
        // The tap records each call and forwards it into boxes_, so character boxes are still
        // gathered while a test watches.
        tap->setForward(boxes_.get());
        return *tap;
    }
    return *boxes_;
}

OutsideCharacters BlankPrintJob::outsideCharacters(const BlankGeometry* geometry) const {
    if (!boxes_) return OutsideCharacters();
    return outsideOf(target_, boxes_->boxes, geometry);
}

OutsideCharacters BlankPrintJob::measureOutside(const std::function<void(Canvas&)>& draw,
                                                const BlankGeometry* geometry) const {
    // Built on first use against the writer and then kept, so its width cache serves later calls;
    // the method can be const because measure_ is mutable.
    if (!measure_) measure_ = std::make_unique<MeasureCanvas>(writer_.get());
    measure_->boxes.clear();
    // Resets any angle an earlier draw left behind, so upright text is boxed from the start.
    measure_->setTextAngle(0);
    draw(*measure_);
    return outsideOf(target_, measure_->boxes, geometry);
}

void BlankPrintJob::finish() {
    // A job finished without pages still begins the document, so the painter exists and there is a
    // page to end.
    if (!begun_) newPage();
    if (!painter_->end()) {
        discard();
        raiseError(
            QStringLiteral("Ошибка принтера: документ \"%1\" не удалось напечатать.").arg(title_));
    }
    // The tap must not keep forwarding into boxes_, which is destroyed with this job.
    if (RecordingCanvas* tap = printerCanvasTap()) tap->setForward(nullptr);
    // The document is whole and on the disk before it is put in place or handed over.
    int error = pdfIsWhole(file_) ? syncFile(file_) : diskIsFull(file_) ? ENOSPC : EIO;
    if (error == 0 && target_.kind == PrintTarget::Kind::PdfFile) {
        // The drawing was private to the user; the file takes the permissions of the one it
        // replaces, or of any new file.
        const QByteArray drawn = QFile::encodeName(file_);
        // Permissions come first, then rename replaces the target in a single step, so readers see
        // either the old file or the new one. A failure of either call takes its errno.
        if (::chmod(drawn.constData(), mode_t(replacingMode(target_.pdfFile))) != 0 ||
            ::rename(drawn.constData(), QFile::encodeName(target_.pdfFile).constData()) != 0)
            error = errno;
    }
    // discard deletes the drawn file; the painter has already ended by now.
    if (error != 0) {
        discard();
        if (target_.kind == PrintTarget::Kind::PdfFile)
            raiseError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                           .arg(target_.pdfFile, fileErrorReason(error)));
        raiseError(QStringLiteral("Не удалось подготовить задание \"%1\" во временной папке "
                                  "\"%2\": %3")
                       .arg(title_, QDir::tempPath(), fileErrorReason(error)));
    }
    if (target_.kind == PrintTarget::Kind::PdfFile) {
        file_.clear();  // in place now: nothing to remove
    } else {
        // The guard deletes the temporary PDF when this block exits, whether spoolPdf returns or
        // throws.
        struct Remove {
            QString file;
            ~Remove() { QFile::remove(file); }
        } remove{file_};
        spoolPdf(target_.queue, file_, title_, target_.copies);
    }
    // Set last, so any throw above leaves the job unfinished and the destructor cleans up.
    finished_ = true;
}

QString outsideCharactersText(const OutsideCharacters& o, const PrintTarget& target) {
    // Sizes to a tenth of a millimetre; distances beyond an edge rounded up, so that none
    // reads as 0.
    auto mm = [](double v) {
        return formatGeneral(std::round(v * 10) / 10) + QStringLiteral(" мм");
    };
    auto beyond = [](double v) {
        // The 1e-9 keeps a value already on a tenth, whose product lands a hair above a whole
        // number, from gaining a further tenth. Otherwise it rounds up: 0.04 reads 0.1 and 1.23
        // reads 1.3.
        return formatGeneral(std::ceil(v * 10 - 1e-9) / 10) + QStringLiteral(" мм");
    };
    const QRectF area = target.printableRectMm();
    // A single character off the sheet makes the heading speak of the sheet rather than of the
    // printable area.
    const QString where =
        o.offSheet > 0 ? QStringLiteral("листа A4") : QStringLiteral("области печати");
    QString text;
    // The heading follows the cause: every character was moved out by the calibration, every one
    // lies beyond the printer's reach, or there is a mix of both.
    if (o.beyondPrinter == 0)
        text = QStringLiteral("Калибровка принтера выводит знаки бланка за пределы %1:\r\n")
                   .arg(where);
    else if (o.movedOut == 0)
        text = QStringLiteral(
                   "Принтер \"%1\" не печатает так близко к краю листа: знаки бланка выходят "
                   "за пределы его области печати:\r\n")
                   .arg(target.displayName());
    else
        text = QStringLiteral("Знаки бланка выходят за пределы %1:\r\n").arg(where);
    if (o.offSheet > 0)
        text += QStringLiteral("- за край листа A4: %1 зн., дальше всех на %2;\r\n")
                    .arg(o.offSheet)
                    .arg(beyond(o.offSheetMm));
    // The printable-area line is written in every case, with the area's corner and size to a tenth
    // of a millimetre.
    text += QStringLiteral(
                "- за край области печати принтера \"%1\" (слева %2, сверху %3, размер %4 x %5): "
                "%6 зн., дальше всех на %7.\r\n")
                .arg(target.displayName(), mm(area.left()), mm(area.top()), mm(area.width()),
                     mm(area.height()))
                .arg(o.offPrintable)
                .arg(beyond(o.offPrintableMm));

    auto partName = [](BlankSection part) {
        switch (part) {
            case BlankSection::Medical:
                return QStringLiteral("основная часть бланка");
            case BlankSection::Employer:
                return QStringLiteral("часть, заполняемая работодателем");
            case BlankSection::Coupon:
                return QStringLiteral("отрезной талон");
            case BlankSection::LastLine:
                return QStringLiteral("последняя строка бланка");
            case BlankSection::Other:
                break;
        }
        return QStringLiteral("бланк");
    };
    // Flags gathered over the rows decide which hints follow.
    bool coupon = false, lastLine = false, fixedRows = false;
    if (!o.rows.isEmpty()) {
        text += QStringLiteral("Строки бланка с этими знаками:\r\n");
        for (const OutsideCharacters::Row& r : o.rows) {
            text += QStringLiteral("- %1, строка на %2 от верхнего края листа: %3 зн.;\r\n")
                        .arg(partName(r.part), mm(r.yMm))
                        .arg(r.characters);
            coupon = coupon || r.part == BlankSection::Coupon;
            lastLine = lastLine || r.part == BlankSection::LastLine;
            fixedRows =
                fixedRows || r.part == BlankSection::Medical || r.part == BlankSection::Employer;
        }
    }
    text += QStringLiteral("Эти знаки не будут напечатаны или будут напечатаны не полностью.\r\n");
    if (o.movedOut > 0)
        text += QStringLiteral(
                    "Причина (%1 зн.): калибровка не совпадает с областью печати принтера. "
                    "Проверьте калибровку в настройках (тестовая страница): окно \"Настройка "
                    "параметров...\" (кнопка \"Настройка программы\" главного окна), кнопка "
                    "\"Тест\", затем измерьте рамку и введите четыре размера.\r\n")
                    .arg(o.movedOut);
    if (o.beyondPrinter > 0)
        text += QStringLiteral(
                    "Причина (%1 зн.): принтер \"%2\" не печатает так близко к краю листа; "
                    "калибровка этого не исправит.\r\n")
                    .arg(o.beyondPrinter)
                    .arg(target.displayName());
    // The coupon hint comes first because, as its text says, that setting also drops the last
    // line.
    if (coupon)
        text += QStringLiteral(
            "Чтобы не печатать отрезной талон (и последнюю строку), включите в настройках "
            "\"Не печатать отрезной талон\".\r\n");
    else if (lastLine)
        text += QStringLiteral(
            "Чтобы не печатать последнюю строку, включите в настройках \"Не печатать "
            "последнюю строку\".\r\n");
    // Rows of the main part and the employer part cannot be left out, so when the printer's reach
    // is the cause, the only advice given is another printer.
    if (fixedRows && o.beyondPrinter > 0)
        text += QStringLiteral(
            "Строки основной части и части работодателя отключить нельзя: печатайте бланк на "
            "принтере, который печатает ближе к краю листа.\r\n");
    // Drops the final "\r\n", so the text ends without a line break and the question can add its
    // own spacing.
    text.chop(2);
    return text;
}

QString outsideCharactersQuestion(const OutsideCharacters& o, const PrintTarget& target) {
    return outsideCharactersText(o, target) + QStringLiteral("\r\n\r\nВсе равно печатать?");
}

namespace {
// One tap for the whole program, read by every job in newPage and finish; nullptr means none is
// set.
RecordingCanvas* g_tap = nullptr;
}  // namespace

void setPrinterCanvasTap(RecordingCanvas* tap) {
    g_tap = tap;
}

RecordingCanvas* printerCanvasTap() {
    return g_tap;
}
