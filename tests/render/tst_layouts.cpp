/*
 * Tests the whole-blank renderer and the filling of blank fields from a certificate. RenderBlank
 * and BlankRenderer draw a TBlankFields onto the recording canvas through a BlankJob made from a
 * geometry and the settings. drewRows then checks every drawn character, in order, against the
 * expected medical, employer, coupon and last-line rows. Other tests call FillMedicalPart,
 * FillEmployerPart and FillBlank on a Certificate and compare single fields. init empties the
 * settings store, reloads the settings and resets the sample blank before each test.
 */
#include <QTest>

#include "BlankRenderer.h"
#include "FullCertificate.h"
#include "Functions.h"
#include "Layouts.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "RecordingCanvas.h"
#include "RowCheck.h"
#include "TestMain.h"

using namespace full;

// The settings in memory that the tests load, change and hand to what they test.
ProgramSettings settings;

class TestLayouts : public QObject {
    Q_OBJECT

    RecordingCanvas canvas;
    // Set to the sample blank() before every test; the tests clear or refill its parts.
    TBlankFields fields;

    // The blank on a preview image of 2100 x 2970 pixels, the parts as the settings say.
    static BlankJob previewJob() {
        // 10 px per mm, the spacing drewRows expects.
        return BlankJob::of(BlankGeometry::preview(2100, 2970, settings.PrintSettings),
                            settings.PrintSettings, true);
    }

    // The default argument is evaluated at each call, so every render picks up the current
    // settings. The canvas is cleared so that drewRows sees only this drawing.
    void render(const BlankJob& job = previewJob()) {
        canvas.clear();
        RenderBlank(fields, canvas, job);
    }

private slots:
    void init() {
        clearSettingsStore();
        LoadSettings(settings);
        fields = blank();
    }

