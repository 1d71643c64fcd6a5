// The stored printer on the printer object of the program: selected when the settings are
// loaded (at start, when the printer is first used), and read back when the settings window
// saves.

#include "PrintSettings.h"
#include "SystemPrinter.h"

namespace {

void selectStoredPrinter() {
    SystemPrinter& printer = systemPrinter();
    printer.dropPendingSelection();
    const StoredPrinter& stored = storedPrinter();
    printer.setMissingPrinter(QString());
    if (stored.name.isEmpty()) {
        if (!printer.setPrinterIndex(stored.index)) printer.setPrinterIndex(-1);
    } else if (!printer.setPrinterName(stored.name)) {
        // Never replaced silently: the name stays known until the user chooses a printer.
        printer.setPrinterIndex(-1);
        printer.setMissingPrinter(stored.name);
    }
}

}  // namespace

CalibrationSource applySelectedPrinterCalibration(TPrintSettings& settings) {
    SystemPrinter& printer = systemPrinter();
    // A stored printer the system lacks keeps the stored values until a printer is chosen.
    if (!printer.missingPrinter().isEmpty()) return CalibrationSource::Settings;
    return applyCalibrationFor(settings, printer.target());
}

DataSettings LoadSettings(ProgramSettings& settings) {
    const DataSettings data = loadStoredSettings(settings);
    selectStoredPrinter();
    return data;
}

DataSettings loadSettingsSelectingPrinterWhenUsed(ProgramSettings& settings) {
    const DataSettings data = loadStoredSettings(settings);
    systemPrinter().selectWhenFirstUsed([print = &settings.PrintSettings] {
        selectStoredPrinter();
        applySelectedPrinterCalibration(*print);
    });
    return data;
}

void SaveSettings(const SettingsWindowValues& values) {
    SystemPrinter& printer = systemPrinter();
    StoredPrinter chosen;
    chosen.index = printer.printerIndex();
    chosen.name =
        printer.missingPrinter().isEmpty() ? printer.printerName() : printer.missingPrinter();
    // The calibration is the selected printer's own from now on.
    const QString owner = printer.missingPrinter().isEmpty() ? printer.printerName() : QString();
    saveSettingsValues(values, chosen, owner);
}
