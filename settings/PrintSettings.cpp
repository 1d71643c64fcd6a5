#include "PrintSettings.h"

#include <cmath>

#include "Registry.h"
#include "SystemPrinter.h"
#include "TextUtils.h"

TPrintSettings PrintSettings;
QString ForbiddenSymbols;
quint8 SaveType = 0;
quint8 FillType = 0;
TOrganisationRequisites OrganisationRequisites;

namespace {

const QString kPrinterSection = QStringLiteral("PrinterSettings");
const QString kOrgSection = QStringLiteral("MedOrgSettings");
const QString kDbSection = QStringLiteral("DB\\Config");

// A measured frame side must be a length: zero, negative or beyond any paper (over 10 m) is no
// measurement and reads as its default, so that the scale never divides by zero.
double frameSide(const RegistryIni& ini, const QString& name, double def) {
    const double v = ini.readFloat(kPrinterSection, name, def);
    return (v > 0 && v <= 10000) ? v : def;
}

// Any other millimetre value beyond 10 m either way reads as its default.
double millimetres(const RegistryIni& ini, const QString& name, double def) {
    const double v = ini.readFloat(kPrinterSection, name, def);
    return std::fabs(v) <= 10000 ? v : def;
}

QString calibrationSection(const QString& printer) {
    QString key = printer;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));  // a backslash would open a sub-key
    return kPrinterSection + QStringLiteral("\\Calibration\\") + key;
}

int itemIndex(const RegistryIni& ini, const QString& name, int count) {
    const int v = ini.readInteger(kDbSection, name, 0);
    return (v >= 0 && v < count) ? v : 0;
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

void LoadSettings() {
    RegistryIni ini;
    TPrintSettings& s = PrintSettings;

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

    SystemPrinter& printer = systemPrinter();
    const QString name = ini.readString(kPrinterSection, QStringLiteral("PrinterName"), QString());
    printer.setMissingPrinter(QString());
    if (name.isEmpty()) {
        const int index = ini.readInteger(kPrinterSection, QStringLiteral("PrinterIndex"),
                                          SettingsDefaults::PrinterIndex);
        if (!printer.setPrinterIndex(index)) printer.setPrinterIndex(-1);
    } else if (!printer.setPrinterName(name)) {
        // Never replaced silently: the name stays known until the user chooses a printer.
        printer.setPrinterIndex(-1);
        printer.setMissingPrinter(name);
    }

    PrintFontState& font = printer.font();
    font.name =
        ini.readString(kPrinterSection, QStringLiteral("FontName"), SettingsDefaults::fontName());
    if (trimControl(font.name).isEmpty()) font.name = SettingsDefaults::fontName();
    font.size =
        ini.readInteger(kPrinterSection, QStringLiteral("FontSize"), SettingsDefaults::FontSize);
    if (font.size < 1 || font.size > 1638) font.size = SettingsDefaults::FontSize;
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

    OrganisationRequisites.MedOrgName =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("MedOrgName"), QString()))
            .left(38);
    OrganisationRequisites.MedOrgAddress =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("MedOrgAddress"), QString()))
            .left(38);
    OrganisationRequisites.LpuOGRN =
        CollapseSpaces(ini.readString(kOrgSection, QStringLiteral("LpuOGRN"), QString())).left(15);

    s.CardPrefix =
        ini.readString(kOrgSection, QStringLiteral("CardPrefix"), SettingsDefaults::cardPrefix());
    ForbiddenSymbols = ini.readString(kOrgSection, QStringLiteral("ForbiddenSymbols"),
                                      SettingsDefaults::forbiddenSymbols());

    SaveType = quint8(itemIndex(ini, QStringLiteral("SaveType"), 2));
    FillType = quint8(itemIndex(ini, QStringLiteral("FillType"), 3));

    BuildForbiddenSet(ForbiddenSymbols);
}

