#include "LoadedSettings.h"

LoadedSettings loadSettingsInEffect(ProgramSettings& settings) {
    LoadedSettings loaded;
    loaded.data = LoadSettings(settings);
    // "No coupon" takes the last line along, as the settings window shows it.
    setNoCutOffCouponPrint(settings.PrintSettings, settings.PrintSettings.NoCutOffCouponPrint);
    loaded.calibration = applySelectedPrinterCalibration(settings.PrintSettings);
    return loaded;
}

LoadedSettings loadSettingsAtStart(ProgramSettings& settings) {
    LoadedSettings loaded;
    loaded.data = loadSettingsSelectingPrinterWhenUsed(settings);
    setNoCutOffCouponPrint(settings.PrintSettings, settings.PrintSettings.NoCutOffCouponPrint);
    return loaded;
}
