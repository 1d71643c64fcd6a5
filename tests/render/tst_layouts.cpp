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

class TestLayouts : public QObject {
    Q_OBJECT

    RecordingCanvas canvas;

    // The blank on a preview image of 2100 x 2970 pixels, the parts as the settings say.
    static BlankJob previewJob() {
        return BlankJob::of(BlankGeometry::preview(2100, 2970, PrintSettings), PrintSettings, true);
    }

    void render(const BlankJob& job = previewJob()) {
        canvas.clear();
        RenderBlank(BlankFields, canvas, job);
    }

private slots:
    void init() {
        clearSettingsStore();
        LoadSettings();
        FillMedicalPart(medical());
        FillEmployerPart(employer());
    }

    void fullCertificateDrawsEveryRowInOrder() {
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows() + lastLineRows()));
        // No grid unless asked for.
        QVERIFY(canvas.callsOf(RecordingCanvas::Call::Line).isEmpty());
    }

    void rendererDrawsTheBlankItIsGiven() {
        // A filled blank kept as a value is drawn as it was filled, whatever the blank of the
        // main window holds meanwhile; the same renderer draws the printer's page with the
        // calibration's margins taken off every position.
        const TBlankFields filled = BlankFields;
        BlankFields[BF::Surname] = QStringLiteral("ДРУГОЙ");
        ClearEmployerPart();
        BlankRenderer renderer(filled, previewJob());
        canvas.clear();
        renderer.printPage(canvas);
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows() + lastLineRows()));
        const QList<RecordingCanvas::Call> onPreview = canvas.callsOf(RecordingCanvas::Call::Text);

        PrintSettings.PrintArea_LeftMargin = 3;
        PrintSettings.PrintArea_TopMargin = 2;
        PrintSettings.TestBoxWidth = 210;
        PrintSettings.TestBoxHeight = 297;
        canvas.clear();
        RenderBlank(
            filled, canvas,
            BlankJob::of(BlankGeometry::printer(2100, 2970, PrintSettings), PrintSettings, true));
        const QList<RecordingCanvas::Call> onPrinter = canvas.callsOf(RecordingCanvas::Call::Text);
        QCOMPARE(onPrinter.size(), onPreview.size());
        for (int i = 0; i < onPrinter.size(); ++i) {
            QCOMPARE(onPrinter.at(i).text, onPreview.at(i).text);
            QCOMPARE(onPrinter.at(i).x1, onPreview.at(i).x1 - 30);
            QCOMPARE(onPrinter.at(i).y1, onPreview.at(i).y1 - 20);
        }
    }

    void clearedPartsDrawSpacesOnly() {
        ClearMedicalPart();
        render();
        QVERIFY(drewRows(
            canvas, medicalRows(false) + employerRows() + couponRows(false) + lastLineRows(false)));
        FillMedicalPart(medical());
        ClearEmployerPart();
        render();
        QVERIFY(
            drewRows(canvas, medicalRows() + employerRows(false) + couponRows() + lastLineRows()));
    }

    void gridLinesEvenForEmptyParts() {
        ClearMedicalPart();
        ClearEmployerPart();
        PrintSettings.PrintGrid = true;
        render();
        const int characters = canvas.callsOf(RecordingCanvas::Call::Text).size();
        int drawnCells = 0;
        for (const QList<Row>& rows :
             {medicalRows(false), employerRows(false), couponRows(false), lastLineRows(false)})
            for (const Row& row : rows) drawnCells += row.text.size() - row.text.count('@');
        QCOMPARE(characters, drawnCells);
        QCOMPARE(canvas.callsOf(RecordingCanvas::Call::Line).size(), 2 * characters);
        QCOMPARE(canvas.drawnText().trimmed(), QString());
    }

    void optionsSkipTheirRows() {
        PrintSettings.NoCutOffCouponPrint = true;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + lastLineRows()));
        PrintSettings.NoLastLinePrint = true;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows()));
        PrintSettings.NoCutOffCouponPrint = false;
        render();
        QVERIFY(drewRows(canvas, medicalRows() + employerRows() + couponRows()));
    }

    void noMarksBlanksEveryMedicalMark() {
        PrintSettings.NoMarksPrint = true;
        MedicalValues v = medical();
        v.listType = 1;
        v.sex = 1;
        v.workplaceKind = 1;
        FillMedicalPart(v);
        for (BF id : {BF::PrimaryMark, BF::DuplicateMark, BF::MaleMark, BF::FemaleMark,
                      BF::MainJobMark, BF::PartTimeMark, BF::JobCentreMark, BF::PregnancyYesMark,
                      BF::PregnancyNoMark, BF::DisabilityGroup})
            QCOMPARE(BlankFields[id], QStringLiteral(" "));
        // The employer's own marks stay.
        QCOMPARE(BlankFields[BF::EmployerMainJobMark], QStringLiteral("v"));
        // The kind of workplace is still known to the check.
        QCOMPARE(BlankFields.WorkplaceKind, 1);
    }

    void marksByItemPosition() {
        MedicalValues v = medical();
        const struct {
            int item;
            const char* primary;
            const char* duplicate;
            const char* continuation;
        } lists[] = {{0, " ", " ", "            "},
                     {1, "v", " ", "            "},
                     {2, " ", "v", "            "},
                     {3, " ", " ", "910000000001"}};
        for (const auto& l : lists) {
            v.listType = l.item;
            FillMedicalPart(v);
            QCOMPARE(BlankFields[BF::PrimaryMark], QLatin1String(l.primary));
            QCOMPARE(BlankFields[BF::DuplicateMark], QLatin1String(l.duplicate));
            QCOMPARE(BlankFields[BF::ContinuationNumber], QLatin1String(l.continuation));
        }
        v.sex = 0;
        v.workplaceKind = 0;
        v.pregnancy = 2;
        FillMedicalPart(v);
        QCOMPARE(BlankFields[BF::MaleMark] + BlankFields[BF::FemaleMark], QStringLiteral("  "));
        QCOMPARE(BlankFields[BF::MainJobMark] + BlankFields[BF::PartTimeMark],
                 QStringLiteral("  "));
        QCOMPARE(BlankFields[BF::PregnancyYesMark] + BlankFields[BF::PregnancyNoMark],
                 QStringLiteral(" v"));
        // The main certificate number is printed whatever the kind of workplace.
        QCOMPARE(BlankFields[BF::MainCertificateNumber], QStringLiteral("123456789012"));
        const char* groups[] = {" ", "v", " ", "1", "2", "3"};
        for (int item = 0; item < 6; ++item) {
            v.disabilityGroup = item;
            FillMedicalPart(v);
            QCOMPARE(BlankFields[BF::DisabilityGroup], QLatin1String(groups[item]));
        }
    }

    void noRequisitesLeavesTheIssueDateOnTheCoupon() {
        // Rows 4 to 6 are skipped while the box is ticked; the coupon still has the date.
        BlankJob job = previewJob();
        job.requisites = false;
        render(job);
        QList<Row> rows = medicalRows();
        rows.removeIf([](const Row& r) { return r.name == "4" || r.name == "5" || r.name == "6"; });
        QVERIFY(drewRows(canvas, rows + employerRows() + couponRows() + lastLineRows()));
    }

    void employerNumbersAmountsAndSnils() {
        EmployerValues v = employer();
        v.snils = QStringLiteral("1234567890");
        v.insuredYears = 0;
        v.insuredMonths = 12.5;
        v.meanEarnings = 10000000;
        v.totalPayment = 1234567;
        v.employerType = 0;
        FillEmployerPart(v);
        QCOMPARE(BlankFields[BF::Snils], QString(14, ' '));
        QCOMPARE(BlankFields[BF::InsuredYears], QStringLiteral("  "));
        QCOMPARE(BlankFields[BF::InsuredMonths], QStringLiteral("12"));
        QCOMPARE(BlankFields[BF::MeanEarnings], QString(10, ' '));
        QCOMPARE(BlankFields[BF::MeanDailyEarnings], QStringLiteral("1234   56"));
        QCOMPARE(BlankFields[BF::TotalPayment], QString(9, ' '));
        QCOMPARE(BlankFields[BF::EmployerMainJobMark] + BlankFields[BF::EmployerPartTimeMark],
                 QStringLiteral("  "));
        v.employerType = 2;
        FillEmployerPart(v);
        QCOMPARE(BlankFields[BF::EmployerMainJobMark] + BlankFields[BF::EmployerPartTimeMark],
                 QStringLiteral(" v"));
    }

    void jobTitleHasSingleSpacesBetweenTheNames() {
        QCOMPARE(printJobTitle(), QStringLiteral("Печать ЛН - ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА"));
        ClearMedicalPart();
        QCOMPARE(printJobTitle(), QStringLiteral("Печать ЛН -"));
    }
};

QUENDRAL_TEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