void SaveSettings(const SettingsWindowValues& v) {
    RegistryIni ini;
    ini.writeFloat(kPrinterSection, QStringLiteral("PrintArea_LeftMargin"), v.PrintArea_LeftMargin);
    ini.writeFloat(kPrinterSection, QStringLiteral("PrintArea_TopMargin"), v.PrintArea_TopMargin);
    ini.writeFloat(kPrinterSection, QStringLiteral("TestBoxHeight"), v.TestBoxHeight);
    ini.writeFloat(kPrinterSection, QStringLiteral("TestBoxWidth"), v.TestBoxWidth);
    ini.writeFloat(kPrinterSection, QStringLiteral("mmCellWidth"), v.CellWidth);
    ini.writeFloat(kPrinterSection, QStringLiteral("mmCellHeight"), v.CellHeight);

    SystemPrinter& printer = systemPrinter();
    const PrintFontState& font = printer.font();
    ini.writeInteger(kPrinterSection, QStringLiteral("PrinterIndex"), printer.printerIndex());
    const QString chosen =
        printer.missingPrinter().isEmpty() ? printer.printerName() : printer.missingPrinter();
    ini.writeString(kPrinterSection, QStringLiteral("PrinterName"), chosen);
    ini.writeString(kPrinterSection, QStringLiteral("FontName"), font.name);
    ini.writeInteger(kPrinterSection, QStringLiteral("FontSize"), font.size);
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

    ini.writeString(kOrgSection, QStringLiteral("MedOrgName"), CollapseSpaces(v.MedOrgName));
    ini.writeString(kOrgSection, QStringLiteral("MedOrgAddress"), CollapseSpaces(v.MedOrgAddress));
    ini.writeString(kOrgSection, QStringLiteral("LpuOGRN"), CollapseSpaces(v.LpuOGRN));
    ini.writeString(kOrgSection, QStringLiteral("CardPrefix"), v.CardPrefix);
    ini.writeString(kOrgSection, QStringLiteral("ForbiddenSymbols"), v.ForbiddenSymbols);

    ini.writeInteger(kDbSection, QStringLiteral("SaveType"), v.SaveType);
    ini.writeInteger(kDbSection, QStringLiteral("FillType"), v.FillType);

    // The calibration is the selected printer's own from now on.
    if (printer.missingPrinter().isEmpty() && !printer.printerName().isEmpty())
        writePrinterCalibration(printer.printerName(),
                                {v.PrintArea_LeftMargin, v.PrintArea_TopMargin, v.TestBoxHeight,
                                 v.TestBoxWidth, v.CellWidth, v.CellHeight});
}

bool readPrinterCalibration(const QString& printer, PrinterCalibration* c) {
    if (printer.isEmpty()) return false;
    RegistryIni ini;
    const QString section = calibrationSection(printer);
    if (!ini.sectionExists(section)) return false;
    auto read = [&](const char* name, double def, bool side) {
        const double v = ini.readFloat(section, QLatin1String(name), def);
        if (!std::isfinite(v) || std::fabs(v) > 10000 || (side && !(v > 0))) return def;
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

bool applyPrinterCalibration(const QString& printer) {
    PrinterCalibration c;
    if (!readPrinterCalibration(printer, &c)) return false;
    PrintSettings.PrintArea_LeftMargin = c.PrintArea_LeftMargin;
    PrintSettings.PrintArea_TopMargin = c.PrintArea_TopMargin;
    PrintSettings.TestBoxHeight = c.TestBoxHeight;
    PrintSettings.TestBoxWidth = c.TestBoxWidth;
    PrintSettings.mmCellWidth = c.CellWidth;
    PrintSettings.mmCellHeight = c.CellHeight;
    return true;
}

void BuildForbiddenSet(const QString& symbols) {
    PrintSettings.ForbiddenSet.reset();
    for (const QChar c : symbols) {
        if (c == QLatin1Char(' ')) continue;
        const int code = ansiCode(c);
        // A character the code page lacks stands as "?" in the single-byte text.
        PrintSettings.ForbiddenSet.set(code < 0 ? '?' : code);
    }
}

bool isForbidden(QChar c) {
    const int code = ansiCode(c);
    return PrintSettings.ForbiddenSet.test(code < 0 ? '?' : code);
}
