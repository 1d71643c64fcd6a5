/*
 * Exercises the settings store behind RegistryIni by writing values, reading them back and
 * inspecting or planting the raw file bytes. QTest calls init() before every test slot, and init()
 * empties the store, so each test starts with no file. Many tests scope one RegistryIni in a block
 * and then create a second one, so the second instance reads what the first left on disk.
 * storeContents and writeStore let a test check the exact on-disk text or plant hand-written,
 * damaged or differently encoded content before a reader opens it.
 */
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>

#include "Errors.h"
#include "Registry.h"
#include "TestMain.h"

namespace {

// An unreadable or missing store yields an empty array, so a store that was never written compares
// equal to empty contents.
QByteArray storeContents() {
    QFile f(RegistryIni::storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder is created first because the store may not exist yet after init(). A failing
// QVERIFY here returns from this helper only, and the calling test goes on.
void writeStore(const QByteArray& data) {
    QDir().mkpath(QFileInfo(RegistryIni::storePath()).absolutePath());
    QFile f(RegistryIni::storePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Compares the stored bits rather than using ==, so 0.0 and -0.0 count as different and any change
// in the last bit of a round trip shows up.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void init() { clearSettingsStore(); }

    // Requiring the store path to start with the test's temporary folder keeps these tests away
    // from any settings outside that folder.
    void storeLivesUnderTheConfigFolder() {
        QVERIFY(RegistryIni::storePath().endsWith(QStringLiteral("/Quendral/Quendral.ini")));
        QVERIFY(RegistryIni::storePath().startsWith(testTempDir()));
    }

    // Nothing has been written, so every reader returns its caller's default, and the existence
    // checks and the subkey list come out false or empty.
    void missingValuesReadAsDefaults() {
        RegistryIni reg;
        QCOMPARE(reg.readString("PrinterSettings", "FontName", "Arial"), QString("Arial"));
        QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 9);
        QCOMPARE(reg.readBool("PrinterSettings", "PrintGrid", true), true);
        QCOMPARE(reg.readFloat("PrinterSettings", "TestBoxWidth", 202.0), 202.0);
        QVERIFY(!reg.sectionExists("PrinterSettings"));
        QVERIFY(!reg.valueExists("PrinterSettings", "FontName"));
        QVERIFY(reg.readSubKeys("QueryMatch").isEmpty());
    }

    void valuesRoundTripInTheirKinds() {
        // Quotes, backslashes, semicolons and colons are characters an INI reader could take as
        // syntax; they must come back unchanged.
        const QString tricky = QStringLiteral("\" ' ; : ? ! - \\ + < > . ,");
        const QString lines =
            QStringLiteral("SELECT *\r\nFROM t -- «кавычки»\r\n\tWHERE a = '{Пациент_Пол}'\r\n");
        {
            RegistryIni reg;
            reg.writeString("MedOrgSettings", "ForbiddenSymbols", tricky);
            reg.writeString("DB\\Queries", "0", lines);
            reg.writeString("MedOrgSettings", "CardPrefix", QStringLiteral("  А ="));
            reg.writeInteger("DB\\Config", "SaveType", 1);
            reg.writeInteger("PrinterSettings", "PrinterIndex", -1);
            reg.writeBool("PrinterSettings", "PrintGrid", true);
            reg.writeBool("PrinterSettings", "NoMarksPrint", false);
        }
        // A fresh read from disk, as the next start of the program does.
        QFile::copy(RegistryIni::storePath(), RegistryIni::storePath() + ".bak");
        QFile::remove(RegistryIni::storePath());
        {
            RegistryIni reg;
            QVERIFY(!reg.valueExists("DB\\Config", "SaveType"));
        }
        QFile::rename(RegistryIni::storePath() + ".bak", RegistryIni::storePath());
        RegistryIni reg;
        // Each default differs from the stored value, so a comparison can only pass when the value
        // was read from the file.
        QCOMPARE(reg.readString("MedOrgSettings", "ForbiddenSymbols", {}), tricky);
        QCOMPARE(reg.readString("DB\\Queries", "0", {}), lines);
        QCOMPARE(reg.readString("MedOrgSettings", "CardPrefix", {}), QStringLiteral("  А ="));
        QCOMPARE(reg.readInteger("DB\\Config", "SaveType", 0), 1);
        QCOMPARE(reg.readInteger("PrinterSettings", "PrinterIndex", 5), -1);
        QCOMPARE(reg.readBool("PrinterSettings", "PrintGrid", false), true);
        QCOMPARE(reg.readBool("PrinterSettings", "NoMarksPrint", true), false);
    }

    void doublesComeBackBitForBit() {
        // The list includes -0.0, a very small 1e-300, and values such as 1/3 and a number just
        // above 4 that need 17 significant digits to round-trip exactly.
        const double values[] = {0.0,
                                 0.1,
                                 1.0 / 3.0,
                                 203.5,
                                 291.0,
                                 2.25,
                                 3.5,
                                 -0.0,
                                 1e-300,
                                 123456789.123456789,
                                 4.0000000000000009};
        {
            RegistryIni reg;
            for (int i = 0; i < int(std::size(values)); ++i)
                reg.writeFloat("PrinterSettings", QStringLiteral("v%1").arg(i), values[i]);
        }
        // The saved bytes are planted again after the store is cleared, so the reads depend only
        // on the file text.
        const QByteArray saved = storeContents();
        clearSettingsStore();
        writeStore(saved);
        RegistryIni reg;
        for (int i = 0; i < int(std::size(values)); ++i) {
            const double back =
                reg.readFloat("PrinterSettings", QStringLiteral("v%1").arg(i), 99.0);
            // On failure the message shows the expected value, the value read and the whole file.
            QVERIFY2(
                sameBits(back, values[i]),
                qPrintable(QString::number(values[i], 'g', 17) + " read " +
                           QString::number(back, 'g', 17) + " file " + QString::fromUtf8(saved)));
        }
    }

    void fileIsReadableByAPerson() {
        {
            RegistryIni reg;
            reg.writeString("PrinterSettings", "FontName", "Arial");
            reg.writeInteger("PrinterSettings", "FontSize", 9);
            reg.writeFloat("PrinterSettings", "TestBoxWidth", 202);
            reg.writeInteger("DB\\Config", "FillType", 2);
            reg.writeString(QStringLiteral("QueryMatch\\0. {Пациент_Пол}"), "FieldName",
                            QStringLiteral("ПОЛ"));
        }
        const QString text = QString::fromUtf8(storeContents());
        // Strings are written quoted, integers with an int: prefix and doubles with double: in
        // their shortest form, so 202.0 appears as 202.
        QVERIFY(text.contains(QStringLiteral(
            "[PrinterSettings]\nFontName=\"Arial\"\nFontSize=int:9\nTestBoxWidth=double:202\n")));
        QVERIFY(text.contains(QStringLiteral("[DB\\Config]\nFillType=int:2\n")));
        // A backslash in a section name stays in the header as written, and non-ASCII names are
        // kept as they are.
        QVERIFY(
            text.contains(QStringLiteral("[QueryMatch\\0. {Пациент_Пол}]\nFieldName=\"ПОЛ\"\n")));
    }

    void namesIgnoreLetterCase() {
        RegistryIni reg;
        reg.writeInteger("PrinterSettings", "FontSize", 12);
        // A read in another letter case finds the value. A write in another case updates the
        // existing entry, which keeps its first spelling.
        QCOMPARE(reg.readInteger("printersettings", "FONTSIZE", 9), 12);
        reg.writeInteger("PRINTERSETTINGS", "fontsize", 14);
        QCOMPARE(reg.readValueNames("PrinterSettings"), QStringList{"FontSize"});
        QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 14);
    }

    void subKeysListAndErase() {
        RegistryIni reg;
        reg.writeString(QStringLiteral("QueryMatch\\1. {Пациент_Пол}"), "Value1",
                        QStringLiteral("Мужской"));
        reg.writeString(QStringLiteral("QueryMatch\\0. {Пациент_Пол}"), "Value1",
                        QStringLiteral("Женский"));
        reg.writeString(QStringLiteral("QueryMatchOther"), "x", "y");
        reg.writeString(QStringLiteral("QueryMatch\\2. {ЛН_Вид}\\deeper"), "x", "y");
        // Only the first path component below QueryMatch is listed, in insertion order. The deeper
        // key adds only "2. {ЛН_Вид}", and QueryMatchOther is left out because it has no backslash
        // after the prefix.
        QCOMPARE(reg.readSubKeys("QueryMatch"),
                 (QStringList{QStringLiteral("1. {Пациент_Пол}"),
                              QStringLiteral("0. {Пациент_Пол}"), QStringLiteral("2. {ЛН_Вид}")}));
        // The section counts as existing although it holds values only in subsections.
        QVERIFY(reg.sectionExists("QueryMatch"));
        QVERIFY(reg.sectionExists("DB") == false);
        // Erasing removes the nested subsections but leaves QueryMatchOther, which only shares the
        // prefix.
        reg.eraseSection("QueryMatch");
        QVERIFY(!reg.sectionExists("QueryMatch"));
        QVERIFY(reg.readSubKeys("QueryMatch").isEmpty());
        QCOMPARE(reg.readString("QueryMatchOther", "x", {}), QString("y"));
        // The value name matches regardless of case, as read names do.
        reg.deleteValue("QueryMatchOther", "X");
        QVERIFY(!reg.valueExists("QueryMatchOther", "x"));
        QVERIFY(!QString::fromUtf8(storeContents()).contains("QueryMatch\\"));
    }

    void valuesOfAnotherKindReadAsDefaults() {
        // Every value is of another kind than the one asked for, or is malformed.
        writeStore(
            "[PrinterSettings]\n"
            "FontSize=\"abc\"\n"
            "PrinterIndex=\"12\"\n"
            "TestBoxWidth=\"wide\"\n"
            "TestBoxHeight=291,5\n"
            "mmCellWidth=double:nan\n"
            "PrintGrid=maybe\n"
            "NoMarksPrint=true\n"
            "FontColor=int:99999999999\n"
            "FontName=int:7\n");
        RegistryIni reg;
        QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 9);
        // Traced results: "12" is a quoted decimal and reads as 12; 291,5 reads as 291.5; nan
        // falls back to 4; maybe gives the default false while true is accepted; int:99999999999
        // is beyond int and gives 0; int:7 read as a string gives "7".
        QCOMPARE(reg.readInteger("PrinterSettings", "PrinterIndex", -1), 12);  // a decimal string
        QCOMPARE(reg.readFloat("PrinterSettings", "TestBoxWidth", 202), 202.0);
        QCOMPARE(reg.readFloat("PrinterSettings", "TestBoxHeight", 289), 291.5);
        QCOMPARE(reg.readFloat("PrinterSettings", "mmCellWidth", 4), 4.0);
        QCOMPARE(reg.readBool("PrinterSettings", "PrintGrid", false), false);
        QCOMPARE(reg.readBool("PrinterSettings", "NoMarksPrint", false), true);
        QCOMPARE(reg.readInteger("PrinterSettings", "FontColor", 0), 0);
        QCOMPARE(reg.readString("PrinterSettings", "FontName", "Arial"), QString("7"));
    }

    void damagedFilesNeverStopTheProgram() {
        // Truncated in the middle of a quoted value and of a section header.
        writeStore(
            "[MedOrgSettings]\nMedOrgName=\"ГБУЗ \\\"Больница\nCardPrefix=\"Б\"\n[PrinterSet");
        {
            RegistryIni reg;
            // The escaped quote inside the unterminated value is read as a quote, and the value
            // ends at the line end.
            QCOMPARE(reg.readString("MedOrgSettings", "MedOrgName", {}),
                     QStringLiteral("ГБУЗ \"Больница"));
            QCOMPARE(reg.readString("MedOrgSettings", "CardPrefix", {}), QStringLiteral("Б"));
            // A header cut off before its closing bracket creates no section.
            QVERIFY(!reg.sectionExists("PrinterSet"));
        }
        // Binary garbage with NUL bytes and invalid UTF-8.
        QByteArray junk;
        // Because 7919 is odd, the bytes run through all 256 values every 256 steps, NUL included.
        // The product stays below INT_MAX, since 200000 * 7919 is about 1.58e9.
        for (int i = 0; i < 200000; ++i) junk.append(char((i * 7919) % 256));
        writeStore(junk);
        {
            RegistryIni reg;
            QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 9);
            // The garbage file is replaced by a valid value, which a new instance reads back as
            // 10.
            reg.writeInteger("PrinterSettings", "FontSize", 10);  // and it can be written over
        }
        RegistryIni reg;
        QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 10);
    }

    // A store an administrator wrote by hand: comments, keys of no use to the program,
    // unquoted strings, saved in Windows-1251 or as UTF-8 with a byte order mark.
    void handWrittenStoresSurviveWrites_data() {
        // Both rows hold the same text in different encodings.
        QTest::addColumn<QByteArray>("file");
        const QString text = QStringLiteral(
            "; Настройки поликлиники №2\r\n"
            "[MedOrgSettings]\r\n"
            "; название как в уставе\r\n"
            "MedOrgName=ГБУЗ \"ГОРОДСКАЯ ПОЛИКЛИНИКА №2\"\r\n"
            "CardPrefix = Б\r\n"
            "Inventory=Кабинет 14\r\n"
            "\r\n"
            "# принтер в регистратуре\r\n"
            "[PrinterSettings]\r\n"
            "FontName=Times New Roman\r\n"
            "FontSize=10\r\n");
        QByteArray cp1251;
        // Basic Cyrillic from U+0410 maps to 0xC0 plus its offset (U+0410 gives 0xC0, U+044F gives
        // 0xFF), and the numero sign to 0xB9. Everything else is ASCII and passes as is, which is
        // all the text below contains.
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u == 0x2116)
                cp1251 += char(0xB9);
            else
                cp1251 += u >= 0x410 ? char(0xC0 + u - 0x410) : char(u);
        }
        QTest::newRow("windows-1251") << cp1251;
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    void handWrittenStoresSurviveWrites() {
        QFETCH(QByteArray, file);
        writeStore(file);
        {
            RegistryIni reg;
            QCOMPARE(reg.readString("MedOrgSettings", "MedOrgName", {}),
                     QStringLiteral("ГБУЗ \"ГОРОДСКАЯ ПОЛИКЛИНИКА №2\""));
            QCOMPARE(reg.readString("MedOrgSettings", "CardPrefix", {}), QStringLiteral("Б"));
            QCOMPARE(reg.readString("PrinterSettings", "FontName", {}),
                     QStringLiteral("Times New Roman"));
            QCOMPARE(reg.readInteger("PrinterSettings", "FontSize", 9), 10);
            reg.writeString("MedOrgSettings", "LpuOGRN", "1027700000001");
            reg.writeInteger("PrinterSettings", "FontSize", 11);
            reg.writeInteger("DB\\Config", "FillType", 2);
        }
        const QByteArray written = storeContents();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(written);
        QVERIFY2(!utf8.hasError(), "the store is written back in UTF-8");
        // Comments, blank lines and untouched unquoted values are kept, CRLF becomes LF and
        // "CardPrefix = Б" loses its spaces. The rewritten FontSize becomes int:11, the new value
        // goes after its section's last value and before the blank line, and the new section is
        // appended last.
        QCOMPARE(text, QStringLiteral("; Настройки поликлиники №2\n"
                                      "[MedOrgSettings]\n"
                                      "; название как в уставе\n"
                                      "MedOrgName=ГБУЗ \"ГОРОДСКАЯ ПОЛИКЛИНИКА №2\"\n"
                                      "CardPrefix=Б\n"
                                      "Inventory=Кабинет 14\n"
                                      "LpuOGRN=\"1027700000001\"\n"
                                      "\n"
                                      "# принтер в регистратуре\n"
                                      "[PrinterSettings]\n"
                                      "FontName=Times New Roman\n"
                                      "FontSize=int:11\n"
                                      "\n"
                                      "[DB\\Config]\n"
                                      "FillType=int:2\n"
                                      "\n"));
        // Read back, written again: nothing grows, nothing is lost.
        RegistryIni().writeInteger("PrinterSettings", "FontSize", 11);
        // Writing the same value again must give exactly the same bytes.
        QCOMPARE(storeContents(), written);
        // Value names are listed in file order, with the added one last.
        QCOMPARE(RegistryIni().readValueNames("MedOrgSettings"),
                 (QStringList{"MedOrgName", "CardPrefix", "Inventory", "LpuOGRN"}));
    }

    void changesOnDiskAreSeenByTheNextView() {
        {
            RegistryIni reg;
            reg.writeString("MedOrgSettings", "CardPrefix", "А");
        }
        // The file is replaced behind the first instance's back, and the next instance must see
        // the replacement.
        writeStore("[MedOrgSettings]\nCardPrefix=\"ИБ\"\n");
        RegistryIni reg;
        QCOMPARE(reg.readString("MedOrgSettings", "CardPrefix", {}), QStringLiteral("ИБ"));
    }

    // The store holds the database and settings passwords: it is its owner's alone, from the
    // first write on, after every rewrite, and a store left readable by others is narrowed.
    void onlyTheOwnerReadsTheStore() {
        const QString path = RegistryIni::storePath();
        const QString folder = QFileInfo(path).absolutePath();
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!QFile::exists(path));
        {
            RegistryIni reg;
            reg.writeString("DB\\Config", "ConnectionString", "Driver=QPSQL;Password=secret");
        }
        // ExeOwner is in the mask, so the file must be exactly owner read and write, while the
        // folder must be owner read, write and execute.
        QCOMPARE(QFile::permissions(path) & (owner | others | QFileDevice::ExeOwner), owner);
        QCOMPARE(QFile::permissions(folder) & (others | owner | QFileDevice::ExeOwner),
                 owner | QFileDevice::ExeOwner);
        // Widened by hand (or by an older version of the program): the next write narrows both.
        QVERIFY(
            QFile::setPermissions(path, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(folder, owner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        RegistryIni reg;
        QCOMPARE(reg.readString("DB\\Config", "ConnectionString", {}),
                 QStringLiteral("Driver=QPSQL;Password=secret"));
        // Two writes are checked, so narrowing holds on a rewrite as well as on the first write
        // after the file was widened.
        for (int write = 0; write < 2; ++write) {
            reg.writeString("MedOrgSettings", "SettingsLock", QString::number(write));
            QCOMPARE(QFile::permissions(path) & (owner | others | QFileDevice::ExeOwner), owner);
            QCOMPARE(QFile::permissions(folder) & (others | owner | QFileDevice::ExeOwner),
                     owner | QFileDevice::ExeOwner);
        }
    }

    void aFailedWriteReportsAndKeepsTheFile() {
        {
            RegistryIni reg;
            reg.writeString("MedOrgSettings", "CardPrefix", "А");
        }
        const QByteArray before = storeContents();
        // A folder where the store cannot be written: its parent is a plain file.
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
        // With XDG_CONFIG_HOME pointing at a plain file, the store's folder cannot be created, so
        // the write must fail.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/blocker"));
        bool thrown = false;
        QString message;
        try {
            RegistryIni reg;
            reg.writeString("MedOrgSettings", "CardPrefix", "Б");
        } catch (const UserError& e) {
            thrown = true;
            message = e.message();
        }
        // The variable is restored before any QVERIFY, because a failing check returns early and
        // would leave it set for later tests.
        qputenv("XDG_CONFIG_HOME", oldHome);
        QVERIFY(thrown);
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось сохранить настройки в файл")),
                 qPrintable(message));
        // The failed write must leave the old file byte for byte and its value readable.
        QCOMPARE(storeContents(), before);
        RegistryIni reg;
        QCOMPARE(reg.readString("MedOrgSettings", "CardPrefix", {}), QStringLiteral("А"));
    }
};

QUENDRAL_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
