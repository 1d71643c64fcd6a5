/*
 * Drives the preview window of the main form and checks what it shows. It covers the scan of the
 * blank loaded from the location in the settings, the scale list and the scale it stores, the
 * geometry and font at each scale, the grid, the loader's error messages, and printing started
 * from inside the preview. Each test starts from an empty settings store, fill type 2, cleared
 * fields and no warning marks (see init), then writes only the settings it needs before opening
 * the window. ScriptedPrompter handlers inspect the modal preview while it is shown and then close
 * it, and the prompter records every message and modal window. Pixel checks run at full scale,
 * where each preview pixel lies over the scan pixel with the same coordinates.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "AppInfo.h"
#include "FieldWidgets.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "Preview.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "Registry.h"
#include "ScanImage.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "SystemPrinter.h"
#include "TestMain.h"

namespace {

// One settings section holds both the scan location and the stored scale index. Because init
// clears the settings store, the section is absent at the start of every test until a helper below
// writes to it.
const QString kSection = QStringLiteral("PrinterSettings");
// The preview appends this text to every loader error it reports, so the tests compare the
// loader's message followed by this suffix.
const QString kUnavailable =
    QStringLiteral("\r\n\r\nПредварительный просмотр бланка перед печатью недоступен");
// Pixel size of the built scan: an A4 sheet of 210 x 297 mm at the scan's 300 dpi.
constexpr int kScanWidth = 2480;
constexpr int kScanHeight = 3508;

TfrmMain* mainWindow() {
    return appWindows().main;
}

TfrmPreview* preview() {
    return appWindows().preview;
}

void setScanLocation(const QString& path) {
    RegistryIni().writeString(kSection, QStringLiteral("PreviewScanLocation"), path);
}

// Stores an index into the scale list, not a percentage. Index 0 is "100%" and index 9 is "10%",
// as geometryAtEachEndOfTheScale shows.
void setViewScale(int item) {
    RegistryIni().writeInteger(kSection, QStringLiteral("ViewScale"), item);
}

// The default of -100 matches no list index, so it shows that nothing was stored.
int storedViewScale() {
    return RegistryIni().readInteger(kSection, QStringLiteral("ViewScale"), -100);
}

QString tempFile(const QString& name) {
    return testTempDir() + QLatin1Char('/') + name;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns an empty array when the built scan cannot be read; the data function's size check above
// 10000 bytes then fails.
QByteArray scanBytes() {
    QFile f(QStringLiteral(QUENDRAL_SCAN_FILE));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small valid JPEG whose frame header claims another size.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height) {
    // Scans for a baseline (C0) or progressive (C2) start-of-frame marker. After the two marker
    // bytes come a two-byte length and a one-byte precision, so the height sits at i+5..i+6 and
    // the width at i+7..i+8, high byte first. The test i + 8 < size keeps all four writes inside
    // the array.
    for (int i = 0; i + 8 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            // For example, a height of 60000 is written as the bytes 234 (60000 >> 8) and 96
            // (60000 & 0xFF).
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    // No frame marker, as with empty input, gives an empty array. The "huge header" rows would
    // then test something other than the size limit.
    return QByteArray();
}

// Encodes a white image with the program's own saveScanJpeg, at quality 90 and 300 dpi, and reads
// the file back. Each call overwrites small.jpg, and any failure returns an empty array.
QByteArray smallJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = tempFile(QStringLiteral("small.jpg"));
    QString error;
    if (!saveScanJpeg(image, path, 90, 300, &error)) return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Object names of every child of the main window that carries a warning mark, in findChildren
// order and unsorted. previewWithoutPrintingKeepsTheMarksOfTheLastCheck compares two lists
// gathered the same way.
QStringList markedControls() {
    QStringList marked;
    for (QWidget* w : mainWindow()->findChildren<QWidget*>())
        if (hasWarningMark(w)) marked.append(w->objectName());
    return marked;
}

// Picks an item as the user does, so that the list's change rule runs.
void pick(const QString& name, int index) {
    auto* box = mainWindow()->fieldAs<QComboBox>(name);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the signal is
    // emitted here by hand.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A certificate that passes the logical check, for fill type 2.
void fillValidCertificate() {
    TfrmMain* w = mainWindow();
    // Clears whatever earlier tests typed, so only the values below take part in the logical
    // check.
    w->ResetFields();
    auto set = [w](const char* name, const QString& text) {
        w->setFieldText(QLatin1String(name), text);
    };
    // Lists are chosen through pick so that their change rules run, exactly as they do when a user
    // makes the choice.
    pick(QStringLiteral("cbxListType"), 1);
    set("dtGivingDate", QStringLiteral("07.12.2026"));
    set("edPatientSurName", QStringLiteral("ЖУКОВА"));
    set("edPatientName", QStringLiteral("МАРИЯ"));
    set("edPatientSecondName", QStringLiteral("ИВАНОВНА"));
    set("dtPatientBirthDay", QStringLiteral("15.03.1985"));
    pick(QStringLiteral("cbxSex"), 2);
    pick(QStringLiteral("cbxDisabilityCode1"), 1);
    set("cbxPatientWorkPlaceName", QStringLiteral("ООО РОМАШКА"));
    pick(QStringLiteral("cbxPatientWorkplace"), 1);
    set("dtWorkFree_1_StartDate", QStringLiteral("07.12.2026"));
    set("dtWorkFree_1_EndDate", QStringLiteral("10.12.2026"));
    set("cbxWorkFree_1_DoctorSpec_1", QStringLiteral("ТЕРАПЕВТ"));
    set("cbxWorkFree_1_Doctor_1", QStringLiteral("СИДОРОВ"));
    set("dtWorkStartDate", QStringLiteral("11.12.2026"));
    set("cbxDoctor_Name", QStringLiteral("СИДОРОВ"));
    set("edHistoryNumber", QStringLiteral("А123"));
    set("cbxEmployer", QStringLiteral("ООО РОМАШКА"));
    // The organisation's requisites are read from the settings window's edits, not from the main
    // window. They are set there directly.
    auto* config = reinterpret_cast<QWidget*>(appWindows().config);
    config->findChild<QLineEdit*>(QStringLiteral("edMedOrgName"))->setText("ГКБ №1");
    config->findChild<QLineEdit*>(QStringLiteral("edMedOrgAddress"))->setText("УЛ ЛЕНИНА 1");
    config->findChild<QLineEdit*>(QStringLiteral("edLpuOGRN"))->setText("1025900000001");
}

// PDF output with zero margins: the printable area is the whole A4 sheet. This matches the test
// box of 210 x 297 mm that printingFromThePreviewPrintsAndClearsOldMarks sets.
std::function<bool(QPrinter&)> pdfAnswer(const QString& path) {
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    };
}

// --- Where the characters fall on the scan ---------------------------------------------------

constexpr double kPxPerMmX = kScanWidth / 210.0;
// Both axes come to about 11.81 px per mm: 2480 / 210 and 3508 / 297.
constexpr double kPxPerMmY = kScanHeight / 297.0;

// The ink of the scan's cell boxes: blue, unlike the black of the characters.
bool isCellInk(QRgb p) {
    // The cell boxes are printed in blue ink and the characters in black. Black (0, 0, 0) fails
    // the test, because its blue is not more than red + 30, so characters are never taken for cell
    // walls.
    return qRed(p) < 200 && qBlue(p) > qRed(p) + 30;
}

// The nearest pixel of cell ink from (x, y) in one direction; -1 when none within the limit.
int wallFrom(const QImage& scan, int x, int y, int dx, int dy, int limit) {
    // Stepping starts at 1, so the starting pixel itself is never taken as a wall.
    for (int step = 1; step <= limit; ++step) {
        const int px = x + dx * step;
        const int py = y + dy * step;
        // Leaving the image counts as no wall, the same as running past the limit.
        if (!QRect(QPoint(0, 0), scan.size()).contains(px, py)) return -1;
        // Returns the coordinate along the direction of search: x for a horizontal search, y for a
        // vertical one.
        if (isCellInk(scan.pixel(px, py))) return dx ? px : py;
    }
    return -1;
}

// Bounding box of the pixels where the preview differs from the scan, within a window.
QRect drawnPixels(const QImage& preview, const QImage& scan, const QRect& window) {
    // The box starts as a null QRect. Uniting it with each differing 1 x 1 pixel grows it into the
    // bounding box, and it stays null if no pixel differs.
    QRect box;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x) {
            // Cell ink is the same in the preview and the scan, so only what the preview drew can
            // differ. The window's edges are inclusive and must lie inside both images.
            const QRgb a = preview.pixel(x, y);
            const QRgb b = scan.pixel(x, y);
            const int d = qMax(qAbs(qRed(a) - qRed(b)),
                               qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            // A pixel counts as drawn only when its largest channel differs by more than 80, so
            // small colour differences are ignored.
            if (d > 80) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Every character of a field, drawn with the centre of its first cell at (xMm, yMm), lies
// inside a cell box of the scan of 4 x 5 mm. "@" is half a cell of advance.
void checkFieldSitsInCells(const QImage& preview, const QImage& scan, const QString& field,
                           double xMm, double yMm) {
    // Each "@" moves every following character 2 mm to the left. Since i still counts the "@", the
    // net advance of an "@" is 4 - 2 = 2 mm, half a cell.
    double shift = 0;
    int drawn = 0;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == QLatin1Char('@')) {
            shift -= 2;
            continue;
        }
        // A space takes up a cell, because i still counts it, but nothing is drawn in it to check.
        if (field.at(i) == QLatin1Char(' ')) continue;
        // Used only as the failure text.
        const QByteArray where = QStringLiteral("\"%1\" character %2 (%3) at %4 mm")
                                     .arg(field)
                                     .arg(i)
                                     .arg(field.at(i))
                                     .arg(xMm + i * 4 + shift)
                                     .toUtf8();
        // Example: the surname at (56, 43.1) mm gives cx = round(56 x 11.81) = 661 and cy =
        // round(43.1 x 11.81) = 509.
        const int cx = int(std::lround((xMm + i * 4 + shift) * kPxPerMmX));
        const int cy = int(std::lround(yMm * kPxPerMmY));
        // Half a cell is about 23.6 px wide and 29.5 px high, so limits of 40 and 45 px reach the
        // walls from the cell centre even when the centre is a little off.
        const int left = wallFrom(scan, cx, cy, -1, 0, 40);
        const int right = wallFrom(scan, cx, cy, 1, 0, 40);
        const int top = wallFrom(scan, cx, cy, 0, -1, 45);
        const int bottom = wallFrom(scan, cx, cy, 0, 1, 45);
        QVERIFY2(left >= 0 && right >= 0 && top >= 0 && bottom >= 0, where);
        // The walls must be one cell apart: about 47.2 px across and 59.1 px down, within 4 px
        // either way.
        QVERIFY2(qAbs((right - left) - 4 * kPxPerMmX) <= 4, where);  // a cell 4 mm wide
        QVERIFY2(qAbs((bottom - top) - 5 * kPxPerMmY) <= 4, where);  // and 5 mm high
        const QRect glyph =
            drawnPixels(preview, scan, QRect(QPoint(cx - 31, cy - 41), QPoint(cx + 31, cy + 41)));
        QVERIFY2(!glyph.isEmpty(), where);
        QVERIFY2(glyph.left() > left && glyph.right() < right && glyph.top() > top &&
                     glyph.bottom() < bottom,
                 where + QByteArray(" spills over its cell"));
        ++drawn;
    }
    // Fails a field made only of spaces or "@" characters, since nothing in it was checked.
    QVERIFY(drawn > 0);
}

}  // namespace

// Each slot opens the preview as a user does, or calls FormShow directly, and inspects the shared
// preview window.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The program's windows are created here once and destroyed in cleanupTestCase. Every test
        // uses the same windows.
        QVERIFY(showProgramAtFirstStart());
        // As scripts/run.sh starts the program: from the folder of the programs.
        QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    }
    void cleanupTestCase() { destroyApplicationWindows(); }

    // The settings store is cleared before LoadSettings, so every test starts from the default
    // settings, with no PrinterSettings section and no stored scale.
    void init() {
        clearSettingsStore();
        systemPrinter().reset();
        LoadSettings(settingsInEffect());
        useFillType(2);
        mainWindow()->ResetFields();
        mainWindow()->SetWarningOff();
        mainWindow()->forgetCheck();
    }

    void windowAndControls() {
        ScriptedPrompter prompts;
        // The handler checks the window while it is shown and then presses Close.
        prompts.modalHandlers << [](QDialog* d) {
            auto* p = qobject_cast<TfrmPreview*>(d);
            QVERIFY(p);
            QVERIFY(p->windowState() & Qt::WindowMaximized);
            QCOMPARE(p->windowTitle(),
                     QStringLiteral("Лист нетрудоспособности - предварительный просмотр"));
            QCOMPARE(p->Label1->text(), QStringLiteral("Масштаб:"));
            QStringList items;
            for (int i = 0; i < p->cbxScale->count(); ++i) items << p->cbxScale->itemText(i);
            QCOMPARE(items, (QStringList{"100%", "90%", "80%", "70%", "60%", "50%", "40%", "30%",
                                         "20%", "10%"}));
            QVERIFY(p->cbxScale->isEnabled());
            QCOMPARE(p->btnPrint->text(), QStringLiteral("Печатать..."));
            QCOMPARE(p->btnClose->text(), QStringLiteral("Закрыть"));
            QVERIFY(p->Panel1->isAncestorOf(p->btnClose));
            QCOMPARE(p->scrollPreview->frameShape(), QFrame::NoFrame);
            QCOMPARE(p->scrollPreview->widget(), p->previewArea());
            p->btnClose->click();
        };
        QTest::mouseClick(mainWindow()->btnPreview, Qt::LeftButton);
        // The prompter records each modal window by its object name. Exactly one window, the
        // preview, was opened.
        QCOMPARE(prompts.modalWindows, QStringList{"frmPreview"});
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(mainWindow()->btnPreview->toolTip(), QStringLiteral("Предварительный просмотр"));
    }

    // First use: no settings section. The scan is "..\scan.jpg" from the program's folder,
    // where the build put it, and the scale is "70%".
    void firstUseFindsTheBuiltScanAtSeventyPercent() {
        // init cleared the store, so this is the first use.
        QVERIFY(!RegistryIni().sectionExists(kSection));
        QCOMPARE(preview()->GetScanPath(), QStringLiteral("../scan.jpg"));
        ScriptedPrompter prompts;
        QSize image;
        QString scale;
        prompts.modalHandlers << [&](QDialog*) {
            image = preview()->previewImage().size();
            scale = preview()->cbxScale->currentText();
            preview()->btnClose->click();
        };
        mainWindow()->btnPreview->click();
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join('|')));
        QCOMPARE(scale, QStringLiteral("70%"));
        // With no scale stored, index 2 of the list ("70%") is used.
        QCOMPARE(preview()->PreviewScale, 0.7);
        QCOMPARE(image, QSize(1736, 2456));  // round(2480 x 0.7), round(3508 x 1736 / 2480)
    }

    void scanPathFromTheSettings() {
        // The section exists but has no location: "scan.jpg", which the build also puts beside
        // the program.
        setViewScale(9);
        QCOMPARE(preview()->GetScanPath(), QStringLiteral("scan.jpg"));
        preview()->FormShow();
        QCOMPARE(preview()->scan().size(), QSize(kScanWidth, kScanHeight));
        // An empty location is treated the same as a missing one.
        setScanLocation(QString());
        QCOMPARE(preview()->GetScanPath(), QStringLiteral("scan.jpg"));
        // Backslashes in a stored location come back as forward slashes.
        setScanLocation(QStringLiteral("..\\scans\\blank.jpg"));
        QCOMPARE(preview()->GetScanPath(), QStringLiteral("../scans/blank.jpg"));
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        QCOMPARE(preview()->GetScanPath(), QStringLiteral(QUENDRAL_SCAN_FILE));
    }

    void geometryAtEachEndOfTheScale() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        // Index 0 is "100%".
        setViewScale(0);
        TfrmPreview* p = preview();
        p->FormShow();
        QCOMPARE(p->cbxScale->currentText(), QStringLiteral("100%"));
        // 2976 = 2480 + 2 x 248: a margin of a tenth of the image width on each side, which is why
        // the image stands at x 248.
        QCOMPARE(p->previewArea()->size(), QSize(2976, 3508));  // the scroll ranges
        QCOMPARE(p->imageControl()->geometry(), QRect(248, 0, 2480, 3508));
        QCOMPARE(p->previewImage().size(), QSize(2480, 3508));
        QCOMPARE(p->blankGeometry().pageWidthPx, 2480);
        QCOMPARE(p->blankGeometry().pageHeightPx, 3508);
        QVERIFY(p->blankGeometry().wholeSheet);
        QCOMPARE(p->scrollPreview->horizontalScrollBar()->value(), 0);
        QCOMPARE(p->scrollPreview->verticalScrollBar()->value(), 0);
        // A 9-point font at the scan's 300 dpi: round(9 x 300 / 72) pixels.
        QCOMPARE(p->previewFont().pixelSize(), 38);
        QCOMPARE(p->previewFont().family(), QStringLiteral("Arial"));
        // At full scale the image is the scan itself where nothing is drawn.
        for (const QPoint& at : {QPoint(0, 0), QPoint(1240, 100), QPoint(2479, 3507)})
            QCOMPARE(p->previewImage().pixel(at), p->scan().pixel(at));

        // Only activated redraws the preview. setCurrentIndex is there so the combo shows the
        // chosen item.
        p->cbxScale->setCurrentIndex(9);
        emit p->cbxScale->activated(9);
        QCOMPARE(p->PreviewScale, 0.1);
        // 248 = 2480 x 0.1 and 351 = round(350.8). The area is 248 + 2 x 25 = 298 wide, and the
        // image sits at x 25 = round(24.8).
        QCOMPARE(p->previewImage().size(), QSize(248, 351));
        QCOMPARE(p->previewArea()->size(), QSize(298, 351));
        QCOMPARE(p->imageControl()->pos(), QPoint(25, 0));
        QCOMPARE(p->previewFont().pixelSize(), 4);  // round(37.5 x 0.1)

        // A bold 12-point print font keeps its face and style: round(12 x 300 / 72 x 0.5).
        PrintFontState& font = systemPrinter().font();
        // The preview takes its font from the system printer's font state, so changing that state
        // changes the preview font at the next redraw.
        font.name = QStringLiteral("Liberation Serif");
        font.size = 12;
        font.setStyle(PrintFontState::Bold, true);
        p->cbxScale->setCurrentIndex(5);
        emit p->cbxScale->activated(5);
        // At 50%: 12 x 300 / 72 = 50 px at full scale, times 0.5 gives 25.
        QCOMPARE(p->previewFont().pixelSize(), 25);
        QCOMPARE(p->previewFont().family(), QStringLiteral("Liberation Serif"));
        QVERIFY(p->previewFont().bold());
    }

    void storedScaleOutOfTheListKeepsThePreviousScale() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        setViewScale(8);
        preview()->FormShow();
        QCOMPARE(preview()->PreviewScale, 0.2);
        // Index 42 lies beyond the ten items of the list.
        setViewScale(42);
        preview()->FormShow();
        // The combo shows no item, and PreviewScale keeps the 0.2 of the previous show.
        QCOMPARE(preview()->cbxScale->currentIndex(), -1);
        QCOMPARE(preview()->PreviewScale, 0.2);
        // 496 = 2480 x 0.2 and 702 = round(3508 x 0.2).
        QCOMPARE(preview()->previewImage().size(), QSize(496, 702));
    }

    void scaleSurvivesCloseButNotTheTitleBar() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        ScriptedPrompter prompts;
        prompts.modalHandlers << [](QDialog*) {
            preview()->cbxScale->setCurrentIndex(5);
            emit preview()->cbxScale->activated(5);
            preview()->btnClose->click();
        };
        mainWindow()->btnPreview->click();
        // Closing with the window's Close button stores the index chosen, here 5, which is "50%".
        QCOMPARE(storedViewScale(), 5);

        QString shown;
        prompts.modalHandlers << [&](QDialog* d) {
            shown = preview()->cbxScale->currentText();
            preview()->cbxScale->setCurrentIndex(8);
            emit preview()->cbxScale->activated(8);
            // Closing from the title bar does not store the choice, so index 8 ("20%") chosen just
            // before is lost.
            d->close();  // the title-bar button
        };
        mainWindow()->btnPreview->click();
        QCOMPARE(shown, QStringLiteral("50%"));
        QCOMPARE(storedViewScale(), 5);

        prompts.modalHandlers << [&](QDialog* d) {
            shown = preview()->cbxScale->currentText();
            d->close();
        };
        mainWindow()->btnPreview->click();
        // The third opening shows "50%", the stored value, not the "20%" chosen before the
        // title-bar close. The list is set from the store each time the window opens.
        QCOMPARE(shown, QStringLiteral("50%"));
        // Three openings, and no message in any of them.
        QCOMPARE(prompts.modalWindows.size(), 3);
        QVERIFY(prompts.messages.isEmpty());
    }

    void gridShowsWithoutAQuestion() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        setViewScale(0);
        mainWindow()->setFieldText(QStringLiteral("edPatientSurName"), QStringLiteral("Ж"));
        ScriptedPrompter prompts;
        QImage withGrid, withoutGrid;
        // With the grid on, the preview draws it without the question that printing asks (see
        // tst_printing).
        settingsInEffect().PrintSettings.PrintGrid = true;
        prompts.modalHandlers << [&](QDialog* d) {
            withGrid = preview()->previewImage().copy();
            d->close();
        };
        mainWindow()->btnPreview->click();
        QVERIFY(prompts.messages.isEmpty());
        settingsInEffect().PrintSettings.PrintGrid = false;
        prompts.modalHandlers << [&](QDialog* d) {
            withoutGrid = preview()->previewImage().copy();
            d->close();
        };
        mainWindow()->btnPreview->click();
        // The vertical line through the surname's first character runs down the whole page,
        // above the blank's first row too; the horizontal one across the whole width.
        const int x = int(std::lround(56 * kPxPerMmX));
        const int y = int(std::lround(43.1 * kPxPerMmY));
        // Looks for a dark pixel, with all channels below 60, within 2 px across the line at (x0,
        // y0).
        auto darkNear = [](const QImage& image, int x0, int y0, bool vertical) {
            for (int d = -2; d <= 2; ++d) {
                const QRgb p = vertical ? image.pixel(x0 + d, y0) : image.pixel(x0, y0 + d);
                if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60) return true;
            }
            return false;
        };
        // y 20 lies above the blank's first row, and kScanHeight - 20 is near the bottom edge. The
        // vertical line spans both, and the horizontal one reaches x 5.
        QVERIFY(darkNear(withGrid, x, 20, true));
        QVERIFY(darkNear(withGrid, x, kScanHeight - 20, true));
        QVERIFY(darkNear(withGrid, 5, y, false));
        // At the same points the plain preview has no dark pixel, so the dark pixels above come
        // from the grid.
        QVERIFY(!darkNear(withoutGrid, x, 20, true));
        QVERIFY(!darkNear(withoutGrid, 5, y, false));
    }

    void unreadableScansShowTheLoadersMessage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The built scan serves as good data to damage. Above 10000 bytes it is large enough to
        // cut in half and to overwrite 2000 bytes in the middle.
        const QByteArray scan = scanBytes();
        QVERIFY(scan.size() > 10000);
        QTest::newRow("truncated")
            << scan.left(scan.size() / 2) << QStringLiteral("Premature end of JPEG file");
        QTest::newRow("not a JPEG") << QByteArray("\xd0\xad\xd1\x82\xd0\xbe text")
                                    << QStringLiteral("Not a JPEG file: starts with 0xd0 0xad");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Empty input file");
        // The frame header claims 60000 x 60000 pixels, beyond the program's own limit of 8000
        // pixels.
        QTest::newRow("huge header")
            << withClaimedSize(smallJpeg(16, 16), 60000, 60000)
            << QStringLiteral("Maximum supported image dimension is 8000 pixels");
        // Beyond what a JPEG may hold: libjpeg refuses it itself.
        QTest::newRow("beyond JPEG") << withClaimedSize(smallJpeg(16, 16), 65535, 65535)
                                     << QStringLiteral(
                                            "Maximum supported image dimension is "
                                            "65500 pixels");
        QByteArray damaged = scan;
        // Overwrites 2000 bytes from a third of the way in with the low byte of i. The decoder's
        // complaint then depends on the data, so the row expects an empty message and a looser
        // check.
        for (int i = damaged.size() / 3; i < damaged.size() / 3 + 2000; ++i) damaged[i] = char(i);
        QTest::newRow("damaged data") << damaged << QString();
        // An image of 1 x 1 decodes but is refused as too small: at least 210 x 297 pixels, one
        // per millimetre of A4, are needed.
        QTest::newRow("1 x 1") << smallJpeg(1, 1)
                               << QStringLiteral(
                                      "Изображение бланка слишком мало: 1 x 1 точек, нужно не "
                                      "меньше 210 x 297 (одна точка на миллиметр листа А4)");
    }
    void unreadableScansShowTheLoadersMessage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = tempFile(QStringLiteral("bad.jpg"));
        // Every row writes to the same bad.jpg, which is then set as the scan location.
        writeBytes(path, bytes);
        setScanLocation(path);
        ScriptedPrompter prompts;
        // Closes a preview if one opens. In every row none should open.
        prompts.modalHandlers << [](QDialog* d) { d->close(); };
        mainWindow()->btnPreview->click();
        QVERIFY(prompts.modalWindows.isEmpty());  // no preview is shown
        QCOMPARE(prompts.messages.size(), 1);
        const MessageRequest& box = prompts.messages.first();
        QCOMPARE(box.caption, applicationTitle());
        QCOMPARE(box.icon, MsgIcon::Error);
        if (message.isEmpty()) {
            // Damaged data: libjpeg names what it found.
            QVERIFY2(box.text.startsWith(QStringLiteral("Corrupt JPEG data")) ||
                         box.text.contains(QStringLiteral("Huffman")) ||
                         box.text.contains(QStringLiteral("marker")),
                     qPrintable(box.text));
            // Even the loosely checked message keeps the "preview not available" suffix.
            QVERIFY(box.text.endsWith(kUnavailable));
        } else {
            QCOMPARE(box.text, message + kUnavailable);
        }
        // After a failure the scale list is disabled and the scan is empty.
        QVERIFY(!preview()->cbxScale->isEnabled());
        QVERIFY(preview()->scan().isNull());

        // The program goes on: with a good scan the preview opens.
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        mainWindow()->btnPreview->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmPreview"});
        // Still one message: the good scan added no new message.
        QCOMPARE(prompts.messages.size(), 1);
    }

    void missingScan() {
        // A path with spaces that does not exist. The message quotes the path and the system's
        // reason.
        const QString path = tempFile(QStringLiteral("no such scan.jpg"));
        setScanLocation(path);
        ScriptedPrompter prompts;
        mainWindow()->btnPreview->click();
        QVERIFY(prompts.modalWindows.isEmpty());
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(
            prompts.messages.first().text,
            QStringLiteral("Не удается открыть файл \"%1\": No such file or directory").arg(path) +
                kUnavailable);
    }

    void grayAndCmykScansAreRead() {
        // A CMYK picture as Adobe programs write it (inverted ink: 255 is no ink): the top
        // half paper white, the bottom half full black ink.
        const QString cmykPath = tempFile(QStringLiteral("cmyk.jpg"));
        {
            // libjpeg's stdio destination writes through a FILE*. encodeName gives the path in the
            // file system's encoding.
            FILE* file = std::fopen(QFile::encodeName(cmykPath).constData(), "wb");
            QVERIFY(file);
            jpeg_compress_struct c;
            jpeg_error_mgr err;
            // The error manager must be set before jpeg_create_compress, as libjpeg requires.
            c.err = jpeg_std_error(&err);
            jpeg_create_compress(&c);
            jpeg_stdio_dest(&c, file);
            c.image_width = 240;
            c.image_height = 320;
            // jpeg_set_defaults reads in_color_space, so the components and colour space are set
            // before it.
            c.input_components = 4;
            c.in_color_space = JCS_CMYK;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 95, TRUE);
            jpeg_start_compress(&c, TRUE);
            // In inverted CMYK, 255 in every channel means no ink, so the row starts as paper
            // white.
            QByteArray row(240 * 4, char(255));
            while (c.next_scanline < c.image_height) {
                // At scanline 160 the K byte of each pixel is set to 0, full black ink. The row
                // buffer is reused, so rows 160 to 319 all stay black.
                if (c.next_scanline == 160)
                    for (int x = 0; x < 240; ++x) row[x * 4 + 3] = 0;  // black ink
                JSAMPROW r = reinterpret_cast<JSAMPROW>(row.data());
                jpeg_write_scanlines(&c, &r, 1);
            }
            jpeg_finish_compress(&c);
            jpeg_destroy_compress(&c);
            std::fclose(file);
        }
        QString cmykError;
        // The same loader the preview uses for the scan.
        const QImage cmyk = loadScanJpeg(cmykPath, &cmykError);
        QVERIFY2(!cmyk.isNull(), qPrintable(cmykError));
        QCOMPARE(cmyk.size(), QSize(240, 320));
        // y 40 falls in the white top half and y 280 in the black bottom half.
        QVERIFY(qGray(cmyk.pixel(120, 40)) > 245);
        QVERIFY(qGray(cmyk.pixel(120, 280)) < 10);

        // A greyscale picture of the blank reads as the same picture in colour.
        QImage gray(kScanWidth / 4, kScanHeight / 4, QImage::Format_Grayscale8);
        gray.fill(200);
        QString error;
        const QString path = tempFile(QStringLiteral("gray.jpg"));
        // Quality 95 at 75 dpi.
        QVERIFY(saveScanJpeg(gray, path, 95, 75, &error));
        const QImage read = loadScanJpeg(path, &error);
        QVERIFY2(!read.isNull(), qPrintable(error));
        QCOMPARE(read.size(), gray.size());
        // Red and blue within 2 of 200 show the grey came back as equal colour channels, allowing
        // for JPEG rounding.
        QVERIFY(qAbs(qRed(read.pixel(10, 10)) - 200) <= 2);
        QVERIFY(qAbs(qBlue(read.pixel(10, 10)) - 200) <= 2);
    }

    void charactersSitInTheScanCells() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        // At full scale the preview image and the scan compare pixel by pixel, as drawnPixels
        // requires.
        setViewScale(0);
        fillValidCertificate();
        ScriptedPrompter prompts;
        QImage image;
        QImage scan;
        prompts.modalHandlers << [&](QDialog* d) {
            image = preview()->previewImage().copy();
            scan = preview()->scan().copy();
            d->close();
        };
        mainWindow()->btnPreview->click();
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(image.size(), scan.size());
        // Medical part: the surname (row 7) and the issue date with its half-cell separators
        // (row 6); employer part: the employer (E1); the coupon: the surname again.
        QVERIFY(preview()->blank());
        // The blank fields the preview filled from the main window.
        const TBlankFields& blank = *preview()->blank();
        // trimmed drops padding spaces, so the surname's first character sits in the cell centred
        // at 56 mm.
        checkFieldSitsInCells(image, scan, blank[BF::Surname].trimmed(), 56, 43.1);
        // Untrimmed, because the "@" separators set the positions. "07@12@2026" puts "0" at 72 mm,
        // "7" at 76 mm and "1" at 72 + 3 x 4 - 2 = 82 mm.
        checkFieldSitsInCells(image, scan, blank[BF::IssueDate], 72, 35.6);
        checkFieldSitsInCells(image, scan, blank[BF::EmployerName].trimmed(), 12, 191.6);
        checkFieldSitsInCells(image, scan, blank[BF::Surname].trimmed(), 16, 265.4);
        QCOMPARE(blank[BF::IssueDate], QStringLiteral("07@12@2026"));
    }

    void printingFromThePreviewWithTheCheckRefused() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        // With no answers queued, the check's question gets its default answer.
        ScriptedPrompter prompts;  // the check's question answered with its default, No
        bool stillOpen = false;
        prompts.modalHandlers << [&](QDialog* d) {
            // Printing from inside the preview runs the logical check on the valid certificate
            // typed by init's ResetFields, so findings exist.
            preview()->btnPrint->click();
            stillOpen = d->isVisible();
            // Even after the print button, the preview's geometry still describes its own whole
            // sheet.
            QVERIFY(preview()->blankGeometry().wholeSheet);  // still the preview's sheet
            QVERIFY(markedControls().isEmpty());  // the marks come after the window
            preview()->btnClose->click();
        };
        mainWindow()->btnPreview->click();
        QVERIFY(stillOpen);
        QCOMPARE(prompts.printerDialogs, 0);
        // The only message is the check's question. Answered No, it opens no printer dialog.
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.first().caption, QStringLiteral("Ошибка!"));
        // After the window: the findings of that check are marked.
        QVERIFY(!mainWindow()->checkedFindings().isEmpty());
        QVERIFY(markedControls().contains(QStringLiteral("edPatientSurName")));
    }

    void printingFromThePreviewPrintsAndClearsOldMarks() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        // An earlier check on the empty certificate left its marks.
        {
            // A prompter of its own, destroyed at the end of the block, answers the check's
            // question on the empty certificate with its default.
            ScriptedPrompter refuse;
            mainWindow()->btnPrint->click();
        }
        QVERIFY(!markedControls().isEmpty());
        fillValidCertificate();
        // Calibrated for the PDF file, whose printable area is the whole sheet.
        settingsInEffect().PrintSettings.TestBoxWidth = 210;
        settingsInEffect().PrintSettings.TestBoxHeight = 297;
        ScriptedPrompter prompts;
        const QString pdf = tempFile(QStringLiteral("from preview.pdf"));
        // Removed first, so the size check sees only this run's file.
        QFile::remove(pdf);
        prompts.printerAnswer = pdfAnswer(pdf);
        prompts.modalHandlers << [&](QDialog* d) {
            preview()->btnPrint->click();
            QVERIFY(preview()->blankGeometry().wholeSheet);  // still the preview's sheet
            QVERIFY(d->isVisible());
            d->close();
        };
        mainWindow()->btnPreview->click();
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join('|')));
        QCOMPARE(prompts.printerDialogs, 1);
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // A successful print clears both the check's findings and the marks the earlier refusal
        // left.
        QVERIFY(mainWindow()->checkedFindings().isEmpty());
        QVERIFY(markedControls().isEmpty());
    }

    void previewWithoutPrintingKeepsTheMarksOfTheLastCheck() {
        setScanLocation(QStringLiteral(QUENDRAL_SCAN_FILE));
        {
            ScriptedPrompter refuse;
            mainWindow()->btnPrint->click();
        }
        const QStringList before = markedControls();
        QVERIFY(!before.isEmpty());
        ScriptedPrompter prompts;
        prompts.modalHandlers << [](QDialog* d) { d->close(); };
        mainWindow()->btnPreview->click();
        // Opening and closing the preview alone neither runs the check nor clears the marks.
        QCOMPARE(markedControls(), before);
    }
};

QUENDRAL_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
