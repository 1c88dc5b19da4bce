#pragma once
// Switching the compass into a calibration set-up and back.
//
// Before a calibration the engine saves the compass's output rates, filter
// time constants and RUN/SAMPLE mode, then switches every periodic sentence
// off but CCD, which goes to the calibration rate, with the filters off and
// the compass in RUN mode. Afterwards the saved values are written back.
// The engine's own requests wait 1000 ms and skip the thread-state check.
//
// Threading: the control's thread.

#include <cstdint>

#include "compass_io.h"
#include "tarsel/restore_prompt.h"

namespace tarsel {

// What the set-up saved, kept by the calibration engine until the restore.
struct CalSettingsSave {
    int state = CAL_SETUP_ERR;  // CAL_SETUP_ERR, 1 (compass being changed), CAL_CONTINUE
    bool settingsSaved = false;
    // The CCD event-disable flag as found; `ccdFlagSaved` while it is held at 1.
    bool savedCcdEventDisabled = false;
    bool ccdFlagSaved = false;
    // The compass's hard-iron offsets and user Z offset as read: the starting
    // point of the calibration's results.
    std::int16_t magXoffset = 0, magYoffset = 0, magZoffset = 0, userZoffset = 0;
};

// The CCD rate index of a calibration for the CalRotateTime setting:
// 2 gives 12 (413 per minute), 4 gives 16 (206), anything else 14 (825).
int calibrationRateIndex(int calRotateTime);

// The engine's parameter access: true only on TUNE_SUCCESS.
bool engineRead(CCompassIo& io, int id);
bool engineWrite(CCompassIo& io, int id, std::int16_t value);
// Writes the row's current value (as last read) back to the compass.
bool engineWriteBack(CCompassIo& io, int id);

// Runs the set-up; `save.state` ends CAL_CONTINUE on success, CAL_SETUP_ERR
// when the first reads failed, and 1 when a write failed after the compass
// may have been changed (the caller then restores and reports CAL_SETUP_ERR).
void calibrationSetup(CCompassIo& io, int rateIndex, CalSettingsSave& save);

// Puts the saved settings back; detaches the collector first. Returns
// CAL_CONTINUE (11) on success (or when nothing was saved), 0 when the user
// answered Cancel to "Error Restoring Compass Settings". Without a prompt a
// failed restore ends as Cancel.
int restoreCompassSettings(CCompassIo& io, CalSettingsSave& save, IRestorePrompt* prompt);

}  // namespace tarsel
