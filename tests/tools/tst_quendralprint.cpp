#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

#include "PdfReadBack.h"
#include "Registry.h"
#include "TestMain.h"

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

}  // namespace

class TestQuendralPrint : public QObject {
    Q_OBJECT
private slots:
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

    void findingsStopThePrintUnlessForced() {
        writeCertificate(path("partial.txt"), QStringLiteral("edPatientSurName:ПЕТРОВ\n"));
        const QString pdf = path("partial.pdf");
        QFile::remove(pdf);
        Run r = runPrint({path("partial.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{
                     QStringLiteral("- Не введено имя пациента"),
                     QStringLiteral("- Не введен номер истории болезни"),
                     QStringLiteral("- Не введена дата рождения пациента"),
                     QStringLiteral("- Не введена дата выдачи листа нетрудоспособности"),
                     QStringLiteral("- Не указаны ФИО врача, выдавшего лист нетрудоспособности")}));
        QVERIFY(!QFile::exists(pdf));

        r = runPrint({QStringLiteral("--force"), path("partial.txt"), QStringLiteral("-o"), pdf});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 5);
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
        QTest::newRow("two files")
            << QStringList{ok, ok, "-o", path("x.pdf")} << "Лишний параметр: " + ok;
        QTest::newRow("unknown printer") << QStringList{ok, "-p", "Нет такого принтера"}
                                         << "Принтер \"Нет такого принтера\" не найден.";
        QTest::newRow("no file") << QStringList{path("missing.txt"), "-o", path("x.pdf")}
                                 << "Не удалось открыть файл \"" + path("missing.txt") +
                                        "\": файл не найден.";
        QTest::newRow("a folder") << QStringList{testTempDir(), "-o", path("x.pdf")}
                                  << "Не удалось открыть файл \"" + testTempDir() +
                                         "\": это папка, а не файл.";
        QTest::newRow("unwritable pdf")
            << QStringList{ok, "-o", "/nonexistent-folder/ln.pdf"}
            << "Не удалось начать печать в файл \"/nonexistent-folder/ln.pdf\": файл недоступен "
               "для записи.";
    }
    void badUsageAndFailures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        writeCertificate(path("usage.txt"), kComplete);
        const Run r = runPrint(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0), message);
        QVERIFY(!QFile::exists(path("x.pdf")));
    }

    void helpDescribesTheTool() {
        const Run r = runPrint({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(
            r.out.startsWith(QStringLiteral("Использование:\n  quendral-print ФАЙЛ -o ВЫХОД.pdf")));
        for (const char* option : {"-o ВЫХОД.pdf", "-p ПРИНТЕР", "--force", "--grid"})
            QVERIFY(r.out.contains(QString::fromUtf8(option)));
        QVERIFY(r.out.contains(QStringLiteral("Коды завершения: 0")));
    }
};

QUENDRAL_TEST_MAIN(TestQuendralPrint)
#include "tst_quendralprint.moc"