    void fullCertificateDrawsEveryRowInOrder() {
        render();
        // All four parts in this order, with nothing before, between or after them.
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows() + lastLineRows()));
        // No grid unless asked for.
        QVERIFY(canvas.callsOf(RecordingCanvas::Call::Line).isEmpty());
    }

    void rendererDrawsTheBlankItIsGiven() {
        // A filled blank kept as a value is drawn as it was filled, whatever the blank of the
        // main window holds meanwhile; the same renderer draws the printer's page with the
        // calibration's margins taken off every position.
        const TBlankFields filled = fields;
        // These changes come after the copy, so they must not show in what the renderer draws.
        fields[BF::Surname] = QStringLiteral("ДРУГОЙ");
        ClearEmployerPart(fields);
        BlankRenderer renderer(filled, previewJob());
        canvas.clear();
        renderer.printPage(canvas);
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows() + lastLineRows()));
        const QList<RecordingCanvas::Call> onPreview = canvas.callsOf(RecordingCanvas::Call::Text);

        // A 210 x 297 mm frame over 2100 x 2970 px is the preview's 10 px per mm, so only the
        // margins differ: 3 and 2 mm become 30 and 20 px off every position.
        settings.PrintSettings.PrintArea_LeftMargin = 3;
        settings.PrintSettings.PrintArea_TopMargin = 2;
        settings.PrintSettings.TestBoxWidth = 210;
        settings.PrintSettings.TestBoxHeight = 297;
        canvas.clear();
        RenderBlank(filled, canvas,
                    BlankJob::of(BlankGeometry::printer(2100, 2970, settings.PrintSettings),
                                 settings.PrintSettings, true));
        const QList<RecordingCanvas::Call> onPrinter = canvas.callsOf(RecordingCanvas::Call::Text);
        QCOMPARE(onPrinter.size(), onPreview.size());
        for (int i = 0; i < onPrinter.size(); ++i) {
            QCOMPARE(onPrinter.at(i).text, onPreview.at(i).text);
            QCOMPARE(onPrinter.at(i).x1, onPreview.at(i).x1 - 30);
            QCOMPARE(onPrinter.at(i).y1, onPreview.at(i).y1 - 20);
        }
    }

    void clearedPartsDrawSpacesOnly() {
        // The medical, coupon and last-line rows are then expected to be blank, while the employer
        // rows stay filled.
        ClearMedicalPart(fields);
        render();
        QVERIFY(drewRows(
            canvas, medicalRows(false) + employerRows() + couponRows(false) + lastLineRows(false)));
        // Refilling from the sample certificate restores them, and clearing the employer part then
        // blanks only the employer rows.
        FillMedicalPart(fields, certificate(), settings.PrintSettings);
        ClearEmployerPart(fields);
        render();
        QVERIFY(
            drewRows(canvas, medicalRows() + employerRows(false) + couponRows() + lastLineRows()));
    }

    void gridLinesEvenForEmptyParts() {
        ClearMedicalPart(fields);
        ClearEmployerPart(fields);
        settings.PrintSettings.PrintGrid = true;
        render();
        const int characters = canvas.callsOf(RecordingCanvas::Call::Text).size();
        // Every cell except '@' is drawn, even a blank one.
        int drawnCells = 0;
        for (const QList<Row>& rows :
             {medicalRows(false), employerRows(false), couponRows(false), lastLineRows(false)})
            for (const Row& row : rows) drawnCells += row.text.size() - row.text.count('@');
        QCOMPARE(characters, drawnCells);
        // Two grid lines for each drawn character.
        QCOMPARE(canvas.callsOf(RecordingCanvas::Call::Line).size(), 2 * characters);
        QCOMPARE(canvas.drawnText().trimmed(), QString());
    }

    void optionsSkipTheirRows() {
        // Each option drops only its own rows: the coupon alone, then both, then the last line
        // alone.
        settings.PrintSettings.NoCutOffCouponPrint = true;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + lastLineRows()));
        settings.PrintSettings.NoLastLinePrint = true;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows()));
        settings.PrintSettings.NoCutOffCouponPrint = false;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows()));
    }

    void noMarksBlanksEveryMedicalMark() {
        // Every medical mark is expected blank even though the chosen items would set one.
        settings.PrintSettings.NoMarksPrint = true;
        Certificate c = certificate();
        c.setItem("cbxListType", 1);
        c.setItem("cbxSex", 1);
        c.setItem("cbxPatientWorkplace", 1);
        FillMedicalPart(fields, c, settings.PrintSettings);
        for (BF id : {BF::PrimaryMark, BF::DuplicateMark, BF::MaleMark, BF::FemaleMark,
                      BF::MainJobMark, BF::PartTimeMark, BF::JobCentreMark, BF::PregnancyYesMark,
                      BF::PregnancyNoMark, BF::DisabilityGroup})
            QCOMPARE(fields[id], QStringLiteral(" "));
        // The employer's own marks stay.
        QCOMPARE(fields[BF::EmployerMainJobMark], QStringLiteral("v"));
        // The kind of workplace is still known to the check.
        QCOMPARE(fields.WorkplaceKind, 1);
    }

    void marksByItemPosition() {
        Certificate c = certificate();
        const struct {
            int item;
            const char* primary;
            const char* duplicate;
            const char* continuation;
        } lists[] = {{0, " ", " ", "            "},
                     {1, "v", " ", "            "},
                     {2, " ", "v", "            "},
                     {3, " ", " ", "910000000001"}};
        // The same fields are refilled each time, so the next fill must clear an earlier item's
        // mark.
        for (const auto& l : lists) {
            c.setItem("cbxListType", l.item);
            FillMedicalPart(fields, c, settings.PrintSettings);
            QCOMPARE(fields[BF::PrimaryMark], QLatin1String(l.primary));
            QCOMPARE(fields[BF::DuplicateMark], QLatin1String(l.duplicate));
            QCOMPARE(fields[BF::ContinuationNumber], QLatin1String(l.continuation));
        }
        c.setItem("cbxSex", 0);
        c.setItem("cbxPatientWorkplace", 0);
        c.setItem("cbxPregnancyAccount", 2);
        FillMedicalPart(fields, c, settings.PrintSettings);
        QCOMPARE(fields[BF::MaleMark] + fields[BF::FemaleMark], QStringLiteral("  "));
        QCOMPARE(fields[BF::MainJobMark] + fields[BF::PartTimeMark], QStringLiteral("  "));
        QCOMPARE(fields[BF::PregnancyYesMark] + fields[BF::PregnancyNoMark], QStringLiteral(" v"));
        // The main certificate number is printed whatever the kind of workplace.
        QCOMPARE(fields[BF::MainCertificateNumber], QStringLiteral("123456789012"));
        // Items 0 to 5 give a blank, a 'v', a blank, then the digits 1 to 3.
        const char* groups[] = {" ", "v", " ", "1", "2", "3"};
        for (int item = 0; item < 6; ++item) {
            c.setItem("cbxIsInvalid", item);
            FillMedicalPart(fields, c, settings.PrintSettings);
            QCOMPARE(fields[BF::DisabilityGroup], QLatin1String(groups[item]));
        }
    }

    void noRequisitesLeavesTheIssueDateOnTheCoupon() {
        // Rows 4 to 6 are skipped while the box is ticked; the coupon still has the date.
        BlankJob job = previewJob();
        job.requisites = false;
        render(job);
        QList<Row> rows = medicalRows();
        // Only the medical rows named 4, 5 and 6 go; the coupon rows stay.
        rows.removeIf([](const Row& r) { return r.name == "4" || r.name == "5" || r.name == "6"; });
        QVERIFY(drewRows(canvas, rows + employerRows() + couponRows() + lastLineRows()));
    }

    void employerNumbersAmountsAndSnils() {
        Certificate c = certificate();
        // Each value misses its format: 10 SNILS digits, zero years, a fractional month count,
        // eight integer digits for 10 cells and seven for 9.
        c.setText("edSNILS", "1234567890");
        c.setNumber("edInsuredPeriodYears", 0);
        c.setNumber("edInsuredPeriodMonths", 12.5);
        c.setNumber("edMeanEarnings", 10000000);
        c.setNumber("edTotalPayment", 1234567);
        c.setItem("cbxEmployerType", 0);
        FillEmployerPart(fields, c, settings.PrintSettings);
        QCOMPARE(fields[BF::Snils], QString(14, ' '));
        QCOMPARE(fields[BF::InsuredYears], QStringLiteral("  "));
        QCOMPARE(fields[BF::InsuredMonths], QStringLiteral("12"));
        QCOMPARE(fields[BF::MeanEarnings], QString(10, ' '));
        // Not set here, so it keeps the sample certificate's value.
        QCOMPARE(fields[BF::MeanDailyEarnings], QStringLiteral("1234   56"));
        QCOMPARE(fields[BF::TotalPayment], QString(9, ' '));
        QCOMPARE(fields[BF::EmployerMainJobMark] + fields[BF::EmployerPartTimeMark],
                 QStringLiteral("  "));
        c.setItem("cbxEmployerType", 2);
        FillEmployerPart(fields, c, settings.PrintSettings);
        QCOMPARE(fields[BF::EmployerMainJobMark] + fields[BF::EmployerPartTimeMark],
                 QStringLiteral(" v"));
    }

    // Each field of the catalogue, and each requisite, fills the cells whose declaration names it
    // and no other cell: set alone on a certificate, it changes exactly those cells.
    void everyCatalogueFieldFillsItsCells_data() {
        QTest::addColumn<QString>("field");
        for (const FieldDef& def : FieldCatalogue::fields())
            QTest::newRow(qPrintable(def.name)) << def.name;
        for (const OrganisationField& o : FieldCatalogue::organisationFields())
            QTest::newRow(qPrintable(o.placeholder)) << o.placeholder;
    }
    void everyCatalogueFieldFillsItsCells() {
        QFETCH(QString, field);
        // Fields the blank has no cell for.
        const QStringList notOnTheBlank = {"cbxHistoryYear", "edListNumber", "cbxSickDays_1",
                                           "cbxSickDays_2", "cbxSickDays_3"};
        Certificate empty;
        // Both certificates are continuations, so the continuation number is filled in both and
        // does not count as changed.
        empty.setItem("cbxListType", 3);  // a continuation: its number is printed
        Certificate c = empty;
        const FieldDef* def = FieldCatalogue::find(field);
        // Placeholders are not in the catalogue, so a null find means an organisation field; each
        // kind gets a value it accepts.
        if (!def)
            c.setOrganisation(field, "12345678901");
        else if (def->kind == FieldKind::Date)
            c.setText(field, "07.12.2026");
        else if (def->kind == FieldKind::Number)
            c.setNumber(field, 5);
        else if (def->kind == FieldKind::CodeList)
            c.setItem(field, 1);
        else
            c.setText(field, "12345678901");
        // If the value did not take, both blanks would be equal and the comparison would prove
        // nothing.
        QVERIFY(c != empty);

        const TBlankFields before = FillBlank(empty, 2, settings.PrintSettings);
        const TBlankFields after = FillBlank(c, 2, settings.PrintSettings);
        QList<int> changed, named;
        for (int i = 0; i < int(BF::Count); ++i) {
            // A cell is named when its source is this field; for item marks, only the cell of item
            // 1, the item that was set.
            const CellSource& carries = blankFieldDef(BF(i)).carries;
            if (after[BF(i)] != before[BF(i)]) changed << i;
            // A list's item 1 sets the marks of item 1 only.
            if (QString::fromUtf8(carries.name) == field &&
                (carries.rule != CellRule::ItemMark || carries.item == 1))
                named << i;
        }
        QCOMPARE(changed, named);
        // Every field outside the list must have at least one cell, and the listed ones none.
        QCOMPARE(named.isEmpty(), notOnTheBlank.contains(field));
    }

    void jobTitleHasSingleSpacesBetweenTheNames() {
        // With the medical part cleared, the title ends at the dash with no trailing space.
        QCOMPARE(printJobTitle(fields),
                 QStringLiteral("Печать ЛН - ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА"));
        ClearMedicalPart(fields);
        QCOMPARE(printJobTitle(fields), QStringLiteral("Печать ЛН -"));
    }
};

QUENDRAL_TEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
