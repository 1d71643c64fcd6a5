#pragma once

#include <QString>
#include <bitset>

// The settings in memory: one record and three globals, read directly by every subsystem, and
// their storage in the settings store (RegistryIni) under Software\Quendral.

// The set of forbidden characters by their byte in code page 1251.
using TForbiddenSet = std::bitset<256>;

struct TPrintSettings {
    double PrintArea_LeftMargin = 0;  // mm, paper edge to the printable area
    double PrintArea_TopMargin = 0;   // mm
    double TestBoxHeight = 0;         // mm, measured height of the printable area
    double TestBoxWidth = 0;          // mm, measured width of the printable area
    double mmCellWidth = 0;           // mm, step from one character cell to the next
    double mmCellHeight = 0;          // mm, kept and edited only
    bool PrintGrid = false;
    bool NoMarksPrint = false;
    bool NoLastLinePrint = false;
    bool NoCutOffCouponPrint = false;
    TForbiddenSet ForbiddenSet;
    QString CardPrefix;
};

extern TPrintSettings PrintSettings;
// The forbidden characters as typed, separated by spaces.
extern QString ForbiddenSymbols;
// 0 "1. Файл на диске", 1 "2. База данных".
extern quint8 SaveType;
// 0 "1. Только ЛН", 1 "2. Только работодатель", 2 "3. ЛН + работодатель".
extern quint8 FillType;

// The organisation's requisites in memory. They are the organisation fields of the blank's
// field store (BlankFields refers to this storage): the load puts the stored requisites here,
// cut to 38, 38 and 15 characters, and printing overwrites them.
struct TOrganisationRequisites {
    QString MedOrgName;
    QString MedOrgAddress;
    QString LpuOGRN;
};
extern TOrganisationRequisites OrganisationRequisites;

namespace SettingsDefaults {
constexpr double LeftMargin = 0;
constexpr double TopMargin = 0;
constexpr double TestBoxHeight = 289;
constexpr double TestBoxWidth = 202;
constexpr double CellWidth = 4;
constexpr double CellHeight = 5;
constexpr int PrinterIndex = -1;
constexpr int FontSize = 9;
constexpr int FontCharset = 1;
constexpr int FontColor = 0;
QString fontName();          // "Arial"
QString cardPrefix();        // "А"
QString forbiddenSymbols();  // the thirteen characters " ' ; : ? ! - \ + < > . ,
}  // namespace SettingsDefaults

// Reads every setting of the record, the globals, the organisation's requisites, the printer
// and the print font from the store. A value that is missing or cannot be read in its kind
// reads as its default.
void LoadSettings();

// What the settings window writes, taken from its controls.
struct SettingsWindowValues {
    double PrintArea_LeftMargin = 0;
    double PrintArea_TopMargin = 0;
    double TestBoxHeight = 0;
    double TestBoxWidth = 0;
    double CellWidth = 0;
    double CellHeight = 0;
    bool PrintGrid = false;
    bool NoMarksPrint = false;
    bool NoLastLinePrint = false;
    bool NoCutOffCouponPrint = false;
    QString MedOrgName;
    QString MedOrgAddress;
    QString LpuOGRN;
    QString CardPrefix;
    QString ForbiddenSymbols;
    int SaveType = 0;  // item index of the storage list
    int FillType = 0;  // item index of the fill list
};

// Writes the values of the settings window, and the printer and the print font as the printer
// object holds them at this moment, one value at a time.
void SaveSettings(const SettingsWindowValues& values);

// Makes PrintSettings.ForbiddenSet from a ForbiddenSymbols string: every character but the
// space is forbidden.
void BuildForbiddenSet(const QString& symbols);

// True when the character is in PrintSettings.ForbiddenSet.
bool isForbidden(QChar c);
