/*
 * Prints the certificate typed into the main window and checks the result in several ways. A
 * recording canvas shows the rows drawn for each fill type, and characters read back from real PDF
 * files are checked at their millimetre positions. ScriptedPrompter records the questions and
 * errors shown, and the tests check the warning marks left on the controls. Each test starts from
 * the stored settings calibrated to a PDF file's whole sheet, fill type 2, no printer tap and the
 * full certificate typed by fillWindow. A tap installed with setPrinterCanvasTap sees each drawing
 * call of a print and is removed after the clicks. When TestSpooler is in use, three queues of a
 * print server take part; tests that need them are skipped otherwise.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "AppInfo.h"
#include "Config.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "FieldWidgets.h"
#include "FullCertificate.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PdfReadBack.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "RecordingCanvas.h"
#include "RowCheck.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "SystemPrinter.h"
#include "TestMain.h"
#include "TestSpooler.h"

using namespace full;

namespace {

TfrmMain* mainWindow() {
    return appWindows().main;
}

// Picks an item as the user does, so that the list's change rule runs.
void pick(const QString& name, int index) {
    auto* box = mainWindow()->fieldAs<QComboBox>(name);
    // Fails with the field's name when the main window has no combo of that name.
    QVERIFY2(box, qPrintable(name));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void pickText(const QString& name, const QString& text) {
    // The text must be in the list and not at index 0; a missing item gives -1 and fails too.
    const int index = mainWindow()->fieldItems(name).indexOf(text);
    QVERIFY2(index > 0, qPrintable(name + ": " + text));
    pick(name, index);
}

void set(const char* name, const QString& text) {
    mainWindow()->setFieldText(QLatin1String(name), text);
}

// The settings window's requisites, as the settings window shows them.
void setRequisite(const QString& editName, const QString& text) {
    // The organisation's requisites live in edits of the settings window. A missing edit is
    // created under that name, so later lookups by name find it.
    QWidget* config = reinterpret_cast<QWidget*>(appWindows().config);
    auto* edit = config->findChild<QLineEdit*>(editName);
    if (!edit) {
        edit = new QLineEdit(config);
        edit->setObjectName(editName);
    }
    edit->setText(text);
}

// Types the whole certificate into the main window: the requisites into the settings window,
// each field as a person fills it (a list's item picked, so that its change rule runs).
void fillWindow() {
    TfrmMain* w = mainWindow();
    // Starts from empty fields, so nothing from an earlier test mixes into the typed certificate.
    w->ResetFields();
    const QList<OrganisationField>& org = FieldCatalogue::organisationFields();
    // Each requisite is matched to the organisation field whose placeholder names it, and is typed
    // into that field's edit. A requisite with no match is skipped.
    for (const Value& v : requisites())
        for (const OrganisationField& o : org)
            if (o.placeholder == v.field) setRequisite(o.editName, v.text);
    for (const Value& v : medicalValues() + employerValues()) {
        const FieldDef* def = FieldCatalogue::find(v.field);
        QVERIFY2(def, qPrintable(v.field));
        // Code lists are always picked. Editable lists are picked when the text is one of their
        // items and typed otherwise. Numbers are set as numbers from the text, and every other
        // kind is typed.
        if (def->kind == FieldKind::CodeList ||
            (def->kind == FieldKind::EditableList && def->items.contains(v.text)))
            pickText(v.field, v.text);
        else if (def->kind == FieldKind::Number)
            w->setFieldNumber(v.field, v.text.toDouble());
        else
            w->setFieldText(v.field, v.text);
    }
}

// The printer dialog's answer: print into this PDF file, A4 with 5 mm margins all round (which
// a PDF file does not have: its printable area is the whole sheet).
std::function<bool(QPrinter&)> pdfAnswer(const QString& path) {
    // Returning true stands for accepting the printer dialog with these settings.
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        return true;
    };
}

QString pdfPath(const QString& name) {
    return testTempDir() + QLatin1Char('/') + name;
}

// Fails when a drawing call reaches the printer after a number of characters.
class FailingTap : public RecordingCanvas {
public:
    // The counter drops before the test, so the first 50 textOut calls draw. The 51st throws the
    // error that printingFailsCleanly expects to see as a message.
    int charactersLeft = 50;
    void textOut(int left, int top, const QString& text) override {
        if (--charactersLeft < 0) throw UserError(QStringLiteral("Ошибка принтера: нет бумаги"));
        RecordingCanvas::textOut(left, top, text);
    }
};

// The printer dialog's answer: the queue and a paper chosen in it.
std::function<bool(QPrinter&)> queueAnswer(const QString& queue, QPageSize::PageSizeId paper) {
    // Clears the PDF file name and asks for native output, so the job goes to the named queue with
    // the paper chosen.
    return [queue, paper](QPrinter& p) {
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(queue);
        p.setPageSize(QPageSize(paper));
        return true;
    };
}

// The printable area of A4 portrait inside margins given in points (left, top, right, bottom),
// millimetres from the sheet's corner.
QRectF printableMm(const QMarginsF& m) {
    // One point is 25.4 / 72 mm, about 0.353 mm, and A4 is 595 x 842 points. Margins of (18, 36,
    // 18, 36) give left 6.35 mm, top 12.7 mm and a size of 559 x 0.353 = 197.2 by 770 x 0.353 =
    // 271.6 mm, the figures in genLetter's message.
    const double mm = 25.4 / 72;
    return QRectF(m.left() * mm, m.top() * mm, (595 - m.left() - m.right()) * mm,
                  (842 - m.top() - m.bottom()) * mm);
}

QStringList markedControls() {
    QStringList marked;
    for (QWidget* w : mainWindow()->findChildren<QWidget*>())
        if (hasWarningMark(w)) marked.append(w->objectName());
    // Sorted, so comparisons with literal lists do not depend on the order of the widgets.
    marked.sort();
    return marked;
}

}  // namespace

// Shares one recording canvas for preview rendering and, when the print server is used, three
// queue names across its tests.
class TestPrinting : public QObject {
    Q_OBJECT

    RecordingCanvas preview;
    // The main window's blank as the preview draws it, on an image of 2100 x 2970 pixels.
    void renderPreview(const TBlankFields& blank) {
        // 2100 x 2970 pixels is 10 px per mm of A4. The calls pile up in preview until a test
        // clears it.
        RenderBlank(blank, preview,
                    filledBlankJob(
                        blank, BlankGeometry::preview(2100, 2970, settingsInEffect().PrintSettings),
                        settingsInEffect().PrintSettings));
    }
    // Adds, rejects, accepts and picks the default among the queues of the print server.
    TestSpooler spooler;
    // The names stay empty without a print server; the tests that need queues skip on an empty
    // fullA4.
    QString fullA4, uneven, genLetter;  // queues of the private print server, when there is one

    // Stores the area as the user's measured frame: its margins and the test box size. The blank
    // is then placed into exactly that area.
    void calibrateFor(const QRectF& area) {
        settingsInEffect().PrintSettings.PrintArea_LeftMargin = area.left();
        settingsInEffect().PrintSettings.PrintArea_TopMargin = area.top();
        settingsInEffect().PrintSettings.TestBoxWidth = area.width();
        settingsInEffect().PrintSettings.TestBoxHeight = area.height();
    }

    // The measurements a user takes of the test frame of a PDF file: its printable area is
    // the whole sheet, whatever margins the dialog set.
    void calibrate() {
        // Measures the printable area of a probe PDF, which is the whole sheet, and stores it as
        // the calibration.
        const QRectF area = pdfFileTarget(pdfPath("probe.pdf")).printableRectMm();
        settingsInEffect().PrintSettings.PrintArea_LeftMargin = area.left();
        settingsInEffect().PrintSettings.PrintArea_TopMargin = area.top();
        settingsInEffect().PrintSettings.TestBoxWidth = area.width();
        settingsInEffect().PrintSettings.TestBoxHeight = area.height();
    }

private slots:
    void initTestCase() {
        if (TestSpooler::use()) {
            QVERIFY2(TestSpooler::answers(), "the print server of the test run does not answer");
            // Each queue is created with a different kind of driver and paper: "borderless" on A4,
            // "uneven" on A4 and "generic-pdf" on Letter.
            fullA4 = spooler.addQueue("fullA4", "borderless", "A4");
            uneven = spooler.addQueue("uneven", "uneven", "A4");
            genLetter = spooler.addQueue("genLetter", "generic-pdf", "Letter");
        }
        QVERIFY(showProgramAtFirstStart());
    }
    void cleanupTestCase() { destroyApplicationWindows(); }

    // LoadSettings reads the stored settings first, and calibrate then overwrites the frame
    // measurements. Unlike tst_preview, init does not clear the store, so a test that stores
    // settings must clear them itself.
    void init() {
        systemPrinter().reset();
        LoadSettings(settingsInEffect());
        calibrate();
        useFillType(2);
        // Removes a tap left by an earlier test, so this test's prints draw only through the
        // printer.
        setPrinterCanvasTap(nullptr);
        preview.clear();
        fillWindow();
    }

    void windowFillsTheBlankForEachFillType() {
        struct {
            int fillType;
            bool medical;
            bool employer;
        } cases[] = {{2, true, true}, {0, true, false}, {1, false, true}};
        for (const auto& c : cases) {
            useFillType(quint8(c.fillType));
            const TBlankFields blank = FillBlank(mainWindow()->certificate(), c.fillType,
                                                 settingsInEffect().PrintSettings);
            preview.clear();
            renderPreview(blank);
            // The coupon and the last line follow the medical part.
            QVERIFY2(drewRows(preview, medicalRows(c.medical) + employerRows(c.employer) +
                                           couponRows(c.medical) + lastLineRows(c.medical)),
                     qPrintable(QString::number(c.fillType)));
        }
    }

    void noRequisitesBoxSkipsRowsFourToSix() {
        // The click lands 5 px from the box's left edge, halfway down, as a user clicks it.
        QTest::mouseClick(mainWindow()->cbNoRequisites, Qt::LeftButton, {},
                          QPoint(5, mainWindow()->cbNoRequisites->height() / 2));
        QVERIFY(mainWindow()->NoRequisitesFlag);
        renderPreview(FillBlank(mainWindow()->certificate(), 2, settingsInEffect().PrintSettings));
        QList<Row> rows = medicalRows();
        // Rows 4 to 6 are the ones the ticked box leaves out; every other row must still be drawn.
        rows.removeIf([](const Row& r) { return r.name == "4" || r.name == "5" || r.name == "6"; });
        QVERIFY(drewRows(preview, rows + employerRows() + couponRows() + lastLineRows()));
    }

    // Into a PDF file every character stands at its place on the blank: under a calibration of
    // the whole sheet, and on a fresh install (nothing stored: the default frame of 202 x 289 mm
    // is no measurement of a PDF file's page, which is the exact sheet).
    void printsTheCertificateIntoARealPdf_data() {
        QTest::addColumn<bool>("fresh");
        QTest::newRow("calibrated to the sheet") << false;
        QTest::newRow("fresh install") << true;
    }
    void printsTheCertificateIntoARealPdf() {
        QFETCH(bool, fresh);
        if (fresh) {
            // An empty store gives the defaults, whose frame is 202 mm wide. That is not a PDF
            // page's measurement, and the characters must still land in place.
            clearSettingsStore();
            LoadSettings(settingsInEffect());
            useFillType(2);
            QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth, 202.0);
        }
        ScriptedPrompter prompter;
        const QString pdf = pdfPath("certificate.pdf");
        QFile::remove(pdf);
        prompter.printerAnswer = pdfAnswer(pdf);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messageTexts().join("|")));
        QCOMPARE(prompter.printerDialogs, 1);
        // The whole certificate fits one page.
        QCOMPARE(pageCount(pdf), 1);
        // The job's title is taken from the patient's name.
        QCOMPARE(pdfTitle(pdf), QStringLiteral("Печать ЛН - ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА"));
        QVERIFY(markedControls().isEmpty());

        // Each glyph read back from the PDF, with its position in millimetres from the sheet's
        // corner.
        const QList<Glyph> glyphs = readBack(pdf);
        QVERIFY(glyphs.size() > 300);
        // x counts cells of 4 mm from the field's start, less 2 mm for each half-cell separator
        // before it. "12 + 15 x 4 - 2 x 2" is cell 15 after two separators.
        const struct {
            const char* what;
            QString text;
            double x, y;
        } samples[] = {
            {"row 7, surname", "И", 56, 43.1},
            {"row 7, after the hyphen", "П", 56 + 8 * 4, 43.1},
            {"row 6, issue date", "1", 72 + 3 * 4 - 2, 35.6},
            {"row 10, female mark", "v", 12 + 15 * 4 - 2 * 2, 63.1},
            {"row 22, disability group", "2", 148, 126.6},
            {"row 16, pregnancy", "v", 95.5, 103.6},
            {"row 27, third release doctor", "С", 10 + 29 * 4 - 4 * 2, 166.1},
            {"coupon row 38, history", "А", 168, 278.4},
            {"coupon row 36, doctor", "С", 16 + 32 * 4, 271.4},
            {"last line row 41", "v", 56, 291.2},
            {"last line row 42", "2", 80 + 11 * 4, 291.4},
            {"employer E1", "О", 12, 191.6},
            {"employer E4, SNILS", "0", 36 + 29 * 4 - 3 * 2, 204.6},
            {"employer E8, earnings", "1", 60, 228.6},
            {"employer E11", "С", 52, 246.6},
        };
        for (const auto& s : samples) {
            // The glyph of that text nearest the expected point must lie within 0.1 mm of it on
            // both axes.
            const Glyph* g = nearest(glyphs, s.text, s.x, s.y);
            QVERIFY2(g, s.what);
            QVERIFY2(std::fabs(g->xMm - s.x) < 0.1 && std::fabs(g->yMm - s.y) < 0.1,
                     qPrintable(QStringLiteral("%1: at %2, %3 mm")
                                    .arg(QLatin1String(s.what))
                                    .arg(g->xMm)
                                    .arg(g->yMm)));
        }
    }

    void emptyCertificateAnsweredNoPrintsNothingAndMarks() {
        ScriptedPrompter prompter;
        // Fill type 0 on empty fields: the check finds six errors in the medical part.
        useFillType(0);
        mainWindow()->ResetFields();
        const QString pdf = pdfPath("refused.pdf");
        QFile::remove(pdf);
        prompter.printerAnswer = pdfAnswer(pdf);
        // No answers the check's question.
        prompter.messageAnswers = {mbNo};
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().caption, QStringLiteral("Ошибка!"));
        QCOMPARE(prompter.messages.first().text,
                 QStringLiteral("ОБНАРУЖЕНЫ ОШИБКИ:\r\n\r\n"
                                "- Не введено имя пациента\r\n"
                                "- Не введена фамилия пациента\r\n"
                                "- Не введен номер истории болезни\r\n"
                                "- Не введена дата рождения пациента\r\n"
                                "- Не введена дата выдачи листа нетрудоспособности\r\n"
                                "- Не указаны ФИО врача, выдавшего лист нетрудоспособности\r\n"
                                "\r\n\r\nВсе равно печатать?"));
        QCOMPARE(prompter.printerDialogs, 0);
        QVERIFY(!QFile::exists(pdf));
        // Each field the errors name is marked, and only those fields.
        QCOMPARE(markedControls(),
                 (QStringList{"cbxDoctor_Name", "dtGivingDate", "dtPatientBirthDay",
                              "edHistoryNumber", "edPatientName", "edPatientSurName"}));

        // The next print clears the marks before it checks again.
        fillWindow();
        // The certificate is valid now, so no question is asked. The printer dialog is cancelled,
        // and the message count stays 1.
        prompter.printerAnswer = [](QPrinter&) { return false; };
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        QCOMPARE(prompter.messages.size(), 1);
        // The marks were cleared at the start of this print, before its check ran.
        QVERIFY(markedControls().isEmpty());
    }

    void unmarkingRestoresTheNormalLook() {
        QWidget* continuation = mainWindow()->fieldWidget("edIsContinuationOfList");
        QWidget* doctor = mainWindow()->fieldWidget("cbxDoctor_Name");
        // Names match the fields whatever their case. The label lbDate1 and the unknown name
        // "nothing" get no mark.
        mainWindow()->warningsOn(
            {"EDISCONTINUATIONOFLIST", "cbxdoctor_name", "lbDate1", "nothing"});
        QVERIFY(hasWarningMark(continuation));
        QVERIFY(hasWarningMark(doctor));
        QCOMPARE(markedControls().size(), 2);  // a label is not marked
        // Disabled before unmarking, so the check below can see the disabled colour come back.
        continuation->setEnabled(false);
        mainWindow()->SetWarningOff();
        QVERIFY(markedControls().isEmpty());
        QCOMPARE(continuation->styleSheet(), QString());
        QCOMPARE(doctor->styleSheet(), QString());
        // A disabled edit shows the disabled colour of the system again.
        QCOMPARE(continuation->palette().color(QPalette::Disabled, QPalette::Base),
                 QApplication::palette(continuation).color(QPalette::Disabled, QPalette::Base));
        // Enabled again for the tests that follow.
        continuation->setEnabled(true);
    }

    void cancelledPrinterChoicePrintsNothingAndKeepsTheMarks() {
        ScriptedPrompter prompter;
        set("edPatientName", QString());
        prompter.messageAnswers = {mbYes};
        // The printer dialog is cancelled.
        prompter.printerAnswer = [](QPrinter&) { return false; };
        RecordingCanvas tap;
        setPrinterCanvasTap(&tap);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        // Removed right after the click and before the checks, so a failing check cannot leave the
        // local tap installed.
        setPrinterCanvasTap(nullptr);
        QCOMPARE(prompter.printerDialogs, 1);
        QVERIFY(tap.calls.isEmpty());
        // Nothing was printed, so the mark the check left stays.
        QCOMPARE(markedControls(), QStringList{"edPatientName"});
    }

    void twoPressesPrintTwoJobs() {
        ScriptedPrompter prompter;
        const QString first = pdfPath("first.pdf");
        const QString second = pdfPath("second.pdf");
        prompter.printerAnswer = pdfAnswer(first);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        set("edPatientSurName", QStringLiteral("СЕМЕНОВА"));
        prompter.printerAnswer = pdfAnswer(second);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        QCOMPARE(prompter.printerDialogs, 2);
        QCOMPARE(pageCount(first), 1);
        QCOMPARE(pageCount(second), 1);
        QCOMPARE(pdfTitle(first), QStringLiteral("Печать ЛН - ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА"));
        QCOMPARE(pdfTitle(second), QStringLiteral("Печать ЛН - СЕМЕНОВА МАРИЯ ИВАНОВНА"));
        // The second file has the new surname's first letter at row 7, and the first file still
        // has the old one.
        QVERIFY(printedAt(readBack(second), QStringLiteral("С"), 56, 43.1));
        QVERIFY(!printedAt(readBack(first), QStringLiteral("С"), 56, 43.1));
        QVERIFY(printedAt(readBack(first), QStringLiteral("И"), 56, 43.1));
    }

    void gridQuestionYesPrintsFrameAndGrid() {
        ScriptedPrompter prompter;
        settingsInEffect().PrintSettings.PrintGrid = true;
        const QString pdf = pdfPath("grid.pdf");
        prompter.printerAnswer = pdfAnswer(pdf);
        prompter.messageAnswers = {mbYes};
        RecordingCanvas tap;
        setPrinterCanvasTap(&tap);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        setPrinterCanvasTap(nullptr);
        QCOMPARE(prompter.messages.size(), 1);
        const MessageRequest& q = prompter.messages.first();
        QCOMPARE(q.caption, applicationTitle());
        QCOMPARE(q.icon, MsgIcon::Warning);
        // Yes prints with the grid, No prints without it, and Cancel prints nothing.
        QCOMPARE(q.buttons, mbYes | mbNo | mbCancel);
        QCOMPARE(q.text,
                 QStringLiteral("Включен режим печати технологической сетки. Если вы собираетесь "
                                "печатать на черновике, нажмите \"Да\",\r\nесли вы будете "
                                "печатать на настоящем бланке больничного листа, нажмите "
                                "\"Нет\",\r\nв противном случае бланк будет испорчен!\r\n"
                                "Отменить печать - кнопка \"Отмена\""));
        // The frame must cover the printer page exactly, from (0, 0) to (w - 1, h - 1).
        const int w = systemPrinter().pageWidthPx();
        const int h = systemPrinter().pageHeightPx();
        const QList<RecordingCanvas::Call> frames = tap.callsOf(RecordingCanvas::Call::Frame);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().x1, 0);
        QCOMPARE(frames.first().y1, 0);
        QCOMPARE(frames.first().x2, w - 1);
        QCOMPARE(frames.first().y2, h - 1);
        QCOMPARE(frames.first().color, QColor(Qt::black));
        // The frame comes before a white, solid brush; then two grid lines per character.
        int frameAt = -1, brushAt = -1;
        for (int i = 0; i < tap.calls.size(); ++i) {
            if (tap.calls.at(i).kind == RecordingCanvas::Call::Frame) frameAt = i;
            if (tap.calls.at(i).kind == RecordingCanvas::Call::Brush && brushAt < 0) brushAt = i;
        }
        QVERIFY(frameAt >= 0 && frameAt < brushAt);
        QCOMPARE(tap.calls.at(brushAt).brush, Canvas::BrushStyle::Solid);
        QCOMPARE(tap.calls.at(brushAt).color, QColor(Qt::white));
        const int characters = tap.callsOf(RecordingCanvas::Call::Text).size();
        // Each character gets two grid lines, one vertical and one horizontal, so lines = 2 x
        // characters.
        QCOMPARE(tap.callsOf(RecordingCanvas::Call::Line).size(), 2 * characters);
        // Yes leaves the grid setting as it was.
        QVERIFY(settingsInEffect().PrintSettings.PrintGrid);
        QCOMPARE(pageCount(pdf), 1);
    }

    void gridQuestionNoPrintsWithoutGridUntilTheNextLoad() {
        ScriptedPrompter prompter;
        settingsInEffect().PrintSettings.PrintGrid = true;
        prompter.printerAnswer = pdfAnswer(pdfPath("nogrid.pdf"));
        // No turns the grid off for the settings in memory.
        prompter.messageAnswers = {mbNo};
        RecordingCanvas tap;
        setPrinterCanvasTap(&tap);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        QVERIFY(tap.callsOf(RecordingCanvas::Call::Line).isEmpty());
        QVERIFY(tap.callsOf(RecordingCanvas::Call::Frame).isEmpty());
        QVERIFY(!tap.callsOf(RecordingCanvas::Call::Text).isEmpty());
        QVERIFY(!settingsInEffect().PrintSettings.PrintGrid);
        // A second print asks no more.
        tap.clear();
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        setPrinterCanvasTap(nullptr);
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(tap.callsOf(RecordingCanvas::Call::Line).isEmpty());
        // The stored setting was not touched: the next load brings the grid back.
        SettingsWindowValues v;
        // A whole set of settings values with the grid on, stored so that LoadSettings has
        // something to read.
        v.TestBoxWidth = 200, v.TestBoxHeight = 287, v.CellWidth = 4, v.CellHeight = 5;
        v.PrintGrid = true;
        SaveSettings(v);
        settingsInEffect().PrintSettings.PrintGrid = false;
        // Loading replaces the grid setting in memory with the stored one.
        LoadSettings(settingsInEffect());
        QVERIFY(settingsInEffect().PrintSettings.PrintGrid);
        // init loads the store without clearing it first, so these values would otherwise reach
        // later tests.
        clearSettingsStore();
    }

    void gridQuestionCancelPrintsNothing() {
        ScriptedPrompter prompter;
        settingsInEffect().PrintSettings.PrintGrid = true;
        const QString pdf = pdfPath("cancelled.pdf");
        QFile::remove(pdf);
        prompter.printerAnswer = pdfAnswer(pdf);
        // Cancel stops the print before the printer is drawn on or a file is made.
        prompter.messageAnswers = {mbCancel};
        RecordingCanvas tap;
        setPrinterCanvasTap(&tap);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        setPrinterCanvasTap(nullptr);
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(tap.calls.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        // Cancel leaves the grid setting on.
        QVERIFY(settingsInEffect().PrintSettings.PrintGrid);
    }

    void printingFailsCleanly_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no printer") << "none";
        QTest::newRow("unwritable file") << "path";
        QTest::newRow("error while printing") << "drawing";
        QTest::newRow("frame of 0 mm") << "frame";
    }
    void printingFailsCleanly() {
        QFETCH(QString, failure);
        // With printers in the system, a PDF printer without a file is the default printer.
        if (failure == "none" && !SystemPrinter::printerNames().isEmpty())
            QSKIP("the system has printers");
        // A PDF file prints at the blank's own millimetres: a frame of 0 mm can only be a
        // printer's saved calibration.
        if (failure == "frame" && fullA4.isEmpty())
            QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        ScriptedPrompter prompter;
        set("edPatientName", QString());
        const QString pdf = pdfPath("failed.pdf");
        QFile::remove(pdf);
        if (failure == "none")
            prompter.printerAnswer = [](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(QString());
                return true;
            };
        else if (failure == "path")
            prompter.printerAnswer = pdfAnswer(QStringLiteral("/nonexistent-folder/x/ln.pdf"));
        else if (failure == "frame")
            prompter.printerAnswer = queueAnswer(fullA4, QPageSize::A4);
        else
            prompter.printerAnswer = pdfAnswer(pdf);
        FailingTap tap;
        if (failure == "drawing") setPrinterCanvasTap(&tap);
        // Stores a calibration for fullA4 whose frame height the error below reports as 0 mm.
        if (failure == "frame") writePrinterCalibration(fullA4, {0, 0, 0, 210, 4, 5});
        // Jobs counted before the print, to show none was sent.
        const int jobsBefore = fullA4.isEmpty() ? 0 : TestSpooler::completedJobs(fullA4);
        prompter.messageAnswers = {mbYes};
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        setPrinterCanvasTap(nullptr);
        if (failure == "frame") {
            // Clears the stored calibration of 0 mm before anything else can print to that queue.
            clearSettingsStore();
            QCOMPARE(TestSpooler::completedJobs(fullA4), jobsBefore);
        }
        // The check's question, then the error.
        QCOMPARE(prompter.messages.size(), 2);
        const MessageRequest& error = prompter.messages.at(1);
        QCOMPARE(error.caption, applicationTitle());
        QCOMPARE(error.icon, MsgIcon::Error);
        if (failure == "none")
            QVERIFY2(error.text.startsWith(QStringLiteral("Принтер недоступен")),
                     qPrintable(error.text));
        else if (failure == "path")
            QCOMPARE(error.text, QStringLiteral("Не удалось начать печать в файл "
                                                "\"/nonexistent-folder/x/ln.pdf\": файл "
                                                "недоступен для записи."));
        else if (failure == "frame")
            QCOMPARE(error.text,
                     QStringLiteral("Печать невозможна: в настройках принтера высота рамки "
                                    "тестовой страницы равна 0 мм, и бланк не может быть размещен "
                                    "на листе.\r\nРаспечатайте тестовую страницу (\"Настройка "
                                    "параметров...\", кнопка \"Тест\"), измерьте рамку и введите "
                                    "ее размеры."));
        else
            QCOMPARE(error.text, QStringLiteral("Ошибка принтера: нет бумаги"));
        // No failure leaves a file behind.
        QVERIFY(!QFile::exists(pdf));
        // The check's mark stays after a failed print.
        QCOMPARE(markedControls(), QStringList{"edPatientName"});
        // The program goes on: the next print works.
        prompter.printerAnswer = pdfAnswer(pdfPath("after.pdf"));
        prompter.messageAnswers = {mbYes};
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        // The name is still empty, so the check asks again: a third message, answered Yes.
        QCOMPARE(prompter.messages.size(), 3);
        QCOMPARE(pageCount(pdfPath("after.pdf")), 1);
    }

    // "Печать..." through the dialog onto queues one after the other in one session: each job
    // is A4 at 100 % on the chosen queue's own printable area, whatever paper the dialog shows,
    // whichever printer is the system's default and was used before.
    void dialogPrintsOnTheChosenQueueItsOwnGeometry() {
        if (fullA4.isEmpty()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        ScriptedPrompter prompter;
        const QString nominalPdf = pdfPath("nominal.pdf");
        prompter.printerAnswer = pdfAnswer(nominalPdf);
        // The reference print, into a PDF under init's whole-sheet calibration.
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        const QList<Glyph> nominal = readBack(nominalPdf);
        QVERIFY(nominal.size() > 300);

        // The notice shown when the dialog shows Letter: the blank still prints on A4 in portrait
        // at 100 %.
        const QString letterText = QStringLiteral(
            "Бланк листка нетрудоспособности - лист A4 в книжной ориентации. В окне печати "
            "выбрано: Letter. Печать идет на лист A4 в книжной ориентации, в масштабе 100 %.");
        // In each run the system's default queue differs from the queue chosen in the dialog.
        const struct {
            QString queue;
            QPageSize::PageSizeId paper;
            QMarginsF margins;
            QString systemDefault;
        } runs[] = {
            {fullA4, QPageSize::A4, QMarginsF(0, 0, 0, 0), uneven},
            {uneven, QPageSize::Letter, QMarginsF(12, 9, 15, 20), fullA4},
            {genLetter, QPageSize::Letter, QMarginsF(18, 36, 18, 36), uneven},
            {uneven, QPageSize::A4, QMarginsF(12, 9, 15, 20), genLetter},
        };
        for (const auto& run : runs) {
            spooler.setDefault(run.systemDefault);
            const QRectF area = printableMm(run.margins);
            // Calibrates to the queue's own printable area, as a user who measured the test frame
            // on it would.
            calibrateFor(area);
            // Removes the old output, so TestSpooler::output holds only this job.
            QFile::remove(TestSpooler::output(run.queue));
            const int before = TestSpooler::completedJobs(run.queue);
            prompter.messages.clear();
            prompter.printerAnswer = queueAnswer(run.queue, run.paper);
            // Bottom margins of 7 and 12.7 mm leave the last line outside the printable area:
            // the question comes first; answered no, nothing is printed.
            const bool letter = run.paper != QPageSize::A4;
            // Any bottom margin leaves the last line outside the printable area, so the printer
            // asks whether to print anyway.
            const bool cut = run.margins.bottom() > 0;
            if (run.queue == genLetter) {
                // The Letter notice is answered Ok, then the warning about the cut is answered No.
                prompter.messageAnswers = {mbOk, mbNo};
                QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
                QCOMPARE(prompter.messages.size(), 2);
                // Calibrated exactly: the printer's own edge is the cause, and the coupon's
                // row below it is named with the setting that leaves it out.
                const QString said = prompter.messages.at(1).text;
                QVERIFY2(said.startsWith("Принтер \"" + genLetter +
                                         "\" не печатает так близко к краю листа: знаки бланка "
                                         "выходят за пределы его области печати:\r\n- за край "
                                         "области печати принтера \"" +
                                         genLetter +
                                         "\" (слева 6,4 мм, сверху 12,7 мм, размер 197,2 мм x "
                                         "271,6 мм): "),
                         qPrintable(said));
                QVERIFY2(said.contains("\r\n- отрезной талон, строка на 284,4 мм от верхнего "
                                       "края листа: "),
                         qPrintable(said));
                QVERIFY(!said.contains("калибровка не совпадает"));
                QVERIFY2(said.contains("\r\nЧтобы не печатать отрезной талон (и последнюю "
                                       "строку), включите в настройках \"Не печатать отрезной "
                                       "талон\".\r\n"),
                         qPrintable(said));
                QVERIFY(said.endsWith("\r\n\r\nВсе равно печатать?"));
                QCOMPARE(prompter.messages.at(1).buttons, mbYes | mbNo);
                QCOMPARE(prompter.messages.at(1).defaultButton, mbNo);
                // Refused, the print sent no job and left none pending.
                QCOMPARE(TestSpooler::completedJobs(run.queue), before);
                QCOMPARE(TestSpooler::unfinishedJobs(run.queue), 0);
                prompter.messages.clear();
            }
            prompter.messageAnswers.clear();
            // Answers in the order asked: Ok to the Letter notice, then Yes to the warning about
            // the cut.
            if (letter) prompter.messageAnswers << mbOk;
            if (cut) prompter.messageAnswers << mbYes;
            QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
            QStringList said = prompter.messageTexts();
            // Drops the warning about the cut, which came last, leaving at most the Letter notice.
            if (cut) said.removeLast();
            QVERIFY2(said.size() <= 1, qPrintable(said.join('|')));
            QCOMPARE(said, letter ? QStringList{letterText} : QStringList());
            QVERIFY(TestSpooler::received(run.queue));
            QCOMPARE(TestSpooler::completedJobs(run.queue), before + 1);
            const QString received = TestSpooler::output(run.queue);
            // The page received is A4 even when the dialog showed Letter.
            QVERIFY(runTool("pdfinfo", {received}).contains("595 x 842 pts (A4)"));
            double worst = 0;
            // placedBy moves the reference positions into the calibrated area. misplaced names
            // each character read back that is not at its place and sets worst to the largest
            // offset found.
            const QString wrong = misplaced(
                readBack(received),
                placedBy(nominal, area, area.left(), area.top(), area.width(), area.height()),
                &worst);
            QVERIFY2(wrong.isEmpty(), qPrintable(run.queue + ": " + wrong));
            qInfo("%s: every character within %.3f mm", qPrintable(run.queue), worst);
            QCOMPARE(TestSpooler::lastJobTitle(run.queue),
                     QStringLiteral("Печать ЛН - ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА"));
        }
    }

    // A queue that rejects jobs: the error box says so, and nothing is printed.
    void aRejectingQueueIsSaid() {
        if (fullA4.isEmpty()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        ScriptedPrompter prompter;
        // Zero margins: the calibration covers the whole sheet.
        calibrateFor(printableMm(QMarginsF()));
        spooler.reject(fullA4);
        const int before = TestSpooler::completedJobs(fullA4);
        prompter.printerAnswer = queueAnswer(fullA4, QPageSize::A4);
        QTest::mouseClick(mainWindow()->btnPrint, Qt::LeftButton);
        // Accepted again right after the click and before the checks, so a failing check cannot
        // leave the queue rejecting jobs for later tests.
        spooler.accept(fullA4);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().icon, MsgIcon::Error);
        QCOMPARE(prompter.messages.first().caption, applicationTitle());
        QCOMPARE(prompter.messages.first().text,
                 QStringLiteral("Принтер \"%1\" не принимает задания: прием заданий для него "
                                "выключен в службе печати (Rejecting Jobs). Задание \"Печать ЛН - "
                                "ИВАНОВА ПЕТРОВА МАРИЯ ИВАНОВНА\" не отправлено.")
                     .arg(fullA4));
        // No job was completed or left pending.
        QCOMPARE(TestSpooler::completedJobs(fullA4), before);
        QCOMPARE(TestSpooler::unfinishedJobs(fullA4), 0);
    }
};

QUENDRAL_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
