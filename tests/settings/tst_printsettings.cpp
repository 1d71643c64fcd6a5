/*
 * Tests loading and saving the program's printing, organisation and data settings through the
 * settings store and the shared system printer. Each test starts from an empty store and a reset
 * printer. Most tests write raw values into the store with RegistryIni, then call LoadSettings,
 * which fills the global ProgramSettings, sets the printer's font and index, and returns the data
 * settings. SaveSettings writes the settings window's values back, and settingsLoadNotices lists
 * each stored value the last load replaced with a default. Helpers build sample values, scramble
 * memory before a load and turn the forbidden bit set back into characters.
 */
#include <QPrinter>
#include <QTest>
#include <cstring>

#include "Certificate.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "Functions.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "Registry.h"
#include "SystemPrinter.h"
#include "TestMain.h"

namespace {

// The settings in memory that the tests load, change and hand to what they test.
ProgramSettings settings;

// Copies the double's 8 bytes into an integer so that QCOMPARE checks bit-for-bit equality instead
// of its fuzzy floating-point comparison. A round trip that turned 0.1 + 0.2 (0.30000000000000004)
// into 0.3 would then fail.
quint64 bits(double d) {
    quint64 b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Section names of the store as the tests write and read them. The same names, followed by a
// backslash and the value name, begin each load notice.
const QString P = QStringLiteral("PrinterSettings");
const QString O = QStringLiteral("MedOrgSettings");
const QString D = QStringLiteral("DB\\Config");

// Something other than every default, so that a load has to overwrite it.
void scrambleMemory() {
    settings.PrintSettings.PrintArea_LeftMargin = 11;
    settings.PrintSettings.PrintArea_TopMargin = 12;
    settings.PrintSettings.TestBoxHeight = 13;
    settings.PrintSettings.TestBoxWidth = 14;
    settings.PrintSettings.mmCellWidth = 15;
    settings.PrintSettings.mmCellHeight = 16;
    settings.PrintSettings.PrintGrid = settings.PrintSettings.NoMarksPrint =
        settings.PrintSettings.NoLastLinePrint = settings.PrintSettings.NoCutOffCouponPrint = true;
    settings.PrintSettings.CardPrefix = QStringLiteral("Z");
    // Every bit of the forbidden set is on, so a load must clear bits as well as set them.
    settings.PrintSettings.ForbiddenSet.set();
    settings.ForbiddenSymbols = QStringLiteral("x");
    settings.OrganisationRequisites = {QStringLiteral("a"), QStringLiteral("b"),
                                       QStringLiteral("c")};
    // The font is held by the shared system printer, not by ProgramSettings, so it is scrambled
    // there.
    PrintFontState& f = systemPrinter().font();
    f.name = QStringLiteral("Courier New");
    f.size = 20;
    f.charset = 204;
    f.color = 255;
    f.style = 15;
}

// Walks the 256 codes in ascending order, so the result is sorted by code, not by typed order. The
// set built from "№ ( )" reads back as "()№" because both brackets have codes below 0x80 and № is
// held at a higher code.
QString forbiddenChars() {
    QString s;
    for (int code = 0; code < 256; ++code)
        if (settings.PrintSettings.ForbiddenSet.test(code)) {
            // Back from the byte to the character for the codes the tests use.
            s += code < 0x80 ? QChar(code) : (code == 0xB9 ? QChar(0x2116) : QChar(0xFFFD));
        }
    return s;
}

// Values for the settings window that differ from every default and include cases a load must
// normalise. They have runs of spaces and outer spaces in the requisites, Cyrillic text, and
// doubles with no exact short decimal form.
SettingsWindowValues sampleValues() {
    SettingsWindowValues v;
    v.PrintArea_LeftMargin = 3.5;
    v.PrintArea_TopMargin = 2.25;
    v.TestBoxHeight = 291.0;
    v.TestBoxWidth = 203.5;
    v.CellWidth = 0.1 + 0.2;  // no short decimal form
    v.CellHeight = 1.0 / 3.0;
    v.PrintGrid = true;
    v.NoMarksPrint = false;
    v.NoLastLinePrint = true;
    v.NoCutOffCouponPrint = true;
    // The doubled spaces inside these two values and the outer spaces around them are expected
    // back collapsed and trimmed.
    v.MedOrgName = QStringLiteral("ГБУЗ  \"Городская   больница №1\"");
    v.MedOrgAddress = QStringLiteral(" г. Пермь, ул. Ленина, 1 ");
    v.LpuOGRN = QStringLiteral("1025900000001");
    v.CardPrefix = QStringLiteral("АМБ-");
    v.ForbiddenSymbols = QStringLiteral("№ ( )");
    v.SaveType = 1;
    v.FillType = 2;
    return v;
}

// Builds the expected text of one load notice: section and value name joined by a backslash, the
// stored text in quotes, then the default with its unit. For example, notice("PrinterSettings",
// "FontSize", "крупный", "9 пт").
QString notice(const char* section, const char* name, const QString& stored, const QString& def) {
    return QStringLiteral(
               "%1\\%2 = \"%3\": значение вне допустимых пределов, взято значение по "
               "умолчанию %4")
        .arg(QLatin1String(section), QLatin1String(name), stored, def);
}

}  // namespace

class TestPrintSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test. The empty store and the reset printer keep each test from seeing
    // what an earlier one saved or loaded.
    void init() {
        clearSettingsStore();
        systemPrinter().reset();
    }

