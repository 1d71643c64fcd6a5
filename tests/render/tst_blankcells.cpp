/*
 * Tests how text is placed cell by cell on the blank, on the preview image or on the PDF printer's
 * page. DrawCells takes a text, a row position in millimetres and the calibration, and turns them
 * into recorded character positions. The file also tests the helpers that prepare field values for
 * those cells. A RecordingCanvas with fixed glyph sizes records every call, so each expected pixel
 * can be worked out by hand or by expectedOnPrinter, which repeats the placement formulas on its
 * own. The printer geometry is captured by onPrinter from the settings and page as they stand, so
 * each change of calibration or printer must be followed by another onPrinter call.
 */
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include <cmath>
#include <memory>

#include "Errors.h"
#include "Functions.h"
#include "PrintSettings.h"
#include "RecordingCanvas.h"
#include "SystemPrinter.h"
#include "TestMain.h"
#include "TextUtils.h"

namespace {

// The settings in memory that the tests load, change and hand to what they test.
ProgramSettings settings;

using Call = RecordingCanvas::Call;

// The printer prints into a PDF file of A4 at 72 dots per inch with no margins: its printable
// page is 595 x 842 pixels.
void usePdfPrinter(int dpi = 72) {
    // All tests share the printer, so init calls this before each one to undo another test's
    // resolution or cleared file name.
    QPrinter& p = systemPrinter().printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    // With an output file the printer can be reached; millimetresToDeviceUnits clears the name to
    // get a page of no size.
    p.setOutputFileName(testTempDir() + QStringLiteral("/cells.pdf"));
    p.setResolution(dpi);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// All four values are millimetres: the margins are taken off every position, and the frame's width
// and height scale millimetres to printer pixels.
void setCalibration(double left, double top, double width, double height) {
    settings.PrintSettings.PrintArea_LeftMargin = left;
    settings.PrintSettings.PrintArea_TopMargin = top;
    settings.PrintSettings.TestBoxWidth = width;
    settings.PrintSettings.TestBoxHeight = height;
}

// Rounds half to even by hand: 2.5 gives 2, 3.5 gives 4 and 2.4 gives 2.
int halfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return int(f) + 1;
    if (diff < 0.5) return int(f);
    // For -2.5 the floor is -3, whose remainder by 2 is -1 in C++, so the result is f + 1 = -2,
    // the even neighbour.
    return (int(f) % 2 == 0) ? int(f) : int(f) + 1;
}

struct Expected {
    QString ch;
    int left;
    int top;
};

// Where the formulas put each character of a text on the printer, computed here on their own.
QList<Expected> expectedOnPrinter(const QString& text, double y, double x, RecordingCanvas& c,
                                  int pageW, int pageH) {
    const TPrintSettings& s = settings.PrintSettings;
    // Millimetres become device pixels as page pixels over the measured frame, rounded half to
    // even; 2100 px over a 210 mm frame is 10 px per mm.
    auto dx = [&](double mm) { return halfEven(mm * pageW / s.TestBoxWidth); };
    auto dy = [&](double mm) { return halfEven(mm * pageH / s.TestBoxHeight); };
    QList<Expected> result;
    double shift = 0;
    for (int i = 0; i < text.size(); ++i) {
        // An '@' draws nothing and pulls every later character back half a cell, but it still uses
        // up its index. With 4 mm cells at x 52, "07@12" is centred at 52, 56, 62 and 66.
        if (text.at(i) == QLatin1Char('@')) {
            shift -= s.mmCellWidth / 2;
            continue;
        }
        const int w = c.textWidth(QString(text.at(i)));
        const double cx = x + i * s.mmCellWidth + shift;
        // Each character is centred on its point, minus half its glyph width and minus half the
        // text height. The margin is converted and rounded on its own before it is subtracted, as
        // the drawing code is expected to do.
        result.append({QString(text.at(i)), dx(cx) - dx(s.PrintArea_LeftMargin) - halfEven(w / 2.0),
                       dy(y) - dy(s.PrintArea_TopMargin) - halfEven(c.textHeightPx / 2.0)});
    }
    return result;
}

// Text calls are matched one to one in drawing order, so a missing, extra or reordered character
// fails. On a mismatch QCOMPARE returns only from this helper.
void compareTexts(const RecordingCanvas& c, const QList<Expected>& expected) {
    const QList<Call> texts = c.callsOf(Call::Text);
    QCOMPARE(texts.size(), expected.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(texts.at(i).text, expected.at(i).ch);
        QCOMPARE(texts.at(i).x1, expected.at(i).left);
        QCOMPARE(texts.at(i).y1, expected.at(i).top);
    }
}

}  // namespace

