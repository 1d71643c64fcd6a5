#pragma once

#include <QString>
#include <QStringList>
#include <bitset>

#include "PrintTarget.h"

// The settings in memory (ProgramSettings: the print record, the forbidden characters and the
// organisation's requisites), which every load fills and the program hands to what reads them;
// the data settings, which every load returns; and their storage in the settings store
// (RegistryIni) under Software\Quendral.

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

// Where certificates and lookup lists are kept and which parts of the blank are filled, as
// the latest load read them (section DB\Config). The program holds them in its application
// object and hands them to what reads them.
struct DataSettings {
    // 0 "1. Файл на диске", 1 "2. База данных".
    quint8 SaveType = 0;
    // 0 "1. Только ЛН", 1 "2. Только работодатель", 2 "3. ЛН + работодатель".
    quint8 FillType = 0;
    bool operator==(const DataSettings& o) const {
        return SaveType == o.SaveType && FillType == o.FillType;
    }
};

// The organisation's requisites in memory: the load puts the stored requisites here, cut to 38,
// 38 and 15 characters. A certificate carries them to the blank it is printed on; filling a
// blank leaves them as they are.
struct TOrganisationRequisites {
    QString MedOrgName;
    QString MedOrgAddress;
    QString LpuOGRN;
};

// The settings in memory as the latest load left them, with what changed them since (the
// calibration of a destination put into effect, the grid declined at printing). The program
// keeps one in its application object; the batch tool and the tests keep their own.
struct ProgramSettings {
    TPrintSettings PrintSettings;  // with the calibration in effect
    // The forbidden characters as typed, separated by spaces (PrintSettings.ForbiddenSet is
    // made from them).
    QString ForbiddenSymbols;
    TOrganisationRequisites OrganisationRequisites;
};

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
// The longest case-history prefix the settings window takes.
constexpr int CardPrefixMaxLength = 15;
}  // namespace SettingsDefaults

// True when the case-history number field keeps this prefix as it is: capital letters (the
// field shows only capitals), no control characters, no longer than the settings window takes.
// A prefix the field would change could never be found in the field's text.
bool cardPrefixUsable(const QString& prefix);

// Reads every setting of the record, the forbidden characters, the organisation's requisites
// (into `settings`), the stored printer and the print font from the store, and returns the data
// settings. A value that is missing or cannot be read in its kind reads as its default.
DataSettings loadStoredSettings(ProgramSettings& settings);
// The printer the store names (PrinterName, and PrinterIndex for a store without a name), as
// loadStoredSettings read it.
struct StoredPrinter {
    QString name;
    int index = SettingsDefaults::PrinterIndex;
};
const StoredPrinter& storedPrinter();
// loadStoredSettings, then the stored printer selected on the printer object of the program
// (settings/PrinterSettings.cpp, with the windows): found by its stored name first; a stored
// name the system lacks becomes systemPrinter().missingPrinter() (the default printer is
// selected meanwhile), and only without a stored name does PrinterIndex choose. Returns the
// data settings read.
DataSettings LoadSettings(ProgramSettings& settings);
// loadStoredSettings, with the stored printer selected (as LoadSettings does) and the calibration
// of the selected destination put into effect (applyCalibrationFor, unless the stored printer is
// missing) only when the printer object is first used: for the start of the program, which
// needs no printer until the user prints, previews or opens the settings window. Returns the
// data settings read. `settings` must outlive the printer's first use or the next load (the
// owner drops a selection still pending with systemPrinter().dropPendingSelection()).
DataSettings loadSettingsSelectingPrinterWhenUsed(ProgramSettings& settings);

// The settings as the settings window leaves them in memory once it has loaded and shown them
// (no printer selected): loadStoredSettings, with "no coupon" taking the last line along.
DataSettings loadPrintSettings(ProgramSettings& settings);
// "Не печатать отрезной талон": on, it leaves the last line off as well.
void setNoCutOffCouponPrint(TPrintSettings& settings, bool on);
// One of the organisation's requisites ("{ЛПУ_Название}", "{ЛПУ_Адрес}", "{ЛПУ_ОГРН}") as the
// settings window shows it (in capitals); empty for another placeholder.
QString organisationRequisite(const TOrganisationRequisites& requisites,
                              const QString& placeholder);

