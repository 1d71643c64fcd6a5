#include "LoadedSettings.h"

#include "SystemPrinter.h"

LoadedSettings loadSettingsInEffect() {
    LoadedSettings loaded;
    loaded.data = LoadSettings();
    SystemPrinter& printer = systemPrinter();
    loaded.calibration = printer.missingPrinter().isEmpty() ? applyCalibrationFor(printer.target())
                                                            : CalibrationSource::Settings;
    return loaded;
}

LoadedSettings loadSettingsAtStart() {
    LoadedSettings loaded;
    loaded.data = loadSettingsSelectingPrinterWhenUsed();
    return loaded;
}