class TestBlankCells : public QObject {
    Q_OBJECT

    RecordingCanvas canvas;
    // Where the cells are drawn: the preview image of that size, or the printer's page.
    bool onPreview = true;
    // 2100 x 2970 px over a 210 x 297 mm sheet gives 10 px per mm.
    int previewWidth = 2100;
    int previewHeight = 2970;
    // A snapshot taken by onPrinter; it does not follow later changes to the settings or the
    // printer.
    BlankGeometry printerGeometry;

    // Draws on the printer's page from now on: the page of the PDF printer, under the
    // calibration and grid setting as they stand.
    void onPrinter() {
        onPreview = false;
        const PrintTarget target = systemPrinter().target();
        printerGeometry = BlankGeometry::printer(target.pageWidthPx(), target.pageHeightPx(),
                                                 settings.PrintSettings);
    }
    // The geometry drawn in; the preview's under the settings as they stand.
    BlankGeometry geometry() const {
        // The preview geometry is rebuilt on every call, so a new previewWidth or calibration
        // takes effect at once.
        return onPreview
                   ? BlankGeometry::preview(previewWidth, previewHeight, settings.PrintSettings)
                   : printerGeometry;
    }
    TBlankFields fields;  // the blank's fields, empty before each test
    // The row position comes first: y, then x.
    void draw(const QString& text, double yMm, double xMm) {
        DrawCells(canvas, geometry(), text, yMm, xMm);
    }
    int mmToDeviceX(double mm) const { return geometry().mmToDeviceX(mm); }
    int mmToDeviceY(double mm) const { return geometry().mmToDeviceY(mm); }

private slots:
    void initTestCase() {
        clearSettingsStore();
        systemPrinter().reset();
    }

    void init() {
        // Each test starts from freshly loaded settings, so the calibration, grid and cell changes
        // of earlier tests are undone.
        LoadSettings(settings);
        canvas.clear();
        canvas.textHeightPx = 20;
        // Every other glyph is 10 x 20 px, so the default half-width is 5 px and the half-height
        // is 10 px.
        canvas.defaultWidthPx = 10;
        canvas.charWidthPx.clear();
        canvas.charWidthPx.insert(QLatin1Char('1'), 7);  // half of 7 rounds to 4
        canvas.charWidthPx.insert(QLatin1Char('2'), 9);  // half of 9 rounds to 4
        onPreview = true;
        previewWidth = 2100;
        previewHeight = 2970;
        usePdfPrinter();
        fields = TBlankFields();
    }

