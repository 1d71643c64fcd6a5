/*
 * Loads the print, font, organisation and data settings from the settings store into memory and
 * saves the settings window's values back in one batch. Each numeric value read is checked against
 * its range, and a value replaced by its default leaves a notice. Besides the shared calibration
 * under PrinterSettings, a printer may keep its own under a Calibration sub-section, and
 * calibrationFor chooses between these and the printable area a destination reports. The notices
 * and the stored printer are file-level state that every loadStoredSettings call rewrites.
 */
#include "PrintSettings.h"

#include <QLocale>
#include <cmath>

#include "FieldCatalogue.h"
#include "Registry.h"
#include "TextUtils.h"

namespace {

const QString kPrinterSection = QStringLiteral("PrinterSettings");
const QString kOrgSection = QStringLiteral("MedOrgSettings");
const QString kDbSection = QStringLiteral("DB\\Config");

// The organisation's requisites by their names in the store.
const char* const kRequisiteNames[] = {"MedOrgName", "MedOrgAddress", "LpuOGRN"};

// What LoadSettings found out of range, for the settings window to say.
QStringList g_notices;
// The printer the store names, as the latest load read it.
StoredPrinter g_storedPrinter;

// Reads the raw text of a value, used only to quote it in a notice.
QString storedText(const RegistryIni& ini, const QString& section, const QString& name) {
    return ini.readString(section, name, QString());
}

// A stored value that is out of its range (or no value of its kind) is noted and read as its
// default; the other settings load as they are.
void notice(const RegistryIni& ini, const QString& section, const QString& name,
            const QString& def) {
    // For example, a stored TestBoxHeight of "abc" gives a line beginning
    // PrinterSettings\TestBoxHeight = "abc" and ending with the default 289 мм.
    g_notices << QStringLiteral(
                     "%1\\%2 = \"%3\": значение вне допустимых пределов, "
                     "взято значение по умолчанию %4")
                     .arg(section, name, storedText(ini, section, name), def);
}

// Shortest form that reads back the same: 289 gives "289 мм" and 4.5 gives "4.5 мм".
QString mmText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" мм");
}

// A stored double, or the default when it is missing, unreadable, or fails `ok`.
double checkedFloat(const RegistryIni& ini, const QString& section, const QString& name, double def,
                    bool (*ok)(double)) {
    // A missing value takes its default without a notice. Only a present but bad value is noted.
    if (!ini.valueExists(section, name)) return def;
    // Reading twice with different fallbacks tells an unreadable value from a stored one. Text
    // "abc" gives a = 1 and b = 2 and is noted, while a stored 1 gives 1 both times and is kept.
    const double a = ini.readFloat(section, name, 1);
    const double b = ini.readFloat(section, name, 2);
    if (a != b || !ok(a)) {  // a value that cannot be read gives each default in turn
        notice(ini, section, name, mmText(def));
        return def;
    }
    return a;
}

bool frameSideOk(double v) {
    // Zero is kept as stored: the user confirmed it when saving, and printing refuses it.
    return std::isfinite(v) && v >= 0 && v <= 10000;
}

// Margins and cell sizes may be negative, down to -10000.
bool millimetresOk(double v) {
    return std::isfinite(v) && std::fabs(v) <= 10000;
}

// A measured frame side: a length from zero to 10 m.
double frameSide(const RegistryIni& ini, const QString& name, double def) {
    return checkedFloat(ini, kPrinterSection, name, def, frameSideOk);
}

// Any other millimetre value: within 10 m either way.
double millimetres(const RegistryIni& ini, const QString& name, double def) {
    return checkedFloat(ini, kPrinterSection, name, def, millimetresOk);
}

// A stored integer within [min, max], or the default.
int checkedInteger(const RegistryIni& ini, const QString& section, const QString& name, int def,
                   int min, int max, const QString& defText) {
    if (!ini.valueExists(section, name)) return def;
    // The fallback min - 1 lies below the range. A value that cannot be read as an integer
    // therefore fails the range test and is noted like an out-of-range one.
    const int a = ini.readInteger(section, name, min - 1);
    if (a < min || a > max) {
        notice(ini, section, name, defText);
        return def;
    }
    return a;
}

