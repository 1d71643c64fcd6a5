#pragma once

#include "PrintSettings.h"

// One load of the settings as the program puts them into effect: the data settings read, and
// where the calibration in effect for the selected destination comes from.
struct LoadedSettings {
    DataSettings data;
    CalibrationSource calibration = CalibrationSource::None;
};

// LoadSettings into `settings` ("no coupon" taking the last line along, as the settings window
// shows them), then the selected destination's calibration put into effect (its own saved
// one, the values of PrinterSettings, or the printable area its driver reports). A stored
// printer the system lacks keeps the stored values until a printer is chosen.
LoadedSettings loadSettingsInEffect(ProgramSettings& settings);
// The same at the start of the program: the stored values in effect, the stored printer selected
// and its calibration put into effect when the printer is first used (printing, the preview, the
// settings window shown), so the start loads no printer support.
LoadedSettings loadSettingsAtStart(ProgramSettings& settings);
