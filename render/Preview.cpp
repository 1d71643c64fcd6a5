/*
 * Shows a filled blank over a scan of the empty blank in a scrolled dialog, at one of ten scales.
 * FormShow reads the scan, whose path comes from the settings with a fallback to the program's
 * data folder, and rejects a scan that cannot be read or is too small. LoadView then restores the
 * stored scale, and UpdateView rebuilds the preview. AlignPreviewImage makes a new scrolled area
 * with a PreviewImage, paints the scaled scan into it and opens a painter and canvas on that
 * image; RenderBlank draws the fields, and finishDrawing ends the painter so the control repaints.
 * The painter and canvas must be released before the image is replaced or the window destroyed,
 * and the scale is stored only when the close button is used.
 */
#include "Preview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "AppInfo.h"
#include "Canvas.h"
#include "Errors.h"
#include "Functions.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "Registry.h"
#include "ScanImage.h"
#include "SystemPrinter.h"

namespace {

const QString kSection = QStringLiteral("PrinterSettings");
const QString kViewScale = QStringLiteral("ViewScale");
const QString kScanLocation = QStringLiteral("PreviewScanLocation");
// This is an index into kScales and into the items of cbxScale, not a percentage.
constexpr int kDefaultViewScale = 3;  // "70%"

// The scales line up with the items of cbxScale: item i gives 1.0 - 0.1 × i.
const double kScales[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};

// A scan below one pixel per millimetre of the sheet cannot show a single cell of the blank.
constexpr int kMinScanWidthPx = 210;
constexpr int kMinScanHeightPx = 297;

int roundPx(double v) {
    // For example, 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
    return int(std::nearbyint(v));  // halves to the even neighbour
}

// The message raised when the preview cannot be shown: the reason, an empty line, then the fixed
// notice.
QString unavailable(const QString& reason) {
    return reason + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Предварительный просмотр бланка перед печатью недоступен");
}

}  // namespace

PreviewImage::PreviewImage(const QSize& size, QWidget* parent, QImage memory)
    : QWidget(parent), image(std::move(memory)) {
    // The given memory is kept only when both its size and its format match. Otherwise a new RGB32
    // image is made with unset pixels, which AlignPreviewImage fills with white before use.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    setObjectName(QStringLiteral("imgPreview"));
    // The image covers the whole widget, so Qt need not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(size);
}

void PreviewImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    // Only the exposed rectangle is copied; the widget and the image are the same size, so the
    // same rectangle serves for both.
    p.drawImage(r, image, r);
}

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Лист нетрудоспособности - предварительный просмотр"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    noteWindowCreated(QStringLiteral("TfrmPreview"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->setSpacing(6);
    Label1 = new QLabel(QStringLiteral("Масштаб:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbxScale = new QComboBox(Panel1);
    cbxScale->setObjectName(QStringLiteral("cbxScale"));
    cbxScale->addItems({QStringLiteral("100%"), QStringLiteral("90%"), QStringLiteral("80%"),
                        QStringLiteral("70%"), QStringLiteral("60%"), QStringLiteral("50%"),
                        QStringLiteral("40%"), QStringLiteral("30%"), QStringLiteral("20%"),
                        QStringLiteral("10%")});
    // This is the scale until LoadView applies the stored one.
    cbxScale->setCurrentIndex(kDefaultViewScale);
    Label1->setBuddy(cbxScale);
    btnPrint = new QPushButton(QStringLiteral("Печатать..."), Panel1);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // With auto-default off, Enter in the dialog does not press Print or Close just because that
    // button has focus.
    btnPrint->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), Panel1);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    bar->addWidget(Label1);
    bar->addWidget(cbxScale);
    bar->addSpacing(12);
    bar->addWidget(btnPrint);
    bar->addWidget(btnClose);
    bar->addStretch();

    scrollPreview = new QScrollArea(this);
    scrollPreview->setObjectName(QStringLiteral("scrollPreview"));
    scrollPreview->setFrameShape(QFrame::NoFrame);
    // The area keeps the fixed size that AlignPreviewImage gives it, so the scroll ranges follow
    // the scaled scan.
    scrollPreview->setWidgetResizable(false);
    // The application workspace colour of the desktop.
    QPalette workspace = scrollPreview->palette();
    workspace.setColor(QPalette::Window, QColor(171, 171, 171));
    scrollPreview->setPalette(workspace);
    scrollPreview->viewport()->setPalette(workspace);
    scrollPreview->viewport()->setAutoFillBackground(true);
    scrollPreview->horizontalScrollBar()->setTracking(true);
    scrollPreview->verticalScrollBar()->setTracking(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(scrollPreview, 1);
    resize(800, 600);

    // activated fires only on a choice by the user, not on the setCurrentIndex in LoadView, so
    // loading the stored scale does not redraw a second time.
    connect(cbxScale, qOverload<int>(&QComboBox::activated), this,
            guarded([this] { cbxScaleChange(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { btnCloseClick(); }));
}

TfrmPreview::~TfrmPreview() {
    // The painter is ended on the image before the child widgets holding it are destroyed.
    finishDrawing();
}

void TfrmPreview::setBlank(const TBlankFields& fields, bool requisites,
                           const TPrintSettings& settings) {
    fields_ = fields;
    requisites_ = requisites;
    settings_ = settings;
}

int TfrmPreview::ShowModal() {
    FormShow();
    // FormShow runs before the window is shown; when it raises an error, execModal is not reached.
    setWindowState(windowState() | Qt::WindowMaximized);
    return prompter().execModal(this);
}

void TfrmPreview::FormShow() {
    cbxScale->setEnabled(true);
    // Any drawing still open from the previous showing is closed before scan_ is read again.
    finishDrawing();
    QString error;
    // Read anew at every showing, into the memory of the previous reading.
    // The default places are relative to the current folder; a program started from a menu
    // finds the scan it was installed with instead.
    QString path = GetScanPath();
    // Only the two default paths fall back to the data folder, and only when the file is missing
    // relative to the current folder. GetScanPath has already turned backslashes into slashes, so
    // its default "..\scan.jpg" compares as "../scan.jpg".
    if ((path == QLatin1String("../scan.jpg") || path == QLatin1String("scan.jpg")) &&
        !QFileInfo::exists(path))
        path = programDataFile(QStringLiteral("scan.jpg"));
    // The scale list is disabled before the error is raised.
    if (!loadScanJpeg(path, &scan_, &error)) {
        cbxScale->setEnabled(false);
        raiseError(unavailable(error));
    }
    // This also catches a null scan (0 × 0). A scan of 200 × 300 points is rejected because its
    // width is below 210. scan_ is then cleared, so AlignPreviewImage draws nothing.
    if (scan_.width() < kMinScanWidthPx || scan_.height() < kMinScanHeightPx) {
        cbxScale->setEnabled(false);
        const QSize size = scan_.size();
        scan_ = QImage();
        raiseError(unavailable(
            QStringLiteral("Изображение бланка слишком мало: %1 x %2 точек, нужно не меньше "
                           "%3 x %4 (одна точка на миллиметр листа А4)")
                .arg(size.width())
                .arg(size.height())
                .arg(kMinScanWidthPx)
                .arg(kMinScanHeightPx)));
    }
    LoadView();
}

QString TfrmPreview::GetScanPath() const {
    // This is the path when the settings have no such section at all. With the section present, an
    // empty value means "scan.jpg" in the current folder.
    QString path = QStringLiteral("..\\scan.jpg");
    RegistryIni ini;
    if (ini.sectionExists(kSection)) {
        path = ini.readString(kSection, kScanLocation, QString());
        if (path.isEmpty()) path = QStringLiteral("scan.jpg");
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

void TfrmPreview::LoadView() {
    RegistryIni ini;
    // The stored index is applied as read; an index outside 0 to 9 is later ignored by UpdateView,
    // which keeps the previous PreviewScale.
    cbxScale->setCurrentIndex(ini.readInteger(kSection, kViewScale, kDefaultViewScale));
    UpdateView();
}

void TfrmPreview::SaveView() {
    RegistryIni ini;
    ini.writeInteger(kSection, kViewScale, cbxScale->currentIndex());
}

void TfrmPreview::cbxScaleChange() {
    UpdateView();
}

void TfrmPreview::UpdateView() {
    const int item = cbxScale->currentIndex();
    // An index out of range, such as -1, keeps the scale that was set before.
    if (item >= 0 && item < int(std::size(kScales))) PreviewScale = kScales[item];
    AlignPreviewImage();
    // Finish's destructor ends the drawing even when RenderBlank throws, so the painter is never
    // left open on the image.
    struct Finish {
        TfrmPreview* w;
        ~Finish() { w->finishDrawing(); }
    } finish{this};
    // canvas_ is null when no scan is loaded, and fields_ is empty until setBlank; either case
    // shows the scan or nothing, without characters.
    if (canvas_ && fields_)
        RenderBlank(*fields_, *canvas_, BlankJob::of(geometry_, settings_, requisites_));
}

void TfrmPreview::AlignPreviewImage() {
    finishDrawing();
    // Without a scan, no new area is made, and the scrolled area from any earlier drawing stays in
    // place.
    if (scan_.isNull()) return;
    const double s = PreviewScale;
    const int scanWidth = scan_.width();
    const int scanHeight = scan_.height();

    // The scrolled area: a tenth of the image's width on either side of it.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("PreviewArea"));
    // For a 2480 × 3508 scan at 0.7, the area is round(2480 × 1.2 × 0.7) = 2083 by round(3508 ×
    // 0.7) = 2456, and the image is 1736 wide. The image is placed at x = round(173.6) = 174.
    area->setFixedSize(roundPx(scanWidth * 1.2 * s), roundPx(scanHeight * s));
    const int width = roundPx(scanWidth * s);
    // The height is derived from the rounded width, so the image keeps the scan's proportions:
    // 3508 × 1736 / 2480 = 2455.6, which rounds to 2456.
    const int height = roundPx(double(scanHeight) * width / scanWidth);
    // The image memory of the previous control serves again when the size is the same.
    QImage previous = image_ ? std::move(image_->image) : QImage();
    image_ = new PreviewImage(QSize(width, height), area, std::move(previous));
    image_->move(roundPx(scanWidth * 0.1 * s), 0);
    scrollPreview->setWidget(area);  // frees the previous area with its image
    area_ = area;
    scrollPreview->horizontalScrollBar()->setValue(0);
    scrollPreview->verticalScrollBar()->setValue(0);

    // The geometry covers the whole sheet at the image's pixel size; UpdateView renders the blank
    // with it.
    geometry_ = BlankGeometry::preview(width, height, settings_);
    QImage& image = image_->image;
    image.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image);
    // Smoothing is turned on only when the scan is actually rescaled.
    if (width != scanWidth || height != scanHeight)
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    painter_->drawImage(QRect(0, 0, width, height), scan_);
    canvas_ = std::make_unique<PainterCanvas>(painter_.get());
    canvas_->setBrush(Canvas::BrushStyle::Clear, Qt::white);

    // The print font at the scan's resolution (the scan spans 297 mm) and the scale; a font
    // that cannot be taken over leaves the canvas its own.
    const PrintFontState& printFont = systemPrinter().font();
    // The resolution assumes the scan spans the sheet's 297 mm height: 3508 points gives 3508 /
    // 297 × 25.4 = 300.02, which rounds to 300 dpi. A 10 pt font at 0.7 then gives round(10 × 300
    // / 72 × 0.7) = 29 pixels.
    const int dpi = roundPx(scanHeight / 297.0 * 25.4);
    const int pixels = roundPx(printFont.size * double(dpi) / 72 * s);
    font_ = printFont.toFont();
    // Outside 1 to 100000 pixels the canvas keeps its own font, and font_ reports the painter's
    // font, so previewFont matches what is drawn.
    if (pixels >= 1 && pixels <= 100000) {
        font_.setPixelSize(pixels);
        canvas_->setFont(font_, printFont.toColor());
    } else {
        font_ = painter_->font();
    }
}

void TfrmPreview::finishDrawing() {
    canvas_.reset();
    // The painter is ended before update, so the repaint reads a finished image.
    if (painter_) painter_->end();
    painter_.reset();
    if (image_) image_->update();
}

const QImage& TfrmPreview::previewImage() const {
    // An empty static image lets the reference stay valid while no image control exists.
    static const QImage none;
    return image_ ? image_->image : none;
}

void TfrmPreview::btnPrintClick() {
    // Focus moves to the scale list before the opener's handler runs.
    cbxScale->setFocus();
    if (printHandler_) printHandler_();
}

void TfrmPreview::btnCloseClick() {
    // Only this button stores the scale; closing the window by other means does not call SaveView.
    SaveView();
    close();
}
