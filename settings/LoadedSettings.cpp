#include "LoadedSettings.h"

LoadedSettings loadSettingsInEffect() {
    LoadedSettings loaded;
    loaded.data = LoadSettings();
    loaded.calibration = applySelectedPrinterCalibration();
    return loaded;
}

LoadedSettings loadSettingsAtStart() {
    LoadedSettings loaded;
    loaded.data = loadSettingsSelectingPrinterWhenUsed();
    return loaded;
}