    void collapseSpaces_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("pairs") << "А  Б   В    Г"
                               << "А Б В Г";
        QTest::newRow("ends") << "  \t ГКБ №1 \r\n"
                              << "ГКБ №1";
        // A tab followed by a space is not a run of spaces and stays as it is.
        QTest::newRow("inner tab kept") << "a\t b"
                                        << "a\t b";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void collapseSpaces() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(CollapseSpaces(in), out);
    }

    // Entry i of the field table must describe field i, and every field of an empty blank must be
    // exactly its width in characters.
    void everyFieldHasItsWidthAndEmptyForm() {
        int widths = 0;
        for (int i = 0; i < int(BF::Count); ++i) {
            const BlankFieldDef& def = blankFieldDef(BF(i));
            QCOMPARE(int(def.id), i);
            QCOMPARE(fields[def.id].size(), def.width);
            // An empty date keeps '@' between day, month and year: 2 + 1 + 2 + 1 + 4 = 10 cells.
            if (def.kind == BlankKind::Date)
                QCOMPARE(fields[def.id], QStringLiteral("  @  @    "));
            else
                QVERIFY(fields[def.id].trimmed().isEmpty());
            widths += def.width;
        }
        QCOMPARE(int(BF::Count), 67 + 26);
        QCOMPARE(blankFieldDef(BF::OrgName).width, 38);
        QCOMPARE(blankFieldDef(BF::Care2Name).width, 39);
        QCOMPARE(blankFieldDef(BF::MeanEarnings).width, 10);
        QCOMPARE(blankFieldDef(BF::TotalPayment).width, 9);
        QCOMPARE(blankFieldDef(BF::Snils).width, 14);
        QCOMPARE(blankFieldDef(BF::IssuingDoctor).width, 16);
        QCOMPARE(widths, 937);
    }

    void putFieldPreparesTheValue_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("stored");
        const int surname = int(BF::Surname);
        const int date = int(BF::IssueDate);
        // Surname is 28 cells wide, and stored values are padded with spaces to the full width.
        QTest::newRow("hyphen forbidden") << surname << "Иванова-Петрова" << false
                                          << QString("Иванова Петрова").leftJustified(28);
        QTest::newRow("initials") << surname << "А.  Б." << false
                                  << QString("А Б").leftJustified(28);
        QTest::newRow("at kept") << surname << "AB@CD" << false
                                 << QString("AB@CD").leftJustified(28);
        QTest::newRow("empty") << surname << "" << false << QString(28, ' ');
        QTest::newRow("not in code page")
            << surname << "Ли李на" << false << QString("Ли на").leftJustified(28);
        // Eight copies of "ГБУЗ " make 40 characters, cut to the field's 38.
        QTest::newRow("40 in 38") << int(BF::OrgName) << QString("ГБУЗ ").repeated(8) << false
                                  << QString("ГБУЗ ").repeated(8).left(38);
        QTest::newRow("slashes") << date << "07/12/2026" << true << "07@12@2026";
        QTest::newRow("hyphens") << date << "07-12-2026" << true << "07@12@2026";
        QTest::newRow("dots") << date << " 07.12.2026 " << true << "07@12@2026";
        // A bare number is read as a day number, and zero counts as no date.
        QTest::newRow("day number") << date << "46363" << true << "07@12@2026";
        QTest::newRow("day zero") << date << "0" << true << "  @  @    ";
        QTest::newRow("empty date") << date << "" << true << "  @  @    ";
        // A date that does not exist keeps its digits, with spaces instead of '@'.
        QTest::newRow("no date") << date << "31.02.2026" << true << "31 02 2026";
        // Printed as typed, over the empty date.
        QTest::newRow("absurd number") << date << "1e30" << true << "1e30 @    ";
    }
    void putFieldPreparesTheValue() {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(bool, isDate);
        QFETCH(QString, stored);
        PutField(fields, BF(field), value, isDate, settings.PrintSettings.ForbiddenSet);
        QCOMPARE(fields[BF(field)], stored);
        QCOMPARE(fields[BF(field)].size(), blankFieldDef(BF(field)).width);
    }

    void formatAmount_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cells");
        // The whole part starts at the left and the two decimals take the last two cells, with
        // blanks between: 1234.5 in 10 cells is "1234", four spaces, "50".
        QTest::newRow("1234.5") << 1234.5 << 10 << "1234    50";
        // An amount that does not fit gives an empty string, not a cut number.
        QTest::newRow("too long") << 12345678.0 << 10 << "";
        QTest::newRow("seven digits") << 1000000.0 << 10 << "1000000 00";
        QTest::newRow("eight digits") << 10000000.0 << 10 << "";
        QTest::newRow("six in nine") << 123456.78 << 9 << "123456 78";
        QTest::newRow("zero") << 0.0 << 9 << "0      00";
        QTest::newRow("rounding") << 0.005 << 9 << "0      01";
        QTest::newRow("not a number") << std::nan("") << 9 << "";
        QTest::newRow("infinite") << HUGE_VAL << 10 << "";
    }
    void formatAmount() {
        QFETCH(double, amount);
        QFETCH(int, width);
        QFETCH(QString, cells);
        QCOMPARE(FormatAmount(amount, width), cells);
    }

    void formatSnils() {
        // Only exactly 11 bare digits are grouped 3, 3, 3, 2 with '@' between them; anything else
        // gives an empty string.
        QCOMPARE(FormatSnils(QStringLiteral("12345678901")), QStringLiteral("123@456@789@01"));
        QCOMPARE(FormatSnils(QStringLiteral("123-456-789 01")), QString());
        QCOMPARE(FormatSnils(QStringLiteral("1234567890")), QString());
        QCOMPARE(FormatSnils(QString()), QString());
    }

    void millimetresToDeviceUnits() {
        // Preview: the image is a whole sheet of 210 x 297 mm; halves to the even neighbour.
        previewWidth = 210;
        previewHeight = 297;
        QCOMPARE(mmToDeviceX(0.5), 0);
        QCOMPARE(mmToDeviceX(1.5), 2);
        QCOMPARE(mmToDeviceX(2.5), 2);
        QCOMPARE(mmToDeviceY(3.5), 4);
        QCOMPARE(mmToDeviceY(-2.5), -2);
        // Printer: page pixels over the measured frame.
        QCOMPARE(systemPrinter().pageWidthPx(), 595);
        QCOMPARE(systemPrinter().pageHeightPx(), 842);
        onPrinter();
        QCOMPARE(mmToDeviceX(62), 183);  // 62 * 595 / 202 = 182.62
        QCOMPARE(mmToDeviceY(10), 29);   // 10 * 842 / 289 = 29.13
        setCalibration(3.5, 2.25, 203.5, 291.0);
        // onPrinter must run again to pick up the new frame: 62 * 595 / 203.5 = 181.28 gives 181.
        // The margins are not subtracted here: 3.5 mm alone is 10.23, which gives 10.
        onPrinter();
        QCOMPARE(mmToDeviceX(62), 181);
        QCOMPARE(mmToDeviceX(3.5), 10);
        QCOMPARE(mmToDeviceY(2.25), 7);
        // A printer's page of no size: 0.
        printerGeometry = BlankGeometry::printer(0, 0, settings.PrintSettings);
        QCOMPARE(mmToDeviceX(62), 0);
        QCOMPARE(mmToDeviceY(10), 0);
        // No printer to reach: a page of no size.
        systemPrinter().printer().setOutputFileName(QString());
        QCOMPARE(systemPrinter().pageWidthPx(), 0);
        onPrinter();
        QCOMPARE(mmToDeviceX(62), 0);
    }

    void dateOnThePreviewAtTheDefaultCalibration() {
        // The first '0' is centred at 520 px, less half its 10 px width, which gives 515. The row
        // at 10 mm is 100 px less 10, which gives 90. The narrower '1' and '2' subtract only 4.
        draw(QStringLiteral("07@12@2026"), 10, 52);
        // Centres 52, 56, then half a cell back: 62, 66, then a whole cell back: 72, 76, 80,
        // 84 mm (10 px per mm).
        const QList<Expected> expected = {{"0", 515, 90}, {"7", 555, 90}, {"1", 616, 90},
                                          {"2", 656, 90}, {"2", 716, 90}, {"0", 755, 90},
                                          {"2", 796, 90}, {"6", 835, 90}};
        compareTexts(canvas, expected);
        QVERIFY(canvas.callsOf(Call::Line).isEmpty());
    }

    void dateOnThePrinterAtACalibration() {
        setCalibration(3.5, 2.25, 203.5, 291.0);
        onPrinter();
        // For the first character, 52 * 595 / 203.5 = 152.04 gives 152, less the 10 px margin,
        // less 5, which gives 137. The top is 28.93, which gives 29, less 7 and less 10, which
        // gives 12.
        draw(QStringLiteral("07@12@2026"), 10, 52);
        // Hand-computed: x = round(mm * 595 / 203.5) - 10, y = round(10 * 842 / 291) - 7 - 10.
        const QList<Expected> expected = {
            {"0", 142 - 5, 12}, {"7", 154 - 5, 12}, {"1", 171 - 4, 12}, {"2", 183 - 4, 12},
            {"2", 201 - 4, 12}, {"0", 212 - 5, 12}, {"2", 224 - 4, 12}, {"6", 236 - 5, 12}};
        compareTexts(canvas, expected);
    }

    void everyCharacterWhereTheFormulasPutIt_data() {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<int>("dpi");
        // The resolution changes the page's pixel size and so every scale factor; preview rows do
        // not use it.
        QTest::newRow("printer default 72") << false << false << 72;
        QTest::newRow("printer calibrated 72") << false << true << 72;
        QTest::newRow("printer default 1200") << false << false << 1200;
        QTest::newRow("printer calibrated 600") << false << true << 600;
        QTest::newRow("preview default") << true << false << 0;
        QTest::newRow("preview calibrated") << true << true << 0;
    }
    void everyCharacterWhereTheFormulasPutIt() {
        QFETCH(bool, preview);
        QFETCH(bool, calibrated);
        QFETCH(int, dpi);
        if (calibrated) setCalibration(3.5, 2.25, 203.5, 291.0);
        if (!preview) {
            usePdfPrinter(dpi);
            // onPrinter comes after usePdfPrinter so that its snapshot has the page at the
            // requested resolution.
            onPrinter();
        }
        // onPrinter clears onPreview, so the row's choice is set afterwards.
        onPreview = preview;
        // Spaces, a single '@', a double '@' and fractional millimetres exercise the half-cell
        // shifts and the rounding.
        const QString text = QStringLiteral("ИВАНОВ 1@2 @@ 21.3");
        const double y = 133.6, x = 95.5;
        draw(text, y, x);
        QList<Expected> expected;
        if (preview) {
            // The preview ignores the calibration: the margins and the frame do not move it.
            setCalibration(0, 0, 210, 297);
            expected = expectedOnPrinter(text, y, x, canvas, previewWidth, previewHeight);
        } else {
            expected = expectedOnPrinter(text, y, x, canvas, systemPrinter().pageWidthPx(),
                                         systemPrinter().pageHeightPx());
        }
        compareTexts(canvas, expected);
    }

    void gridLinesThroughEveryCharacterCentre_data() {
        QTest::addColumn<bool>("preview");
        QTest::newRow("printer") << false;
        QTest::newRow("preview") << true;
    }
    void gridLinesThroughEveryCharacterCentre() {
        QFETCH(bool, preview);
        setCalibration(3.5, 2.25, 203.5, 291.0);
        settings.PrintSettings.PrintGrid = true;
        onPrinter();
        onPreview = preview;
        const int pageW = preview ? previewWidth : 595;
        const int pageH = preview ? previewHeight : 842;
        // The '1' sits at 20 mm and the space at 24 mm. The '@' draws nothing, and the '2' sits at
        // 20 + 3 * 4 - 2 = 30 mm.
        draw(QStringLiteral("1 @2"), 50, 20);
        // Per character: a horizontal line over the page width, a vertical one over the page
        // height, then the character; "@" gets none.
        QCOMPARE(canvas.calls.size(), 9);
        const QList<Call> texts = canvas.callsOf(Call::Text);
        QCOMPARE(texts.size(), 3);
        // A space is drawn as a text call of its own, so it gets grid lines too.
        QCOMPARE(texts.at(1).text, QStringLiteral(" "));
        for (int i = 0; i < 3; ++i) {
            const Call& h = canvas.calls.at(i * 3);
            const Call& v = canvas.calls.at(i * 3 + 1);
            const Call& t = canvas.calls.at(i * 3 + 2);
            QCOMPARE(h.kind, Call::Line);
            QCOMPARE(v.kind, Call::Line);
            QCOMPARE(t.kind, Call::Text);
            const int w = canvas.textWidth(t.text);
            QCOMPARE(h.x1, 0);
            QCOMPARE(h.x2, pageW);
            // The horizontal line passes through the vertical centre, at the top plus half the 20
            // px height.
            QCOMPARE(h.y1, t.y1 + 10);
            QCOMPARE(h.y2, t.y1 + 10);
            QCOMPARE(v.y1, 0);
            QCOMPARE(v.y2, pageH);
            // The vertical line is at the left edge plus half the glyph width, rounded as in the
            // centring.
            QCOMPARE(v.x1, t.x1 + halfEven(w / 2.0));
            QCOMPARE(v.x2, v.x1);
        }
        // The vertical lines stand on the cell centres: 20, 24 and 32 - 2 mm.
        if (preview) {
            QCOMPARE(canvas.calls.at(1).x1, 200);
            QCOMPARE(canvas.calls.at(4).x1, 240);
            QCOMPARE(canvas.calls.at(7).x1, 300);
        }
    }

    void badCalibrationNeverCrashes_data() {
        QTest::addColumn<double>("frame");
        QTest::addColumn<double>("cell");
        QTest::newRow("zero frame") << 0.0 << 4.0;
        QTest::newRow("negative frame") << -202.0 << 4.0;
        // A tiny positive frame passes the zero check at the end, so only the coordinate bound
        // applies to it.
        QTest::newRow("tiny frame") << 1e-300 << 4.0;
        QTest::newRow("huge cell") << 202.0 << 1e300;
        QTest::newRow("nan frame") << std::nan("") << 4.0;
    }
    void badCalibrationNeverCrashes() {
        QFETCH(double, frame);
        QFETCH(double, cell);
        settings.PrintSettings.TestBoxWidth = frame;
        settings.PrintSettings.TestBoxHeight = frame;
        settings.PrintSettings.mmCellWidth = cell;
        settings.PrintSettings.PrintGrid = true;
        onPrinter();
        draw(QStringLiteral("АБВ@Г"), 100, 50);
        QCOMPARE(canvas.callsOf(Call::Text).size(), 4);
        for (const Call& c : canvas.calls) {
            // Every recorded coordinate, lines included, must stay within a billion pixels,
            // however wild the scale.
            QVERIFY(std::abs(c.x1) <= 1000000000);
            QVERIFY(std::abs(c.y1) <= 1000000000);
        }
        // !(frame > 0) is also true for NaN, so zero, negative and NaN frames must all give 0.
        if (!(frame > 0)) QCOMPARE(mmToDeviceX(50), 0);
    }
};

QUENDRAL_TEST_MAIN(TestBlankCells)
#include "tst_blankcells.moc"