QString calibrationSection(const QString& printer) {
    QString key = printer;
    // For example, a printer named "Lab\Queue1" is kept in the section
    // PrinterSettings\Calibration\Lab/Queue1.
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));  // a backslash would open a sub-key
    return kPrinterSection + QStringLiteral("\\Calibration\\") + key;
}

int itemIndex(const RegistryIni& ini, const QString& name, const QStringList& items) {
    // The range runs from 0 to the item count minus one. With three fill items, a stored FillType
    // of 3 is noted and read as 0, and the notice names item 0 by its text.
    return checkedInteger(ini, kDbSection, name, 0, 0, int(items.size()) - 1,
                          QStringLiteral("0 (\"%1\")").arg(items.first()));
}

}  // namespace

namespace SettingsDefaults {
QString fontName() {
    return QStringLiteral("Arial");
}
QString cardPrefix() {
    return QStringLiteral("А");
}
QString forbiddenSymbols() {
    return QStringLiteral("\" ' ; : ? ! - \\ + < > . ,");
}
}  // namespace SettingsDefaults

DataSettings loadStoredSettings(ProgramSettings& settings) {
    RegistryIni ini;
    TPrintSettings& s = settings.PrintSettings;
    TOrganisationRequisites& requisites = settings.OrganisationRequisites;
    // Cleared first so that settingsLoadNotices reports only this load.
    g_notices.clear();

    s.PrintArea_LeftMargin =
        millimetres(ini, QStringLiteral("PrintArea_LeftMargin"), SettingsDefaults::LeftMargin);
    s.PrintArea_TopMargin =
        millimetres(ini, QStringLiteral("PrintArea_TopMargin"), SettingsDefaults::TopMargin);
    s.TestBoxHeight =
        frameSide(ini, QStringLiteral("TestBoxHeight"), SettingsDefaults::TestBoxHeight);
    s.TestBoxWidth = frameSide(ini, QStringLiteral("TestBoxWidth"), SettingsDefaults::TestBoxWidth);
    s.mmCellWidth = millimetres(ini, QStringLiteral("mmCellWidth"), SettingsDefaults::CellWidth);
    s.mmCellHeight = millimetres(ini, QStringLiteral("mmCellHeight"), SettingsDefaults::CellHeight);
    s.PrintGrid = ini.readBool(kPrinterSection, QStringLiteral("PrintGrid"), false);
    s.NoMarksPrint = ini.readBool(kPrinterSection, QStringLiteral("NoMarksPrint"), false);
    s.NoLastLinePrint = ini.readBool(kPrinterSection, QStringLiteral("NoLastLinePrint"), false);
    s.NoCutOffCouponPrint =
        ini.readBool(kPrinterSection, QStringLiteral("NoCutOffCouponPrint"), false);

    // Kept in file state for storedPrinter(). PrinterIndex is read without any range check.
    g_storedPrinter.name =
        ini.readString(kPrinterSection, QStringLiteral("PrinterName"), QString());
    g_storedPrinter.index = ini.readInteger(kPrinterSection, QStringLiteral("PrinterIndex"),
                                            SettingsDefaults::PrinterIndex);

    PrintFontState& font = printFont();
    font.name =
        ini.readString(kPrinterSection, QStringLiteral("FontName"), SettingsDefaults::fontName());
    // A name that is empty after trimControl falls back to the default font, even when the store
    // holds it.
    if (trimControl(font.name).isEmpty()) font.name = SettingsDefaults::fontName();
    // The size must be 1 to 1638 pt. Anything else, or an unreadable size, gives the default with
    // a notice.
    font.size =
        checkedInteger(ini, kPrinterSection, QStringLiteral("FontSize"), SettingsDefaults::FontSize,
                       1, 1638, QStringLiteral("%1 пт").arg(SettingsDefaults::FontSize));
    // Only the low byte of the stored charset is kept; 0x1FF gives 0xFF.
    font.charset = ini.readInteger(kPrinterSection, QStringLiteral("FontCharset"),
                                   SettingsDefaults::FontCharset) &
                   0xFF;
    font.color =
        ini.readInteger(kPrinterSection, QStringLiteral("FontColor"), SettingsDefaults::FontColor);
    font.setStyle(PrintFontState::Bold,
                  ini.readBool(kPrinterSection, QStringLiteral("FontBold"), false));
    font.setStyle(PrintFontState::Italic,
                  ini.readBool(kPrinterSection, QStringLiteral("FontItalic"), false));
    font.setStyle(PrintFontState::Underline,
                  ini.readBool(kPrinterSection, QStringLiteral("FontUnderline"), false));
    font.setStyle(PrintFontState::StrikeOut,
                  ini.readBool(kPrinterSection, QStringLiteral("FontStrikeOut"), false));

    // Runs of spaces are collapsed before the cut to 38, 38 and 15 characters, so the cut counts
    // the collapsed text.
    requisites.MedOrgName =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("MedOrgName"), QString()))
            .left(38);
    requisites.MedOrgAddress =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("MedOrgAddress"), QString()))
            .left(38);
    requisites.LpuOGRN =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("LpuOGRN"), QString())).left(15);

    s.CardPrefix =
        ini.readString(kOrgSection, QStringLiteral("CardPrefix"), SettingsDefaults::cardPrefix());
    // An unusable prefix is replaced by the default. The notice quotes at most its first 40
    // characters.
    if (!cardPrefixUsable(s.CardPrefix)) {
        g_notices << QStringLiteral(
                         "%1\\CardPrefix = \"%2\": префикс номера истории болезни должен быть "
                         "из заглавных букв, без управляющих символов, не длиннее %3 знаков; "
                         "взято значение по умолчанию \"%4\"")
                         .arg(kOrgSection, s.CardPrefix.left(40))
                         .arg(SettingsDefaults::CardPrefixMaxLength)
                         .arg(SettingsDefaults::cardPrefix());
        s.CardPrefix = SettingsDefaults::cardPrefix();
    }
    settings.ForbiddenSymbols = ini.readString(kOrgSection, QStringLiteral("ForbiddenSymbols"),
                                               SettingsDefaults::forbiddenSymbols());

    DataSettings data;
    data.SaveType = quint8(itemIndex(ini, QStringLiteral("SaveType"), saveTypeItems()));
    data.FillType = quint8(itemIndex(ini, QStringLiteral("FillType"), fillTypeItems()));

    // This must follow the read of ForbiddenSymbols, because the set is rebuilt from that string.
    BuildForbiddenSet(s, settings.ForbiddenSymbols);

    // Values the store could not read because their line was too long are reported last, one
    // notice each.
    for (const QString& line : ini.unreadValues())
        g_notices << QStringLiteral(
                         "%1: значение слишком длинное и не прочитано, взято значение по "
                         "умолчанию (строка оставлена в файле настроек до сохранения этого "
                         "значения)")
                         .arg(line);
    return data;
}