// What the latest LoadSettings read as a default because the stored value was out of its range
// or of no readable kind (such as FillType 3), a case-history prefix the field cannot keep, or
// a line of the store too long to be read, one line per value; empty when all was in order.
const QStringList& settingsLoadNotices();

// The items of the storage list and of the fill list, in the order of their stored index.
const QStringList& saveTypeItems();
const QStringList& fillTypeItems();

// Why the blank cannot be printed with this calibration (a frame side of 0 mm, which the user
// may have confirmed when saving), or the empty text.
QString frameSizeProblem(const TPrintSettings& settings);

// The calibration of one printer: the four measurements of its test frame and the cell.
struct PrinterCalibration {
    double PrintArea_LeftMargin = 0;
    double PrintArea_TopMargin = 0;
    double TestBoxHeight = 0;
    double TestBoxWidth = 0;
    double CellWidth = 0;
    double CellHeight = 0;
};

// Beside the current calibration (the six values of PrinterSettings), each printer the user
// saved settings with keeps its own under PrinterSettings\Calibration\<printer name>.
// False when none is stored for that printer (or the name is empty).
bool readPrinterCalibration(const QString& printer, PrinterCalibration* calibration);
void writePrinterCalibration(const QString& printer, const PrinterCalibration& calibration);
// Puts the printer's own stored calibration into `settings` (in memory only); false, and
// nothing changed, when none is stored for it.
bool applyPrinterCalibration(TPrintSettings& settings, const QString& printer);

// Where the calibration in effect for a destination comes from.
enum class CalibrationSource {
    Saved,     // the printer's own saved calibration
    Settings,  // the values of PrinterSettings, saved before each printer kept its own
    Driver,    // the printable area the printer's driver reports: not measured yet
    Exact,     // a PDF file: the sheet itself, nothing to measure
    None,      // no destination: the values in memory stay
};
// The calibration of a destination, without changing anything: a queue's own saved one; else,
// for a queue, the values of PrinterSettings when the store holds them and names no printer (a
// store from before each printer kept its own) or names this queue; else the printable area the
// destination reports (for a PDF file the whole sheet). Cell width and height are those of
// `settings`.
CalibrationSource calibrationFor(const PrintTarget& target, const TPrintSettings& settings,
                                 PrinterCalibration* calibration);
// Puts calibrationFor(target) into `settings` (in memory only).
CalibrationSource applyCalibrationFor(TPrintSettings& settings, const PrintTarget& target);
// The calibration of the printer the program has selected put into effect (applyCalibrationFor);
// a stored printer the system lacks keeps the stored values (CalibrationSource::Settings).
// settings/PrinterSettings.cpp, with the windows.
CalibrationSource applySelectedPrinterCalibration(TPrintSettings& settings);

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
    // False when the user left the four calibration values as the window showed them: then no
    // calibration is written, neither the printer's own nor the four values of PrinterSettings.
    bool CalibrationChanged = true;
};

// Writes the values of the settings window, the printer given and the print font in one write
// of the store (all or nothing); the calibration also as `calibrationOwner`'s own, when named.
void saveSettingsValues(const SettingsWindowValues& values, const StoredPrinter& printer,
                        const QString& calibrationOwner);
// saveSettingsValues with the printer as the printer object holds it at this moment
// (settings/PrinterSettings.cpp). The printer is
// written both by its place in the system's list (PrinterIndex) and by its name (PrinterName), and
// the calibration also as that printer's own; a stored printer the system lacks keeps its name.
void SaveSettings(const SettingsWindowValues& values);

// Makes settings.ForbiddenSet from a ForbiddenSymbols string: every character but the space is
// forbidden.
void BuildForbiddenSet(TPrintSettings& settings, const QString& symbols);

// True when the character is in the set (by its byte in code page 1251; a character the code
// page lacks stands as "?").
bool isForbidden(const TForbiddenSet& set, QChar c);
