#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QProcess>
#include <QRectF>
#include <QStringEncoder>
#include <QTest>

#include "PdfReadBack.h"
#include "Registry.h"
#include "TestMain.h"
#include "TestSpooler.h"

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool as a clerk's script would: no display, the settings store of this test.
Run runPrint(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quendral-print"), args);
    Run r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The README's own example certificate.
QString sampleCertificate() {
    return QStringLiteral(QUENDRAL_SOURCE_DIR "/docs/sample-certificate.txt");
}

QString path(const QString& name) {
    return QDir(testTempDir()).filePath(name);
}

void writeCertificate(const QString& file, const QString& text) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringEncoder e("windows-1251");
    f.write(e.encode(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
}

const QString kComplete = QStringLiteral(
    "edPatientSurName:ПЕТРОВ\n"
    "edPatientName:ИВАН\n"
    "edPatientSecondName:СЕРГЕЕВИЧ\n"
    "dtPatientBirthDay:05.03.1980\n"
    "dtGivingDate:12.10.2026\n"
    "edHistoryNumber:А4512\n"
    "cbxDoctor_Name:СИДОРОВА А.В.\n"
    "cbxEmployer:ООО ВЕКТОР\n"
    "edSNILS:12345678901\n");

// A page rendered by poppler at 50 dots per inch.
QImage renderPage(const QString& pdf) {
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, prefix});
    p.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png"));
}

// The queues of the print server: a printer description, the default paper, other defaults,
// and the unprintable margins of the description on A4 (points: left, top, right, bottom).
struct QueueKind {
    const char* tag;
    const char* description;
    const char* paper;
    QStringList defaults;
    QMarginsF marginsPt;
};
const QueueKind kQueues[] = {
    {"genA4", "generic-pdf", "A4", {}, QMarginsF(18, 36, 18, 36)},
    {"genLetter", "generic-pdf", "Letter", {}, QMarginsF(18, 36, 18, 36)},
    {"fullA4", "borderless", "A4", {}, QMarginsF(0, 0, 0, 0)},
    {"fullLetter", "borderless", "Letter", {}, QMarginsF(0, 0, 0, 0)},
    // Fits pages to the paper, scales them, and puts two on a sheet, unless told otherwise.
    {"fit",
     "generic-pdf",
     "Letter",
     {"fit-to-page-default=true", "print-scaling-default=fit", "number-up-default=2"},
     QMarginsF(18, 36, 18, 36)},
    {"uneven", "uneven", "A4", {}, QMarginsF(12, 9, 15, 20)},
};

// The printable area of A4 portrait inside such margins, millimetres from the sheet's corner.
QRectF printableMm(const QMarginsF& m) {
    const double mm = 25.4 / 72;
    return QRectF(m.left() * mm, m.top() * mm, (595 - m.left() - m.right()) * mm,
                  (842 - m.top() - m.bottom()) * mm);
}

void writeCalibration(double left, double top, double width, double height) {
    RegistryIni reg;
    reg.writeFloat("PrinterSettings", "PrintArea_LeftMargin", left);
    reg.writeFloat("PrinterSettings", "PrintArea_TopMargin", top);
    reg.writeFloat("PrinterSettings", "TestBoxWidth", width);
    reg.writeFloat("PrinterSettings", "TestBoxHeight", height);
}

}  // namespace

class TestQuendralPrint : public QObject {
    Q_OBJECT

    TestSpooler spooler;
    QMap<QString, QString> queue;  // tag -> queue name

    // The glyphs of the complete certificate at their nominal places: printed into a PDF file
    // (whose printable area is the whole sheet) under a calibration of that whole sheet.
    QList<Glyph> nominalGlyphs() {
        writeCertificate(path("nominal.txt"), kComplete);
        const QString pdf = path("nominal.pdf");
        const QRectF sheet = printableMm(QMarginsF());
        writeCalibration(0, 0, sheet.width(), sheet.height());
        const Run r = runPrint({path("nominal.txt"), QStringLiteral("-o"), pdf});
        if (r.exitCode != 0) return {};
        return readBack(pdf);
    }