bool cardPrefixUsable(const QString& prefix) {
    // An empty prefix passes every test and is usable.
    if (prefix.size() > SettingsDefaults::CardPrefixMaxLength) return false;
    // Any character that changes under toUpper fails: "Аб" fails, while "А1" passes.
    if (prefix.toUpper() != prefix) return false;
    for (const QChar c : prefix)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

DataSettings loadPrintSettings(ProgramSettings& settings) {
    const DataSettings data = loadStoredSettings(settings);
    // Re-applies the coupon rule. A store holding NoCutOffCouponPrint on and NoLastLinePrint off
    // therefore loads with both on.
    setNoCutOffCouponPrint(settings.PrintSettings, settings.PrintSettings.NoCutOffCouponPrint);
    return data;
}

void setNoCutOffCouponPrint(TPrintSettings& settings, bool on) {
    settings.NoCutOffCouponPrint = on;
    // Turning the coupon option off leaves NoLastLinePrint as it was.
    if (on) settings.NoLastLinePrint = true;
}

QString organisationRequisite(const TOrganisationRequisites& requisites,
                              const QString& placeholder) {
    const QList<OrganisationField>& fields = FieldCatalogue::organisationFields();
    // Must stay in the order of kRequisiteNames, because index i pairs a stored name with its
    // value.
    const QString values[] = {requisites.MedOrgName, requisites.MedOrgAddress, requisites.LpuOGRN};
    for (const OrganisationField& o : fields) {
        // The catalogue maps a placeholder to the setting name that holds its value. A placeholder
        // not found there, or mapped to another name, yields the empty text.
        if (o.placeholder != placeholder) continue;
        for (int i = 0; i < 3; ++i)
            if (o.settingName == QLatin1String(kRequisiteNames[i])) return values[i].toUpper();
    }
    return QString();
}

const QStringList& settingsLoadNotices() {
    return g_notices;
}

// The position of an item is its stored index, so reordering a list changes what stored indices
// mean.
const QStringList& saveTypeItems() {
    static const QStringList items = {QStringLiteral("1. Файл на диске"),
                                      QStringLiteral("2. База данных")};
    return items;
}

const QStringList& fillTypeItems() {
    static const QStringList items = {QStringLiteral("1. Только ЛН"),
                                      QStringLiteral("2. Только работодатель"),
                                      QStringLiteral("3. ЛН + работодатель")};
    return items;
}

QString frameSizeProblem(const TPrintSettings& s) {
    QStringList sides;
    // !(x > 0) catches NaN as well as zero and negatives.
    if (!(s.TestBoxHeight > 0)) sides << QStringLiteral("высота");
    if (!(s.TestBoxWidth > 0)) sides << QStringLiteral("ширина");
    if (sides.isEmpty()) return QString();
    // With both sides at zero, the text says "высота и ширина".
    return QStringLiteral(
               "Печать невозможна: в настройках принтера %1 рамки тестовой страницы "
               "равна 0 мм, и бланк не может быть размещен на листе.\r\n"
               "Распечатайте тестовую страницу (\"Настройка параметров...\", кнопка "
               "\"Тест\"), измерьте рамку и введите ее размеры.")
        .arg(sides.join(QStringLiteral(" и ")));
}

const StoredPrinter& storedPrinter() {
    return g_storedPrinter;
}

void saveSettingsValues(const SettingsWindowValues& v, const StoredPrinter& printer,
                        const QString& calibrationOwner) {
    // One press of OK is one write of the store.
    RegistryBatch batch;
    RegistryIni ini;
    // When the calibration is unchanged, none of the four frame values is written. The cell size
    // is written every time.
    if (v.CalibrationChanged) {
        ini.writeFloat(kPrinterSection, QStringLiteral("PrintArea_LeftMargin"),
                       v.PrintArea_LeftMargin);
        ini.writeFloat(kPrinterSection, QStringLiteral("PrintArea_TopMargin"),
                       v.PrintArea_TopMargin);
        ini.writeFloat(kPrinterSection, QStringLiteral("TestBoxHeight"), v.TestBoxHeight);
        ini.writeFloat(kPrinterSection, QStringLiteral("TestBoxWidth"), v.TestBoxWidth);
    }
    ini.writeFloat(kPrinterSection, QStringLiteral("mmCellWidth"), v.CellWidth);
    ini.writeFloat(kPrinterSection, QStringLiteral("mmCellHeight"), v.CellHeight);

    const PrintFontState& font = printFont();
    ini.writeInteger(kPrinterSection, QStringLiteral("PrinterIndex"), printer.index);
    ini.writeString(kPrinterSection, QStringLiteral("PrinterName"), printer.name);
    ini.writeString(kPrinterSection, QStringLiteral("FontName"), font.name);
    ini.writeInteger(kPrinterSection, QStringLiteral("FontSize"), font.size);
    // Only the low byte is written, as the load keeps it.
    ini.writeInteger(kPrinterSection, QStringLiteral("FontCharset"), font.charset & 0xFF);
    ini.writeInteger(kPrinterSection, QStringLiteral("FontColor"), font.color);
    ini.writeBool(kPrinterSection, QStringLiteral("FontBold"), font.hasStyle(PrintFontState::Bold));
    ini.writeBool(kPrinterSection, QStringLiteral("FontItalic"),
                  font.hasStyle(PrintFontState::Italic));
    ini.writeBool(kPrinterSection, QStringLiteral("FontUnderline"),
                  font.hasStyle(PrintFontState::Underline));
    ini.writeBool(kPrinterSection, QStringLiteral("FontStrikeOut"),
                  font.hasStyle(PrintFontState::StrikeOut));

    ini.writeBool(kPrinterSection, QStringLiteral("PrintGrid"), v.PrintGrid);
    ini.writeBool(kPrinterSection, QStringLiteral("NoMarksPrint"), v.NoMarksPrint);
    ini.writeBool(kPrinterSection, QStringLiteral("NoLastLinePrint"), v.NoLastLinePrint);
    ini.writeBool(kPrinterSection, QStringLiteral("NoCutOffCouponPrint"), v.NoCutOffCouponPrint);

    // Spaces are collapsed as the load does; the cut to length happens only when loading.
    ini.writeString(kOrgSection, QStringLiteral("MedOrgName"), CollapseSpaces(v.MedOrgName));
    ini.writeString(kOrgSection, QStringLiteral("MedOrgAddress"), CollapseSpaces(v.MedOrgAddress));
    ini.writeString(kOrgSection, QStringLiteral("LpuOGRN"), CollapseSpaces(v.LpuOGRN));
    ini.writeString(kOrgSection, QStringLiteral("CardPrefix"), v.CardPrefix);
    ini.writeString(kOrgSection, QStringLiteral("ForbiddenSymbols"), v.ForbiddenSymbols);

    ini.writeInteger(kDbSection, QStringLiteral("SaveType"), v.SaveType);
    ini.writeInteger(kDbSection, QStringLiteral("FillType"), v.FillType);

    // The calibration is the selected printer's own from now on.
    if (v.CalibrationChanged && !calibrationOwner.isEmpty())
        writePrinterCalibration(calibrationOwner,
                                {v.PrintArea_LeftMargin, v.PrintArea_TopMargin, v.TestBoxHeight,
                                 v.TestBoxWidth, v.CellWidth, v.CellHeight});
    // Nothing above reaches the store before this commit, so the shared values and the printer's
    // own calibration land together.
    batch.commit();
}

bool readPrinterCalibration(const QString& printer, PrinterCalibration* c) {
    // An empty printer name never has a calibration.
    if (printer.isEmpty()) return false;
    RegistryIni ini;
    const QString section = calibrationSection(printer);
    // A missing section means the printer has none stored. Returning false here leaves *c
    // untouched.
    if (!ini.sectionExists(section)) return false;
    // A present but unusable value falls back to its default without a notice. Frame sides must
    // also be non-negative.
    auto read = [&](const char* name, double def, bool side) {
        const double v = ini.readFloat(section, QLatin1String(name), def);
        if (!std::isfinite(v) || std::fabs(v) > 10000 || (side && v < 0)) return def;
        return v;
    };
    c->PrintArea_LeftMargin = read("PrintArea_LeftMargin", SettingsDefaults::LeftMargin, false);
    c->PrintArea_TopMargin = read("PrintArea_TopMargin", SettingsDefaults::TopMargin, false);
    c->TestBoxHeight = read("TestBoxHeight", SettingsDefaults::TestBoxHeight, true);
    c->TestBoxWidth = read("TestBoxWidth", SettingsDefaults::TestBoxWidth, true);
    c->CellWidth = read("mmCellWidth", SettingsDefaults::CellWidth, false);
    c->CellHeight = read("mmCellHeight", SettingsDefaults::CellHeight, false);
    return true;
}

void writePrinterCalibration(const QString& printer, const PrinterCalibration& c) {
    if (printer.isEmpty()) return;
    RegistryIni ini;
    const QString section = calibrationSection(printer);
    ini.writeFloat(section, QStringLiteral("PrintArea_LeftMargin"), c.PrintArea_LeftMargin);
    ini.writeFloat(section, QStringLiteral("PrintArea_TopMargin"), c.PrintArea_TopMargin);
    ini.writeFloat(section, QStringLiteral("TestBoxHeight"), c.TestBoxHeight);
    ini.writeFloat(section, QStringLiteral("TestBoxWidth"), c.TestBoxWidth);
    ini.writeFloat(section, QStringLiteral("mmCellWidth"), c.CellWidth);
    ini.writeFloat(section, QStringLiteral("mmCellHeight"), c.CellHeight);
}

namespace {
// The calibration printing uses from now on.
void putCalibrationInEffect(TPrintSettings& s, const PrinterCalibration& c) {
    s.PrintArea_LeftMargin = c.PrintArea_LeftMargin;
    s.PrintArea_TopMargin = c.PrintArea_TopMargin;
    s.TestBoxHeight = c.TestBoxHeight;
    s.TestBoxWidth = c.TestBoxWidth;
    s.mmCellWidth = c.CellWidth;
    s.mmCellHeight = c.CellHeight;
}
}  // namespace

bool applyPrinterCalibration(TPrintSettings& settings, const QString& printer) {
    PrinterCalibration c;
    if (!readPrinterCalibration(printer, &c)) return false;
    putCalibrationInEffect(settings, c);
    return true;
}

void BuildForbiddenSet(TPrintSettings& settings, const QString& symbols) {
    // Reset first so that characters dropped from the string are no longer forbidden.
    settings.ForbiddenSet.reset();
    for (const QChar c : symbols) {
        // Spaces only separate entries, so a space itself is never forbidden.
        if (c == QLatin1Char(' ')) continue;
        const int code = ansiCode(c);
        // A character the code page lacks stands as "?" in the single-byte text.
        settings.ForbiddenSet.set(code < 0 ? '?' : code);
    }
}

bool isForbidden(const TForbiddenSet& set, QChar c) {
    // Uses the same mapping as BuildForbiddenSet. A character outside the code page matches
    // whenever "?" is forbidden, as it is in the default list.
    const int code = ansiCode(c);
    return set.test(code < 0 ? '?' : code);
}

CalibrationSource calibrationFor(const PrintTarget& target, const TPrintSettings& settings,
                                 PrinterCalibration* c) {
    // Starts from the values in memory. Cell width and height therefore always stay those of
    // settings, and an early None return leaves c equal to settings.
    c->PrintArea_LeftMargin = settings.PrintArea_LeftMargin;
    c->PrintArea_TopMargin = settings.PrintArea_TopMargin;
    c->TestBoxHeight = settings.TestBoxHeight;
    c->TestBoxWidth = settings.TestBoxWidth;
    c->CellWidth = settings.mmCellWidth;
    c->CellHeight = settings.mmCellHeight;
    if (!target.isValid()) return CalibrationSource::None;
    if (target.kind == PrintTarget::Kind::Queue) {
        // A printer's own saved calibration wins over every other source.
        if (readPrinterCalibration(target.queue, c)) return CalibrationSource::Saved;
        RegistryIni ini;
        bool stored = false;
        // Any one of the four frame values being present counts as a stored shared calibration.
        for (const char* name :
             {"PrintArea_LeftMargin", "PrintArea_TopMargin", "TestBoxHeight", "TestBoxWidth"})
            stored = stored || ini.valueExists(kPrinterSection, QLatin1String(name));
        const QString owner =
            ini.readString(kPrinterSection, QStringLiteral("PrinterName"), QString());
        // The shared values belong to this queue when the store names this queue, or names no
        // printer at all.
        if (stored && (owner.isEmpty() || owner == target.queue)) {
            // Re-reading through millimetres and frameSide would note a bad value a second time.
            // The notices are copied here and restored below, so only the load's own notices
            // remain.
            const QStringList notices = g_notices;  // said by the load already
            // Only the four frame values are re-read; the cell size stays as taken from settings.
            c->PrintArea_LeftMargin = millimetres(ini, QStringLiteral("PrintArea_LeftMargin"),
                                                  SettingsDefaults::LeftMargin);
            c->PrintArea_TopMargin = millimetres(ini, QStringLiteral("PrintArea_TopMargin"),
                                                 SettingsDefaults::TopMargin);
            c->TestBoxHeight =
                frameSide(ini, QStringLiteral("TestBoxHeight"), SettingsDefaults::TestBoxHeight);
            c->TestBoxWidth =
                frameSide(ini, QStringLiteral("TestBoxWidth"), SettingsDefaults::TestBoxWidth);
            g_notices = notices;
            return CalibrationSource::Settings;
        }
    }
    // Non-queue destinations reach this point, and so do queues with neither a saved nor a usable
    // shared calibration.
    const QRectF area = target.printableRectMm();
    if (area.isEmpty()) return CalibrationSource::None;  // a destination of no page
    c->PrintArea_LeftMargin = area.left();
    c->PrintArea_TopMargin = area.top();
    c->TestBoxHeight = area.height();
    c->TestBoxWidth = area.width();
    // A PDF's area is the sheet itself, hence Exact. Any other destination's reported area counts
    // as Driver, not yet measured.
    return target.kind == PrintTarget::Kind::PdfFile ? CalibrationSource::Exact
                                                     : CalibrationSource::Driver;
}

CalibrationSource applyCalibrationFor(TPrintSettings& settings, const PrintTarget& target) {
    PrinterCalibration c;
    const CalibrationSource source = calibrationFor(target, settings, &c);
    // Applied even when the source is None. In that case c holds the values already in settings,
    // so nothing changes.
    putCalibrationInEffect(settings, c);
    return source;
}
