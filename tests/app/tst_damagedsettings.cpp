#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>

#include "FieldCatalogue.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "SystemPrinter.h"
#include "TestMain.h"

namespace {

void writeStore(const QByteArray& data) {
    QDir().mkpath(QFileInfo(RegistryIni::storePath()).absolutePath());
    QFile f(RegistryIni::storePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray storeContents() {
    QFile f(RegistryIni::storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray wellFormed() {
    return QByteArrayLiteral(
        "[PrinterSettings]\n"
        "PrintArea_LeftMargin=double:3.5\n"
        "TestBoxWidth=double:203.5\n"
        "FontName=\"Courier New\"\n"
        "FontSize=int:11\n"
        "PrintGrid=int:1\n"
        "\n[MedOrgSettings]\n"
        "MedOrgName=\"ГБУЗ ГОРОДСКАЯ БОЛЬНИЦА № 1\"\n"
        "CardPrefix=\"Б\"\n"
        "\n[DB\\Config]\n"
        "FillType=int:2\n"
        "TryToConnectADO=int:1\n"
        "ConnectionString=\"Driver=QSQLITE;Database=/nonexistent-folder/register.sqlite\"\n");
}

}  // namespace

// The program starts from a settings store that was truncated, overwritten with binary data or
// edited by hand with values of the wrong kind: what can be read is used, the rest takes its
// default, and the main window opens.
class TestDamagedSettings : public QObject {
    Q_OBJECT

    // Starts the program's windows as the program does; returns the messages it showed.
    QStringList start() {
        ScriptedPrompter prompts;
        systemPrinter().reset();
        createApplicationWindows();
        appWindows().main->show();
        if (!QTest::qWaitForWindowExposed(appWindows().main)) return {QStringLiteral("not shown")};
        return prompts.messageTexts();
    }

    TfrmMain* m() const { return appWindows().main; }

private slots:
    void cleanup() { destroyApplicationWindows(); }

    void aTruncatedStore() {
        clearSettingsStore();
        QByteArray data = wellFormed();
        data.truncate(data.indexOf("CardPrefix") + 15);  // cut inside a quoted value
        writeStore(data);
        start();
        QCOMPARE(settingsInEffect().PrintSettings.PrintArea_LeftMargin, 3.5);
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth, 203.5);
        QCOMPARE(systemPrinter().font().name, QStringLiteral("Courier New"));
        QCOMPARE(systemPrinter().font().size, 11);
        QVERIFY(settingsInEffect().PrintSettings.PrintGrid);
        QCOMPARE(settingsInEffect().PrintSettings.CardPrefix,
                 QStringLiteral("Б"));                            // the unclosed quote: the rest
        QCOMPARE(int(dataInEffect().FillType), 0);                // the section never arrived
        QVERIFY(appWindows().main->isVisible());
        QCOMPARE(appWindows().main->pageControl()->count(), kTabCount);
    }

    void aBinaryStore() {
        clearSettingsStore();
        QByteArray junk;
        for (int i = 0; i < 100000; ++i) junk.append(char((i * 2654435761u) >> 24));
        writeStore(junk);
        const QStringList messages = start();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth, 202.0);
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxHeight, 289.0);
        QCOMPARE(settingsInEffect().PrintSettings.mmCellWidth, 4.0);
        QCOMPARE(settingsInEffect().PrintSettings.CardPrefix, QStringLiteral("А"));
        QCOMPARE(settingsInEffect().ForbiddenSymbols,
                 QStringLiteral("\" ' ; : ? ! - \\ + < > . ,"));
        QCOMPARE(int(dataInEffect().SaveType), 0);
        QCOMPARE(int(dataInEffect().FillType), 0);
        QVERIFY(appWindows().main->isVisible());
    }

    void valuesOfTheWrongKind() {
        clearSettingsStore();
        writeStore(
            "[PrinterSettings]\n"
            "TestBoxWidth=\"широкая\"\n"
            "TestBoxHeight=int:0\n"
            "mmCellWidth=double:-4\n"
            "FontSize=\"крупный\"\n"
            "FontName=int:5\n"
            "PrintGrid=\"да\"\n"
            "PrinterIndex=double:1e300\n"
            "[MedOrgSettings]\n"
            "ForbiddenSymbols=int:7\n"
            "CardPrefix=double:1.5\n"
            "[DB\\Config]\n"
            "FillType=\"два\"\n"
            "SaveType=int:258\n"
            "TryToConnectADO=\"истина\"\n");
        const QStringList messages = start();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth, 202.0);
        // A frame of 0 mm is a value as saved (after "Да" to the warning): kept, and printing
        // refuses it.
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxHeight, 0.0);
        QCOMPARE(systemPrinter().font().size, 9);
        // The values of no use are named for the settings window to say.
        QCOMPARE(settingsLoadNotices().size(), 4);  // TestBoxWidth, FontSize, FillType, SaveType
        QVERIFY(!settingsInEffect().PrintSettings.PrintGrid);
        QCOMPARE(int(dataInEffect().FillType), 0);
        QCOMPARE(int(dataInEffect().SaveType), 0);
        QVERIFY(appWindows().main->isVisible());
        // Every tab of the medical part is shown for the default fill type.
        QVERIFY(appWindows().main->pageControl()->isTabVisible(int(FieldTab::Patient)));
    }

    // A stored value the program cannot use (a case-history prefix the field would change, a
    // line of absurd length) is named once and read as its default; the values around it load,
    // and the line stays in the store as it stands until that value is saved anew.
    void unusableValuesReadAsDefaults_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("named");
        const QString prefix = QStringLiteral("MedOrgSettings\\CardPrefix = \"");
        QTest::newRow("small letter") << QByteArray("CardPrefix=\"\xD0\xB0\"\n") << prefix + "а\"";
        QTest::newRow("small and capital")
            << QByteArray("CardPrefix=\"\xD0\x90\xD0\xB1\"\n") << prefix + "Аб\"";
        QTest::newRow("control character") << QByteArray("CardPrefix=\"\\t\"\n") << prefix + "\t\"";
        QTest::newRow("longer than the window takes")
            << QByteArray("CardPrefix=\"ABCDEFGHIJKLMNOP\"\n") << prefix + "ABCDEFGHIJKLMNOP\"";
        QTest::newRow("a value of 3 MiB")
            << "CardPrefix=\"" + QByteArray(3 << 20, 'A') + "\"\n"
            << QStringLiteral("MedOrgSettings\\CardPrefix (строка %1 байт)").arg((3 << 20) + 13);
        QTest::newRow("3 MiB of binary garbage") << QByteArray(3 << 20, '\x01') + "\n"
                                                 << QStringLiteral("MedOrgSettings\\? (строка");
    }
    void unusableValuesReadAsDefaults() {
        QFETCH(QByteArray, line);
        QFETCH(QString, named);
        clearSettingsStore();
        writeStore("[MedOrgSettings]\nMedOrgName=\"ГБУЗ\"\n" + line +
                   "LpuOGRN=\"1027700000000\"\n[DB\\Config]\nFillType=int:2\n");
        ProgramSettings loaded;
        const DataSettings data = LoadSettings(loaded);
        QCOMPARE(loaded.PrintSettings.CardPrefix, QStringLiteral("А"));
        QCOMPARE(loaded.OrganisationRequisites.MedOrgName, QStringLiteral("ГБУЗ"));
        QCOMPARE(loaded.OrganisationRequisites.LpuOGRN, QStringLiteral("1027700000000"));
        QCOMPARE(int(data.FillType), 2);
        QCOMPARE(settingsLoadNotices().size(), 1);
        QVERIFY2(settingsLoadNotices().first().startsWith(named),
                 qPrintable(settingsLoadNotices().first()));
        // The window puts the default prefix in front of a number loaded or typed, once.
        start();
        m()->setFieldText(QStringLiteral("edHistoryNumber"), QStringLiteral("123"));
        QCOMPARE(m()->fieldText(QStringLiteral("edHistoryNumber")), QStringLiteral("А123"));
        // Another value written keeps the line; the value written anew replaces it.
        RegistryIni().writeString("MedOrgSettings", "MedOrgAddress", QStringLiteral("УЛ. ЛЕНИНА"));
        QVERIFY(storeContents().contains(line));
        RegistryIni().writeString("MedOrgSettings", "CardPrefix", QStringLiteral("Б"));
        LoadSettings(loaded);
        QCOMPARE(loaded.PrintSettings.CardPrefix, QStringLiteral("Б"));
        QCOMPARE(loaded.OrganisationRequisites.MedOrgName, QStringLiteral("ГБУЗ"));
    }

    void anUnreachableDatabaseStillOpensTheWindow() {
        clearSettingsStore();
        writeStore(wellFormed());
        const QStringList messages = start();
        // The automatic connection fails with its own message; the program goes on.
        QCOMPARE(messages.size(), 1);
        QVERIFY(appWindows().main->isVisible());
        QCOMPARE(int(dataInEffect().FillType), 2);
    }
};

QUENDRAL_TEST_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