    void firstStartGivesEveryDefault() {
        // Scrambled first, so each default checked below must have been written by LoadSettings
        // from an empty store.
        scrambleMemory();
        const DataSettings data = LoadSettings(settings);
        const TPrintSettings& s = settings.PrintSettings;
        QCOMPARE(s.PrintArea_LeftMargin, 0.0);
        QCOMPARE(s.PrintArea_TopMargin, 0.0);
        QCOMPARE(s.TestBoxHeight, 289.0);
        QCOMPARE(s.TestBoxWidth, 202.0);
        QCOMPARE(s.mmCellWidth, 4.0);
        QCOMPARE(s.mmCellHeight, 5.0);
        QVERIFY(!s.PrintGrid && !s.NoMarksPrint && !s.NoLastLinePrint && !s.NoCutOffCouponPrint);
        QCOMPARE(s.CardPrefix, QStringLiteral("А"));
        QCOMPARE(s.CardPrefix.at(0).unicode(), ushort(0x0410));  // Cyrillic, not Latin A
        QCOMPARE(settings.ForbiddenSymbols, QStringLiteral("\" ' ; : ? ! - \\ + < > . ,"));
        // Thirteen bits for the thirteen symbols of the default list. The spaces between them only
        // separate and set no bit, as the check on ' ' below confirms.
        QCOMPARE(int(s.ForbiddenSet.count()), 13);
        for (const QChar c : QStringLiteral("\"';:?!-\\+<>.,"))
            QVERIFY(isForbidden(settings.PrintSettings.ForbiddenSet, c));
        QVERIFY(!isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char(' ')));
        QCOMPARE(int(data.SaveType), 0);
        QCOMPARE(int(data.FillType), 0);
        QCOMPARE(settings.OrganisationRequisites.MedOrgName, QString());
        QCOMPARE(settings.OrganisationRequisites.MedOrgAddress, QString());
        QCOMPARE(settings.OrganisationRequisites.LpuOGRN, QString());
        const PrintFontState& f = systemPrinter().font();
        QCOMPARE(f.name, QStringLiteral("Arial"));
        QCOMPARE(f.size, 9);
        QCOMPARE(f.charset, 1);
        QCOMPARE(f.color, 0);
        QCOMPARE(f.style, 0);
        QCOMPARE(f.toColor(), QColor(Qt::black));
        // An index of -1 means no particular printer is chosen, which the printer-index test
        // treats as the default printer.
        QCOMPARE(systemPrinter().printerIndex(), -1);
    }

    void saveThenLoadGivesBackEveryValue() {
        // The font is not among the sample window values. It is set on the shared printer before
        // the save, and the load below expects it back from the store.
        PrintFontState& f = systemPrinter().font();
        f = PrintFontState();
        f.name = QStringLiteral("Courier New");
        f.size = 11;
        f.charset = 0x1CC;  // stored as its low byte
        // Colour 0x0000FF comes back from toColor as QColor(255, 0, 0), so the low byte of the
        // stored value is the red component.
        f.color = 0x0000FF;
        f.setStyle(PrintFontState::Bold, true);
        f.setStyle(PrintFontState::Underline, true);
        const SettingsWindowValues v = sampleValues();
        SaveSettings(v);

        // Scrambling between save and load means each value compared below comes from the store,
        // not from memory left by the save.
        scrambleMemory();
        const DataSettings data = LoadSettings(settings);
        const TPrintSettings& s = settings.PrintSettings;
        // Compared by bits, so saving and loading must give back each double exactly.
        QCOMPARE(bits(s.PrintArea_LeftMargin), bits(v.PrintArea_LeftMargin));
        QCOMPARE(bits(s.PrintArea_TopMargin), bits(v.PrintArea_TopMargin));
        QCOMPARE(bits(s.TestBoxHeight), bits(v.TestBoxHeight));
        QCOMPARE(bits(s.TestBoxWidth), bits(v.TestBoxWidth));
        QCOMPARE(bits(s.mmCellWidth), bits(0.1 + 0.2));
        QCOMPARE(bits(s.mmCellHeight), bits(1.0 / 3.0));
        QVERIFY(s.PrintGrid);
        QVERIFY(!s.NoMarksPrint);
        QVERIFY(s.NoLastLinePrint);
        QVERIFY(s.NoCutOffCouponPrint);
        // The sample's doubled spaces come back as one, and the address loses its outer spaces.
        QCOMPARE(settings.OrganisationRequisites.MedOrgName,
                 QStringLiteral("ГБУЗ \"Городская больница №1\""));
        QCOMPARE(settings.OrganisationRequisites.MedOrgAddress,
                 QStringLiteral("г. Пермь, ул. Ленина, 1"));
        QCOMPARE(settings.OrganisationRequisites.LpuOGRN, QStringLiteral("1025900000001"));
        QCOMPARE(s.CardPrefix, QStringLiteral("АМБ-"));
        QCOMPARE(settings.ForbiddenSymbols, QStringLiteral("№ ( )"));
        QCOMPARE(int(data.SaveType), 1);
        QCOMPARE(int(data.FillType), 2);
        const PrintFontState& g = systemPrinter().font();
        QCOMPARE(g.name, QStringLiteral("Courier New"));
        QCOMPARE(g.size, 11);
        QCOMPARE(g.charset, 0xCC);
        QCOMPARE(g.color, 0x0000FF);
        QCOMPARE(g.style, PrintFontState::Bold | PrintFontState::Underline);
        QCOMPARE(g.toColor(), QColor(255, 0, 0));
        QCOMPARE(systemPrinter().printerIndex(), -1);

        // The stored forms a person reading the store recognises.
        RegistryIni ini;
        // Read straight from the store: the charset is held as its low byte, 0x1CC becoming 0xCC.
        // The name is already collapsed there, so the normalising is done before writing as well.
        QCOMPARE(ini.readInteger(P, QStringLiteral("FontCharset"), -1), 0xCC);
        QCOMPARE(ini.readString(O, QStringLiteral("MedOrgName"), QString()),
                 QStringLiteral("ГБУЗ \"Городская больница №1\""));
        QCOMPARE(ini.readString(O, QStringLiteral("CardPrefix"), QString()),
                 QStringLiteral("АМБ-"));
        QCOMPARE(ini.readInteger(D, QStringLiteral("FillType"), -1), 2);
    }

    void saveWritesInItsOrderAndTouchesNothingElse() {
        RegistryIni ini;
        // Values SaveSettings does not write, stored beforehand, must survive the save untouched.
        ini.writeString(O, QStringLiteral("SettingsLock"), QStringLiteral("secret"));
        ini.writeInteger(P, QStringLiteral("ViewScale"), 5);
        SaveSettings(sampleValues());
        // Names that already existed keep their place first. Every name the save writes follows in
        // its fixed order, including PrinterIndex and PrinterName, which are not among the window
        // values.
        QCOMPARE(ini.readValueNames(P), (QStringList{"ViewScale",
                                                     "PrintArea_LeftMargin",
                                                     "PrintArea_TopMargin",
                                                     "TestBoxHeight",
                                                     "TestBoxWidth",
                                                     "mmCellWidth",
                                                     "mmCellHeight",
                                                     "PrinterIndex",
                                                     "PrinterName",
                                                     "FontName",
                                                     "FontSize",
                                                     "FontCharset",
                                                     "FontColor",
                                                     "FontBold",
                                                     "FontItalic",
                                                     "FontUnderline",
                                                     "FontStrikeOut",
                                                     "PrintGrid",
                                                     "NoMarksPrint",
                                                     "NoLastLinePrint",
                                                     "NoCutOffCouponPrint"}));
        QCOMPARE(ini.readValueNames(O), (QStringList{"SettingsLock", "MedOrgName", "MedOrgAddress",
                                                     "LpuOGRN", "CardPrefix", "ForbiddenSymbols"}));
        // After a save into an empty data section it holds exactly SaveType and FillType.
        QCOMPARE(ini.readValueNames(D), (QStringList{"SaveType", "FillType"}));
        QCOMPARE(ini.readString(O, QStringLiteral("SettingsLock"), QString()),
                 QStringLiteral("secret"));
        QCOMPARE(ini.readInteger(P, QStringLiteral("ViewScale"), 0), 5);
    }

    void requisitesAreCollapsedAndCut() {
        RegistryIni ini;
        // Three raw requisites: a name with runs of spaces, an address of 50 characters and an
        // LpuOGRN of 20 digits.
        ini.writeString(O, QStringLiteral("MedOrgName"), QStringLiteral("  ГБУЗ   ГКБ  "));
        ini.writeString(O, QStringLiteral("MedOrgAddress"), QString(50, QChar(0x0416)));
        ini.writeString(O, QStringLiteral("LpuOGRN"), QStringLiteral("12345678901234567890"));
        LoadSettings(settings);
        // Loading collapses the name to "ГБУЗ ГКБ", cuts the address from 50 to 38 characters, and
        // keeps only the first 15 of LpuOGRN's 20 digits.
        QCOMPARE(settings.OrganisationRequisites.MedOrgName, QStringLiteral("ГБУЗ ГКБ"));
        QCOMPARE(settings.OrganisationRequisites.MedOrgAddress, QString(38, QChar(0x0416)));
        QCOMPARE(settings.OrganisationRequisites.LpuOGRN, QStringLiteral("123456789012345"));
        // A blank filled with them carries them; filling a blank, of either part, leaves the
        // requisites of the settings as they were loaded.
        Certificate c;
        // Copies each organisation field the catalogue lists into the certificate, looked up by
        // its placeholder in the loaded requisites.
        for (const OrganisationField& o : FieldCatalogue::organisationFields())
            c.setOrganisation(o.placeholder, organisationRequisite(settings.OrganisationRequisites,
                                                                   o.placeholder));
        // With 2 as the part, the organisation name goes into its blank field padded with spaces
        // to 38 characters, the same width the address is cut to.
        QCOMPARE(FillBlank(c, 2, settings.PrintSettings)[BF::OrgName],
                 QStringLiteral("ГБУЗ ГКБ").leftJustified(38));
        // Puts a different LpuOGRN on the certificate, then fills with 0 and then with 1. The
        // checks below show that neither call writes back into the loaded requisites.
        c.setOrganisation(QStringLiteral("{ЛПУ_ОГРН}"), QStringLiteral("1-2"));
        FillBlank(c, 0, settings.PrintSettings);
        FillBlank(c, 1, settings.PrintSettings);
        QCOMPARE(settings.OrganisationRequisites.MedOrgName, QStringLiteral("ГБУЗ ГКБ"));
        QCOMPARE(settings.OrganisationRequisites.LpuOGRN, QStringLiteral("123456789012345"));
    }

    void forbiddenSetFollowsTheTypedCharacters() {
        SettingsWindowValues v = sampleValues();
        v.ForbiddenSymbols = QStringLiteral("№ ( )");
        SaveSettings(v);
        LoadSettings(settings);
        // Three bits for the three typed characters. The spaces between them set none.
        QCOMPARE(int(settings.PrintSettings.ForbiddenSet.count()), 3);
        QCOMPARE(forbiddenChars(), QStringLiteral("()№"));
        // '-' is in the default list but not in the typed one, so the set follows what was saved,
        // not the defaults.
        QVERIFY(!isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char('-')));
        // "(" taken out and saved: printed again.
        v.ForbiddenSymbols = QStringLiteral("№ )");
        // Saving and loading again rebuilds the set, so the bit for "(" is cleared rather than
        // kept from the previous load.
        SaveSettings(v);
        LoadSettings(settings);
        QVERIFY(!isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char('(')));
        QVERIFY(isForbidden(settings.PrintSettings.ForbiddenSet, QChar(0x2116)));
        TBlankFields blank;
        // Here "№" and ")" are forbidden and "(" is allowed, so "(№1)" is put as "( 1". The №
        // gives way to a space while the bracket stays, and the field is padded to 28 characters.
        PutField(blank, BF::Surname, QStringLiteral("(№1)"), false,
                 settings.PrintSettings.ForbiddenSet);
        QCOMPARE(blank[BF::Surname], QStringLiteral("( 1").leftJustified(28));
    }

    void forbiddenSetNeverHoldsTheSpace() {
        // Spaces around and between the letters set no bit, so two letters give two bits.
        BuildForbiddenSet(settings.PrintSettings, QStringLiteral("   a  b "));
        QCOMPARE(int(settings.PrintSettings.ForbiddenSet.count()), 2);
        QVERIFY(!isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char(' ')));
        // An empty list clears every bit rather than leaving the previous two.
        BuildForbiddenSet(settings.PrintSettings, QString());
        QCOMPARE(int(settings.PrintSettings.ForbiddenSet.count()), 0);
    }

    void eachStyleBitIsSetOrClearedOnItsOwn() {
        RegistryIni ini;
        // Only Bold and Italic are written. Underline and StrikeOut are absent from the store.
        ini.writeBool(P, QStringLiteral("FontBold"), true);
        ini.writeBool(P, QStringLiteral("FontItalic"), false);
        // Whatever style value was on before, the load leaves exactly Bold. Flags absent from the
        // store therefore read as cleared, not as left unchanged.
        for (int before : {0, 2, 15, 10}) {
            systemPrinter().font().style = before;
            LoadSettings(settings);
            const PrintFontState& f = systemPrinter().font();
            QCOMPARE(f.style, int(PrintFontState::Bold));
            QVERIFY(f.toFont().bold());
            QVERIFY(!f.toFont().italic());
        }
        // setStyle changes one bit at a time: setting Bold and clearing StrikeOut leaves Italic as
        // it was.
        PrintFontState f;
        f.style = PrintFontState::Italic | PrintFontState::StrikeOut;
        f.setStyle(PrintFontState::Bold, true);
        f.setStyle(PrintFontState::StrikeOut, false);
        QCOMPARE(f.style, PrintFontState::Italic | PrintFontState::Bold);
    }

    void printerIndexTheSystemRefusesSelectsTheDefault() {
        // Number of printers the system lists. An index equal to it is one past the last.
        const int installed = int(SystemPrinter::printerNames().size());
        RegistryIni ini;
        // An index past the end, a small positive one and two negative ones all end as -1 after
        // the load.
        for (int index : {installed + 5, 7, -2, -100}) {
            ini.writeInteger(P, QStringLiteral("PrinterIndex"), index);
            LoadSettings(settings);
            QCOMPARE(systemPrinter().printerIndex(), -1);
        }
        // setPrinterIndex refuses one past the last index and accepts -1.
        QVERIFY(!systemPrinter().setPrinterIndex(installed));
        QVERIFY(systemPrinter().setPrinterIndex(-1));
    }

    void noPrinterMeansZeroPageAndAClearError() {
        // Without an installed printer the printer object prints into a file, once named.
        if (!SystemPrinter::printerNames().isEmpty()) QSKIP("this machine has printers");
        QPrinter& p = systemPrinter().printer();
        // With no installed printer and an empty output file name there is nothing to print into.
        // The printer is unreachable, and its page measures 0 by 0 pixels.
        p.setOutputFileName(QString());
        QVERIFY(!systemPrinter().reachable());
        QCOMPARE(systemPrinter().pageWidthPx(), 0);
        QCOMPARE(systemPrinter().pageHeightPx(), 0);
        // ensureReachable must throw UserError with the unreachable-printer text at the start of
        // its message. Returning normally fails the test.
        try {
            systemPrinter().ensureReachable();
            QFAIL("no error for an unreachable printer");
        } catch (const UserError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Принтер недоступен")));
        }
        // PDF output with a file name in the test temp directory makes the same printer reachable,
        // with a page width above zero.
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(testTempDir() + QStringLiteral("/x.pdf"));
        QVERIFY(systemPrinter().reachable());
        QVERIFY(systemPrinter().pageWidthPx() > 0);
    }

    void badStoredValuesReadAsDefaults() {
        RegistryIni ini;
        // One bad stored value per setting: text where a number belongs, an overflowing 1e999, an
        // empty string, zero, nan and 1e300. Text or fractions are also written where a flag or an
        // integer belongs.
        ini.writeString(P, QStringLiteral("PrintArea_LeftMargin"), QStringLiteral("три"));
        ini.writeString(P, QStringLiteral("PrintArea_TopMargin"), QStringLiteral("1e999"));
        ini.writeString(P, QStringLiteral("TestBoxHeight"), QString());
        ini.writeFloat(P, QStringLiteral("TestBoxWidth"), 0);
        ini.writeString(P, QStringLiteral("mmCellWidth"), QStringLiteral("nan"));
        ini.writeFloat(P, QStringLiteral("mmCellHeight"), 1e300);
        ini.writeString(P, QStringLiteral("PrintGrid"), QStringLiteral("может быть"));
        ini.writeString(P, QStringLiteral("PrinterIndex"), QStringLiteral("первый"));
        ini.writeString(P, QStringLiteral("FontName"), QStringLiteral("  "));
        ini.writeString(P, QStringLiteral("FontSize"), QStringLiteral("крупный"));
        ini.writeString(P, QStringLiteral("FontCharset"), QStringLiteral("1.5"));
        ini.writeFloat(P, QStringLiteral("FontColor"), 2.5);
        ini.writeString(D, QStringLiteral("SaveType"), QStringLiteral("база"));
        ini.writeInteger(D, QStringLiteral("FillType"), 258);
        const DataSettings data = LoadSettings(settings);
        QCOMPARE(settings.PrintSettings.PrintArea_LeftMargin, 0.0);
        QCOMPARE(settings.PrintSettings.PrintArea_TopMargin, 0.0);
        QCOMPARE(settings.PrintSettings.TestBoxHeight, 289.0);
        QCOMPARE(settings.PrintSettings.TestBoxWidth, 0.0);  // a zero frame is kept as stored
        QCOMPARE(settings.PrintSettings.mmCellWidth, 4.0);
        QCOMPARE(settings.PrintSettings.mmCellHeight, 5.0);
        // The unreadable flag, printer index, font name, charset and colour also fall back. The
        // notice list below shows they do so without a notice, as does the zero width.
        QVERIFY(!settings.PrintSettings.PrintGrid);
        QCOMPARE(systemPrinter().printerIndex(), -1);
        const PrintFontState& f = systemPrinter().font();
        QCOMPARE(f.name, QStringLiteral("Arial"));
        QCOMPARE(f.size, 9);
        QCOMPARE(f.charset, 1);
        QCOMPARE(f.color, 0);
        QCOMPARE(int(data.SaveType), 0);
        QCOMPARE(int(data.FillType), 0);
        // Each replaced value is named with what was stored and what is used instead.
        QCOMPARE(settingsLoadNotices(),
                 (QStringList{
                     notice("PrinterSettings", "PrintArea_LeftMargin", "три", "0 мм"),
                     notice("PrinterSettings", "PrintArea_TopMargin", "1e999", "0 мм"),
                     notice("PrinterSettings", "TestBoxHeight", "", "289 мм"),
                     notice("PrinterSettings", "mmCellWidth", "nan", "4 мм"),
                     notice("PrinterSettings", "mmCellHeight", "1e+300", "5 мм"),
                     notice("PrinterSettings", "FontSize", "крупный", "9 пт"),
                     notice("DB\\Config", "SaveType", "база", "0 (\"1. Файл на диске\")"),
                     notice("DB\\Config", "FillType", "258", "0 (\"1. Только ЛН\")"),
                 }));

        // Frames that are no measurement: negative, absurd.
        ini.writeFloat(P, QStringLiteral("TestBoxWidth"), -202);
        // 1e12 mm is no page size, so the height reverts to 289, while the width of -202 reads
        // back as 202.
        ini.writeFloat(P, QStringLiteral("TestBoxHeight"), 1e12);
        // A font size of 0 reads as the default 9.
        ini.writeInteger(P, QStringLiteral("FontSize"), 0);
        LoadSettings(settings);
        QCOMPARE(settings.PrintSettings.TestBoxWidth, 202.0);
        QCOMPARE(settings.PrintSettings.TestBoxHeight, 289.0);
        QCOMPARE(systemPrinter().font().size, 9);
    }

    // One value out of range (hand-edited) reads as its default; the others stay as stored.
    void anOutOfRangeValueLeavesTheOthers() {
        RegistryIni ini;
        // 3 is out of range for FillType, while 2 is accepted further down.
        ini.writeInteger(D, QStringLiteral("FillType"), 3);
        ini.writeInteger(D, QStringLiteral("SaveType"), 1);
        ini.writeFloat(P, QStringLiteral("PrintArea_LeftMargin"), 4.5);
        ini.writeFloat(P, QStringLiteral("TestBoxHeight"), 285);
        ini.writeInteger(P, QStringLiteral("FontSize"), 11);
        ini.writeString(O, QStringLiteral("CardPrefix"), QStringLiteral("Б"));
        const DataSettings data = LoadSettings(settings);
        QCOMPARE(int(data.FillType), 0);
        QCOMPARE(int(data.SaveType), 1);
        QCOMPARE(settings.PrintSettings.PrintArea_LeftMargin, 4.5);
        QCOMPARE(settings.PrintSettings.TestBoxHeight, 285.0);
        QCOMPARE(systemPrinter().font().size, 11);
        QCOMPARE(settings.PrintSettings.CardPrefix, QStringLiteral("Б"));
        // Exactly one notice, for FillType alone; the other values were read as stored.
        QCOMPARE(settingsLoadNotices(),
                 QStringList{notice("DB\\Config", "FillType", "3", "0 (\"1. Только ЛН\")")});
        ini.writeInteger(D, QStringLiteral("FillType"), 2);
        // Each load rebuilds the notices. Once FillType is valid the list is empty rather than
        // still holding the old notice.
        const DataSettings again = LoadSettings(settings);
        QCOMPARE(int(again.FillType), 2);
        QVERIFY(settingsLoadNotices().isEmpty());
    }

    // A frame of 0 mm saved after "Да" to the warning reads back as 0, and printing says why it
    // cannot go on.
    void aConfirmedZeroFrameStaysAndRefusesPrinting() {
        // Other fields stay as SettingsWindowValues constructs them. Only the frame and the cell
        // width are set.
        SettingsWindowValues v;
        v.TestBoxHeight = 0;
        v.TestBoxWidth = 202;
        v.CellWidth = 4;
        SaveSettings(v);
        LoadSettings(settings);
        // A zero height is stored and read back as zero, with no notice, unlike the negative or
        // huge frames of the previous tests.
        QCOMPARE(settings.PrintSettings.TestBoxHeight, 0.0);
        QCOMPARE(settings.PrintSettings.TestBoxWidth, 202.0);
        QVERIFY(settingsLoadNotices().isEmpty());
        // frameSizeProblem names the zero height and tells how to measure the frame. An empty
        // result means printing may go on.
        QCOMPARE(frameSizeProblem(settings.PrintSettings),
                 QStringLiteral("Печать невозможна: в настройках принтера высота рамки тестовой "
                                "страницы равна 0 мм, и бланк не может быть размещен на листе.\r\n"
                                "Распечатайте тестовую страницу (\"Настройка параметров...\", "
                                "кнопка \"Тест\"), измерьте рамку и введите ее размеры."));
        settings.PrintSettings.TestBoxHeight = 289;
        QVERIFY(frameSizeProblem(settings.PrintSettings).isEmpty());
    }

    void aHugeForbiddenListLoads() {
        QString huge;
        // One character each, from U+0020 upward. 10000 stays below 0x3000, so the modulo never
        // wraps and the list runs from the space to U+272F, covering 'A', Ж and the space.
        for (int i = 0; i < 10000; ++i) huge += QChar(0x20 + i % 0x3000);
        RegistryIni ini;
        ini.writeString(O, QStringLiteral("ForbiddenSymbols"), huge);
        LoadSettings(settings);
        // The whole list is kept in ForbiddenSymbols, not cut.
        QCOMPARE(settings.ForbiddenSymbols.size(), 10000);
        QVERIFY(isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char('A')));
        QVERIFY(isForbidden(settings.PrintSettings.ForbiddenSet, QChar(0x0416)));  // Ж
        // The space is in the list as its first character, yet it stays allowed.
        QVERIFY(!isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char(' ')));
        // Characters the code page lacks count as "?".
        QVERIFY(isForbidden(settings.PrintSettings.ForbiddenSet, QLatin1Char('?')));
    }
};

QUENDRAL_TEST_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