    bool haveSpooler() {
        if (TestSpooler::folder().isEmpty()) return false;
        return !queue.isEmpty();
    }

private slots:
    void initTestCase() {
        if (!TestSpooler::use()) return;
        QVERIFY2(TestSpooler::answers(), "the print server of the test run does not answer");
        for (const QueueKind& k : kQueues)
            queue[k.tag] = spooler.addQueue(k.tag, k.description, k.paper, k.defaults);
        QVERIFY2(TestSpooler::completedJobs(queue["genA4"]) == 0, qPrintable(spooler.log));
    }

    void init() {
        clearSettingsStore();
        RegistryIni reg;
        // A printer measured as the whole sheet: millimetres on the paper are the layout's own.
        reg.writeFloat("PrinterSettings", "TestBoxWidth", 210);
        reg.writeFloat("PrinterSettings", "TestBoxHeight", 297);
        reg.writeInteger("DB\\Config", "FillType", 2);
        reg.writeString("MedOrgSettings", "MedOrgName", QStringLiteral("  ГБУЗ   БОЛЬНИЦА  "));
    }

    void printsACertificateIntoAPdf() {
        writeCertificate(path("ok.txt"), kComplete);
        const QString pdf = path("ok.pdf");
        QFile::remove(pdf);
        const Run r = runPrint({path("ok.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(runTool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("pts (A4)")));
        const QList<Glyph> glyphs = readBack(pdf);
        // The organisation's name from the user's settings, collapsed: row 4 (y 21.6, x 56).
        QVERIFY(printedAt(glyphs, QStringLiteral("Г"), 56, 21.6));
        QVERIFY(printedAt(glyphs, QStringLiteral("Б"), 56 + 5 * 4, 21.6));
        // Surname, row 7 (y 43.1, x 56), one cell of 4 mm per character.
        QVERIFY(printedAt(glyphs, QStringLiteral("П"), 56, 43.1));
        QVERIFY(printedAt(glyphs, QStringLiteral("В"), 56 + 5 * 4, 43.1));
        // The coupon repeats the surname at row 35 (y 265.4, x 16).
        QVERIFY(printedAt(glyphs, QStringLiteral("Р"), 16 + 3 * 4, 265.4));
        // Birth date, row 10 (y 63.1, x 12): "05@03@1980", the "3" after one half-cell gap.
        QVERIFY(printedAt(glyphs, QStringLiteral("3"), 12 + 4 * 4 - 2, 63.1));
        // Employer part: SNILS on row E4 (y 204.6, x 36) after the 12-cell INN and 5 spaces.
        QVERIFY(printedAt(glyphs, QStringLiteral("1"), 36 + 17 * 4, 204.6));
        QVERIFY(printedAt(glyphs, QStringLiteral("4"), 36 + 21 * 4 - 2, 204.6));
    }

    // A case-history prefix the field would change (a small letter written into the store by
    // hand) is named once and printed as its default, in front of a number that lacks it.
    void anUnusablePrefixInTheStoreIsNamed() {
        RegistryIni().writeString("MedOrgSettings", "CardPrefix", QStringLiteral("а"));
        QString text = kComplete;
        text.replace(QStringLiteral("edHistoryNumber:А4512"),
                     QStringLiteral("edHistoryNumber:4512"));
        writeCertificate(path("prefix.txt"), text);
        const QString pdf = path("prefix.pdf");
        QFile::remove(pdf);
        const Run r = runPrint({path("prefix.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 0);
        const QStringList err = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().startsWith(
                     QStringLiteral("Настройки: MedOrgSettings\\CardPrefix = \"а\": ")),
                 qPrintable(r.err));
        QVERIFY(err.first().endsWith(QStringLiteral("взято значение по умолчанию \"А\"")));
        QCOMPARE(pageCount(pdf), 1);
    }

    void findingsStopThePrintUnlessForced() {
        writeCertificate(path("partial.txt"), QStringLiteral("edPatientSurName:ПЕТРОВ\n"));
        const QString pdf = path("partial.pdf");
        QFile::remove(pdf);
        Run r = runPrint({path("partial.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 1);
        const QString f = path("partial.txt") + QStringLiteral(": ");
        QCOMPARE(
            r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{
                f + QStringLiteral("- Не введено имя пациента"),
                f + QStringLiteral("- Не введен номер истории болезни"),
                f + QStringLiteral("- Не введена дата рождения пациента"),
                f + QStringLiteral("- Не введена дата выдачи листа нетрудоспособности"),
                f + QStringLiteral("- Не указаны ФИО врача, выдавшего лист нетрудоспособности"),
                f + QStringLiteral("не напечатан: ошибки логической проверки (напечатать "
                                   "несмотря на них: --force)")}));
        QVERIFY(!QFile::exists(pdf));

        r = runPrint({QStringLiteral("--force"), path("partial.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 5);
        QCOMPARE(pageCount(pdf), 1);
    }

    // A day's certificates in one go: files and a folder into one PDF, one page each in the
    // given order, each page what printing that file alone gives; a refused file is named and
    // skipped, the others print, and the exit code says that not all were printed.
    void manyFilesAndFoldersIntoOnePdf() {
        const QString folder = path("day");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/inner"));
        QString second = kComplete;
        second.replace(QStringLiteral("ПЕТРОВ\n"), QStringLiteral("СМИРНОВ\n"));
        QString third = kComplete;
        third.replace(QStringLiteral("ПЕТРОВ\n"), QStringLiteral("ЖУКОВ\n"));
        writeCertificate(path("first.txt"), kComplete);
        writeCertificate(folder + QStringLiteral("/b.txt"), third);
        writeCertificate(folder + QStringLiteral("/A.TXT"), second);
        writeCertificate(folder + QStringLiteral("/notes.doc"), QStringLiteral("x"));
        writeCertificate(folder + QStringLiteral("/inner/c.txt"), kComplete);
        writeCertificate(path("refused.txt"), QStringLiteral("edPatientSurName:ПЕТРОВ\n"));

        // Each alone.
        QList<QList<Glyph>> alone;
        for (const QString& f : {path("first.txt"), folder + QStringLiteral("/A.TXT"),
                                 folder + QStringLiteral("/b.txt")}) {
            const QString pdf = path("alone.pdf");
            QCOMPARE(runPrint({f, QStringLiteral("-o"), pdf}).exitCode, 0);
            alone << readBack(pdf);
        }

        const QString pdf = path("day.pdf");
        QFile::remove(pdf);
        Run r = runPrint({path("first.txt"), path("refused.txt"), folder, "-o", pdf});
        QCOMPARE(r.exitCode, 1);
        const QStringList err = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!err.isEmpty(), qPrintable(r.err));
        for (const QString& line : err)
            QVERIFY2(line.startsWith(path("refused.txt") + QStringLiteral(": ")), qPrintable(line));
        QVERIFY(
            err.last().endsWith(QStringLiteral("не напечатан: ошибки логической проверки "
                                               "(напечатать несмотря на них: --force)")));
        QCOMPARE(pageCount(pdf), 3);
        QCOMPARE(pdfTitle(pdf), QStringLiteral("Печать ЛН - 4 шт."));
        const char* surnames[] = {"П", "С", "Ж"};
        for (int page = 1; page <= 3; ++page) {
            const QList<Glyph> glyphs = readBack(pdf, page);
            QVERIFY(printedAt(glyphs, QString::fromUtf8(surnames[page - 1]), 56, 43.1));
            QCOMPARE(misplaced(glyphs, alone.at(page - 1)), QString());
        }

        // With --force the refused one prints too, in its place; all printed: code 0.
        r = runPrint({path("first.txt"), path("refused.txt"), folder, "-o", pdf, "--force"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(pageCount(pdf), 4);
        QVERIFY(printedAt(readBack(pdf, 3), QStringLiteral("С"), 56, 43.1));

        // An unreadable file is named, the others print, and the code says so.
        r = runPrint({path("first.txt"), path("gone.txt"), "-o", pdf});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(path("gone.txt") + QStringLiteral(": Не удалось открыть файл")),
                 qPrintable(r.err));
        QCOMPARE(pageCount(pdf), 1);
    }

    void theGridOnlyWithTheOption() {
        RegistryIni().writeBool("PrinterSettings", "PrintGrid", true);
        writeCertificate(path("grid.txt"), kComplete);
        const QString plain = path("nogrid.pdf");
        const QString grid = path("grid.pdf");
        QCOMPARE(runPrint({path("grid.txt"), QStringLiteral("-o"), plain}).exitCode, 0);
        QCOMPARE(runPrint({path("grid.txt"), QStringLiteral("-o"), grid, QStringLiteral("--grid")})
                     .exitCode,
                 0);
        const QImage a = renderPage(plain);
        const QImage b = renderPage(grid);
        QVERIFY(!a.isNull() && !b.isNull());
        // Halfway down the left edge: the frame of the printable area, and the grid line of the
        // surname's row across an empty part of the page (x = 5 mm).
        const int y = a.height() / 2;
        QCOMPARE(qGray(a.pixel(0, y)), 255);
        QVERIFY(qGray(b.pixel(0, y)) < 128);
        const int rowY = qRound(43.1 / 25.4 * 50);
        const int x = qRound(5 / 25.4 * 50);
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy) darkest = std::min(darkest, qGray(b.pixel(x, rowY + dy)));
        QVERIFY(darkest < 160);
        int plainDarkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            plainDarkest = std::min(plainDarkest, qGray(a.pixel(x, rowY + dy)));
        QCOMPARE(plainDarkest, 255);
    }

    void badUsageAndFailures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString ok = path("usage.txt");
        QTest::newRow("nothing") << QStringList{} << "Не указан файл листка нетрудоспособности.";
        QTest::newRow("no output")
            << QStringList{ok} << "Укажите ровно одно из двух: -o ФАЙЛ.pdf или -p ПРИНТЕР.";
        QTest::newRow("both") << QStringList{ok, "-o", path("x.pdf"), "-p", "x"}
                              << "Укажите ровно одно из двух: -o ФАЙЛ.pdf или -p ПРИНТЕР.";
        QTest::newRow("unknown option")
            << QStringList{ok, "--colour"} << "Неизвестный ключ: --colour";
        QTest::newRow("missing value")
            << QStringList{ok, "-o"} << "После ключа -o нужно указать файл PDF.";
        QTest::newRow("no file") << QStringList{path("missing.txt"), "-o", path("x.pdf")}
                                 << path("missing.txt") + ": Не удалось открыть файл \"" +
                                        path("missing.txt") + "\": файл не найден.";
        QTest::newRow("a file of no certificate")
            << QStringList{path("garbage.txt"), "-o", path("x.pdf")}
            << path("garbage.txt") + ": Файл \"" + path("garbage.txt") +
                   "\" не является файлом листка нетрудоспособности: в нем нет ни одной строки "
                   "с полем ЛН. Файл не прочитан.";
        QTest::newRow("a folder without certificates")
            << QStringList{path("empty folder"), "-o", path("x.pdf")}
            << "В папке \"" + path("empty folder") +
                   "\" нет файлов листков нетрудоспособности (*.txt).";
        QTest::newRow("unwritable pdf")
            << QStringList{ok, "-o", "/nonexistent-folder/ln.pdf"}
            << "Не удалось начать печать в файл \"/nonexistent-folder/ln.pdf\": файл недоступен "
               "для записи.";
    }
    void badUsageAndFailures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        writeCertificate(path("usage.txt"), kComplete);
        QDir().mkpath(path("empty folder"));
        QFile garbage(path("garbage.txt"));
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < 4096; ++i) garbage.putChar(char((i * 2654435761u) >> 24));
        garbage.close();
        const Run r = runPrint(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0), message);
        QVERIFY(!QFile::exists(path("x.pdf")));
    }

    // Every queue gets the blank on A4 at 100 %, each character where the calibration puts it
    // inside that queue's own printable area, whichever printer is the system's default.
    void printsThroughTheSpoolerOnEveryQueue_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exact");
        for (int i = 0; i < int(std::size(kQueues)); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1, measured").arg(kQueues[i].tag)))
                << i << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, off").arg(kQueues[i].tag))) << i << false;
        }
    }
    void printsThroughTheSpoolerOnEveryQueue() {
        if (!haveSpooler()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        QFETCH(int, kind);
        QFETCH(bool, exact);
        const QueueKind& k = kQueues[kind];
        const QList<Glyph> nominal = nominalGlyphs();
        QVERIFY(nominal.size() > 60);

        // The user's calibration: the frame measured exactly, or a measurement that is off.
        const QRectF area = printableMm(k.marginsPt);
        const double left = exact ? area.left() : 3.5;
        const double top = exact ? area.top() : 4.25;
        const double width = exact ? area.width() : 203.5;
        const double height = exact ? area.height() : 287;
        writeCalibration(left, top, width, height);
        const QList<Glyph> expected = placedBy(nominal, area, left, top, width, height);

        // Printed twice, the system's default printer another one each time.
        const QString q = queue[k.tag];
        for (const QString& other : {queue["fullLetter"], queue["uneven"]}) {
            spooler.setDefault(other);
            QFile::remove(TestSpooler::output(q));
            const int before = TestSpooler::completedJobs(q);
            const Run r = runPrint({path("nominal.txt"), "-p", q, "--force"});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(TestSpooler::received(q));
            QCOMPARE(TestSpooler::completedJobs(q), before + 1);
            const QString received = TestSpooler::output(q);
            QVERIFY(runTool("pdfinfo", {received}).contains("595 x 842 pts (A4)"));
            QCOMPARE(pageCount(received), 1);
            double worst = 0;
            const QString wrong = misplaced(readBack(received), expected, &worst);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            qInfo("%s: every character within %.3f mm (default printer %s)", k.tag, worst,
                  qPrintable(other));
            QCOMPARE(TestSpooler::lastJobTitle(q),
                     QStringLiteral("Печать ЛН - ПЕТРОВ ИВАН СЕРГЕЕВИЧ"));
        }
    }

    // A fresh install (an empty settings store) prints the README's sample at once: into a PDF
    // file at the blank's own millimetres, and on a queue never calibrated where that queue's
    // printable area puts each character. The places to compare with: the same sample printed
    // with a calibration of the whole sheet into a PDF file.
    void aFreshInstallPrintsTheSampleInPlace_data() {
        QTest::addColumn<int>("kind");  // -1: a PDF file
        QTest::newRow("pdf file") << -1;
        for (int i : {0, 2, 5}) QTest::newRow(kQueues[i].tag) << i;
    }
    void aFreshInstallPrintsTheSampleInPlace() {
        QFETCH(int, kind);
        if (kind >= 0 && !haveSpooler()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        clearSettingsStore();
        writeCalibration(0, 0, 210, 297);
        const QString reference = path("sample-reference.pdf");
        QCOMPARE(runPrint({sampleCertificate(), "-o", reference}).exitCode, 0);
        const QList<Glyph> nominal = readBack(reference);
        QVERIFY(nominal.size() > 100);
        QVERIFY(printedAt(nominal, QStringLiteral("П"), 56, 43.1));  // the surname, row 7

        clearSettingsStore();
        QString printed = path("sample.pdf");
        QFile::remove(printed);
        QList<Glyph> expected = nominal;
        if (kind < 0) {
            const Run r = runPrint({sampleCertificate(), "-o", printed});
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
        } else {
            const QueueKind& k = kQueues[kind];
            const QRectF area = printableMm(k.marginsPt);
            expected =
                placedBy(nominal, area, area.left(), area.top(), area.width(), area.height());
            // The generic margins cut the coupon's last rows: printed all the same.
            const Run r = runPrint({sampleCertificate(), "-p", queue[k.tag], "--force"});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(TestSpooler::received(queue[k.tag]));
            printed = TestSpooler::output(queue[k.tag]);
        }
        double worst = 0;
        const QString wrong = misplaced(readBack(printed), expected, &worst);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        qInfo("every character within %.3f mm", worst);
        // Nothing stored by printing.
        QVERIFY(!RegistryIni().valueExists("PrinterSettings", "TestBoxWidth"));
    }

    // Characters outside the queue's printable area: said before printing, with the cause, the
    // blank rows and the settings that leave them out; without --force nothing is printed and
    // the tool ends with code 1. The generic queue's area ends at 284.3 mm, above the coupon's
    // last row (284.4 mm) and the last line (291.2 mm).
    void charactersOutsideThePrintableAreaAreSaidFirst_data() {
        QTest::addColumn<bool>("sample");         // the README's sample, else kComplete
        QTest::addColumn<double>("frameHeight");  // 0: never calibrated
        QTest::addColumn<bool>("noCoupon");
        QTest::addColumn<QStringList>("said");
        const QString area = QStringLiteral(
            "- за край области печати принтера \"%1\" (слева 6,4 мм, сверху 12,7 мм, размер "
            "197,2 мм x 271,6 мм): ");
        const QString rows = QStringLiteral("Строки бланка с этими знаками:");
        const QString top = QStringLiteral(
            "- основная часть бланка, строка на 11,3 мм от верхнего края листа: 1 зн.;");
        const QString coupon =
            QStringLiteral("- отрезной талон, строка на 284,4 мм от верхнего края листа: %1 зн.;");
        const QString lastLine = QStringLiteral(
            "- последняя строка бланка, строка на 291,2 мм от верхнего края листа: 1 зн.;");
        const QString lost =
            QStringLiteral("Эти знаки не будут напечатаны или будут напечатаны не полностью.");
        const QString edge = QStringLiteral(
            "Причина (%1 зн.): принтер \"%2\" не печатает так близко к краю листа; калибровка "
            "этого не исправит.");
        const QString couponOption = QStringLiteral(
            "Чтобы не печатать отрезной талон (и последнюю строку), включите в настройках \"Не "
            "печатать отрезной талон\".");
        const QString fixed = QStringLiteral(
            "Строки основной части и части работодателя отключить нельзя: печатайте бланк на "
            "принтере, который печатает ближе к краю листа.");
        QTest::newRow("never calibrated: the printer's edge")
            << true << 0.0 << false
            << QStringList{QStringLiteral("Принтер \"%1\" не печатает так близко к краю листа: "
                                          "знаки бланка выходят за пределы его области печати:"),
                           area + QStringLiteral("19 зн., дальше всех на 8,7 мм."),
                           rows,
                           top,
                           coupon.arg(17),
                           lastLine,
                           lost,
                           edge.arg(19).arg(QStringLiteral("%1")),
                           couponOption,
                           fixed};
        // A frame measured too short pushes the coupon's rows down and out as well.
        QTest::newRow("frame too short: the calibration too")
            << true << 265.0 << false
            << QStringList{
                   QStringLiteral("Знаки бланка выходят за пределы листа A4:"),
                   QStringLiteral("- за край листа A4: 1 зн., дальше всех на 3 мм;"),
                   area + QStringLiteral("33 зн., дальше всех на 15,7 мм."),
                   rows,
                   top,
                   QStringLiteral("- отрезной талон, строка на 277,4 мм от верхнего края листа: "
                                  "9 зн.;"),
                   QStringLiteral("- отрезной талон, строка на 278,4 мм от верхнего края листа: "
                                  "5 зн.;"),
                   coupon.arg(17),
                   lastLine,
                   lost,
                   QStringLiteral("Причина (14 зн.): калибровка не совпадает с областью печати "
                                  "принтера. Проверьте калибровку в настройках (тестовая "
                                  "страница): окно \"Настройка параметров...\" (кнопка "
                                  "\"Настройка программы\" главного окна), кнопка \"Тест\", "
                                  "затем измерьте рамку и введите четыре размера."),
                   edge.arg(19).arg(QStringLiteral("%1")),
                   couponOption,
                   fixed};
        QTest::newRow("the coupon's row alone")
            << false << 0.0 << false
            << QStringList{QStringLiteral("Принтер \"%1\" не печатает так близко к краю листа: "
                                          "знаки бланка выходят за пределы его области печати:"),
                           area + QStringLiteral("8 зн., дальше всех на 1,9 мм."),
                           rows,
                           coupon.arg(8),
                           lost,
                           edge.arg(8).arg(QStringLiteral("%1")),
                           couponOption};
        QTest::newRow("without the coupon: nothing outside")
            << false << 0.0 << true << QStringList{};
    }
    void charactersOutsideThePrintableAreaAreSaidFirst() {
        if (!haveSpooler()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        QFETCH(bool, sample);
        QFETCH(double, frameHeight);
        QFETCH(bool, noCoupon);
        QFETCH(QStringList, said);
        QFile::remove(path("outside.txt"));
        if (sample)
            QVERIFY(QFile::copy(sampleCertificate(), path("outside.txt")));
        else
            writeCertificate(path("outside.txt"), kComplete);
        clearSettingsStore();
        RegistryIni().writeInteger("DB\\Config", "FillType", 2);
        const QRectF area = printableMm(QMarginsF(18, 36, 18, 36));
        if (frameHeight > 0) writeCalibration(area.left(), area.top(), area.width(), frameHeight);
        if (noCoupon) RegistryIni().writeBool("PrinterSettings", "NoCutOffCouponPrint", true);
        const QString q = queue["genA4"];
        const int before = TestSpooler::completedJobs(q);
        Run r = runPrint({path("outside.txt"), "-p", q});
        const QString f = path("outside.txt") + QStringLiteral(": ");
        QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (said.isEmpty()) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(TestSpooler::completedJobs(q), before + 1);
            return;
        }
        QCOMPARE(r.exitCode, 1);
        for (int i = 0; i < said.size(); ++i)
            QCOMPARE(lines.value(i),
                     f + (said.at(i).contains("%1") ? said.at(i).arg(q) : said.at(i)));
        QCOMPARE(lines.size(), said.size() + 1);
        QCOMPARE(lines.last(), f + QStringLiteral("не напечатан: знаки вне %1 (напечатать "
                                                  "несмотря на это: --force)")
                                       .arg(frameHeight > 0 ? "листа A4" : "области печати"));
        QCOMPARE(TestSpooler::completedJobs(q), before);
        QCOMPARE(TestSpooler::unfinishedJobs(q), 0);

        // Into a PDF file (the exact sheet) the same settings print at the blank's own places.
        const QString pdf = path("outside.pdf");
        QFile::remove(pdf);
        r = runPrint({path("outside.txt"), "-o", pdf});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(printedAt(readBack(pdf), QStringLiteral("П"), 56, 43.1));
    }

    // A job the spooler does not take or does not finish is said with its cause, the tool ends
    // with code 2, and no job is left that could print later.
    void jobsTheSpoolerDoesNotTakeFail_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("rejecting")
            << "reject"
            << "Принтер \"%1\" не принимает задания: прием заданий для него выключен в службе "
               "печати (Rejecting Jobs). Задание \"Печать ЛН - ПЕТРОВ ИВАН СЕРГЕЕВИЧ\" не "
               "отправлено.";
        QTest::newRow("paused")
            << "pause"
            << "Принтер \"%1\" остановлен в службе печати (Paused; работа принтера "
               "приостановлена). Задание \"Печать ЛН - ПЕТРОВ ИВАН СЕРГЕЕВИЧ\" не отправлено: "
               "возобновите работу принтера и напечатайте снова.";
        QTest::newRow("service stopped")
            << "service"
            << "Служба печати недоступна: нет связи с сервером печати CUPS (%2). Задание "
               "\"Печать ЛН - ПЕТРОВ ИВАН СЕРГЕЕВИЧ\" не отправлено на принтер \"%1\". "
               "Проверьте, что служба печати запущена.";
        QTest::newRow("device fails")
            << "device"
            << "Задание \"Печать ЛН - ПЕТРОВ ИВАН СЕРГЕЕВИЧ\" не напечатано на принтере \"%1\": "
               "печать задания остановлена";
        QTest::newRow("unknown printer")
            << "unknown"
            << "Принтер \"%1\" не найден в службе печати. Задание \"Печать ЛН - ПЕТРОВ ИВАН "
               "СЕРГЕЕВИЧ\" не отправлено.";
    }
    void jobsTheSpoolerDoesNotTakeFail() {
        if (!haveSpooler()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        QFETCH(QString, fault);
        QFETCH(QString, message);
        writeCertificate(path("refused.txt"), kComplete);
        writeCalibration(0, 0, 210, 297);
        TestSpooler local;
        QString q = local.addQueue(fault, "borderless", "A4");
        const QString stopped = testTempDir() + QStringLiteral("/stopped-cups.sock");
        if (fault == "reject") local.reject(q);
        if (fault == "pause") local.pause(q);
        if (fault == "device") local.breakDevice(q);
        if (fault == "service") qputenv("CUPS_SERVER", stopped.toLocal8Bit());
        const QString target = fault == "unknown" ? q + QStringLiteral("_none") : q;
        const Run r = runPrint({path("refused.txt"), "-p", target});
        TestSpooler::use();
        QCOMPARE(r.exitCode, 2);
        const QString first = r.err.split('\n').value(0);
        QVERIFY2(first.startsWith(message.arg(target, stopped)), qPrintable(r.err));
        // Nothing printed, nothing waiting to print later (the stopped job was cancelled).
        QVERIFY(!QFile::exists(TestSpooler::output(q)));
        if (fault != "device") QCOMPARE(TestSpooler::completedJobs(q), 0);
        QCOMPARE(TestSpooler::unfinishedJobs(q), 0);
        if (fault == "device") QVERIFY(first.endsWith(QStringLiteral(" Задание снято с очереди.")));
    }

    // The tool runs where no window system is installed: neither it nor a library it loads
    // needs Qt Widgets or Qt Print Support.
    void linksNoWidgets() {
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/quendral-print");
        const QString needed = runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), tool});
        QVERIFY2(needed.contains(QStringLiteral("libQt6Gui")), qPrintable(needed));
        const QString loaded = runTool(QStringLiteral("ldd"), {tool});
        // (The print service's library is opened on first use, so it is not among them.)
        QVERIFY2(loaded.contains(QStringLiteral("libQt6Core")), qPrintable(loaded));
        for (const QString& text : {needed, loaded})
            for (const char* library : {"libQt6Widgets", "libQt6PrintSupport"})
                QVERIFY2(!text.contains(QLatin1String(library)), library);
    }

    void helpDescribesTheTool() {
        const Run r = runPrint({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(
            QStringLiteral("Использование:\n  quendral-print ФАЙЛ... -o ВЫХОД.pdf")));
        for (const char* option : {"-o ВЫХОД.pdf", "-p ПРИНТЕР", "--force", "--grid"})
            QVERIFY(r.out.contains(QString::fromUtf8(option)));
        QVERIFY(r.out.contains(QStringLiteral("Коды завершения: 0")));
    }
};

QUENDRAL_TEST_MAIN(TestQuendralPrint)
#include "tst_quendralprint.moc"
