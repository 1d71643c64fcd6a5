#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>

#include "BlankRenderer.h"

class PainterCanvas;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;

// The image control of the preview: shows the preview image at its own size.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    // An image of that size; the memory of the given image is used when it has that size.
    PreviewImage(const QSize& size, QWidget* parent, QImage memory = QImage());
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Preview of the certificate over the scan of an empty blank: the scan stretched to the chosen
// scale with the characters of the filled blank drawn over it by the blank renderer, as they
// will be printed. The window that opens it gives the blank and what printing from it does.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
    ~TfrmPreview() override;

    // The filled blank drawn over the scan (the window keeps its own copy), whether its
    // organisation's requisites are printed, and the settings it is drawn with (cell width,
    // grid, coupon and last line; a copy is kept). Nothing is drawn over the scan while none is
    // set.
    void setBlank(const TBlankFields& fields, bool requisites, const TPrintSettings& settings);
    // The blank set last; nullptr while none is set.
    const TBlankFields* blank() const { return fields_ ? &*fields_ : nullptr; }
    // What "Печатать..." does: the opener checks the certificate and prints it.
    void setPrintHandler(std::function<void()> handler) { printHandler_ = std::move(handler); }

    // Loads the scan and draws it (FormShow), then shows the window maximised and modally.
    // When the scan cannot be read the error of FormShow is raised and the window stays
    // closed. Returns the window's result.
    int ShowModal();

    // Loads the scan and draws the preview at the stored scale; UserError with the loader's
    // message and "Предварительный просмотр бланка перед печатью недоступен" when the scan
    // cannot be read.
    void FormShow();
    // Prints through the opener's print handler; the preview stays open.
    void btnPrintClick();
    // Stores the scale and closes the window.
    void btnCloseClick();
    void cbxScaleChange();
    // The scale of the list, a new preview image and the blank drawn over it.
    void UpdateView();
    // A new preview image at PreviewScale with the scan stretched over it, ready for drawing:
    // the canvas of the image and its geometry.
    void AlignPreviewImage();
    // The stored scale (ViewScale, default item 3 "70%") into the list, then UpdateView.
    void LoadView();
    // The list's item into ViewScale.
    void SaveView();
    // The scan file: "..\scan.jpg" while the settings have no section PrinterSettings, else its
    // value PreviewScanLocation ("scan.jpg" when empty); "\" is read as a path separator.
    QString GetScanPath() const;

    // 1.0 down to 0.1 for the items 0 to 9 of cbxScale.
    double PreviewScale = 0.7;

    // The decoded scan (null while none could be read) and the preview image as last drawn.
    // Both stay with the window between showings: the next showing reads the scan again into
    // the same memory.
    const QImage& scan() const { return scan_; }
    const QImage& previewImage() const;
    // The scrolled area (its size is the pair of scroll ranges) and the image control in it.
    QWidget* previewArea() const { return area_; }
    PreviewImage* imageControl() const { return image_; }
    // The font the characters of the preview are drawn in.
    QFont previewFont() const { return font_; }
    // The blank's geometry on the preview image as last drawn: the whole A4 sheet.
    const BlankGeometry& blankGeometry() const { return geometry_; }

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbxScale = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QScrollArea* scrollPreview = nullptr;

private:
    void finishDrawing();

    QImage scan_;
    QWidget* area_ = nullptr;
    PreviewImage* image_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> canvas_;
    QFont font_;
    BlankGeometry geometry_;
    std::optional<TBlankFields> fields_;
    bool requisites_ = true;
    TPrintSettings settings_;
    std::function<void()> printHandler_;
};
