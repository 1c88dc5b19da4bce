/*
 * Puts the compass into a calibration set-up through the CCompassIo handshake, and puts it back
 * afterwards. calibrationSetup reads every row in kSavedRows and records the offsets and the CCD
 * event flag in the caller's CalSettingsSave. It then writes only the rows whose current value
 * differs from the calibration value. restoreCompassSettings later writes the kRestoredRows values
 * back and restores the flag. The save object carries the state between the two calls, so the
 * restore must be given the same object the set-up filled.
 */
#include "calib_setup.h"

namespace tarsel {

namespace {

// All of these rows are read before anything is written, so current() holds fresh values for the
// comparisons below and for a later write-back; every row in kRestoredRows is also in this list.
constexpr int kSavedRows[] = {
    ID_cHDGrateIndex, ID_cHDTrateIndex, ID_cXDRrateIndex, ID_cHPRrateIndex, ID_cCCDrateIndex,
    ID_cASCIIrateIndex, ID_cRCDrateIndex, ID_cMagTC, ID_cTiltTC, ID_fRunStop,
    ID_iMagVreference, ID_iMagXoffset, ID_iMagYoffset, ID_iMagZoffset, ID_iUserZoffset,
};

// Switched off for the calibration when not already 0.
constexpr int kSilencedRows[] = {
    ID_cHDGrateIndex, ID_cHDTrateIndex, ID_cXDRrateIndex, ID_cHPRrateIndex,
    ID_cASCIIrateIndex, ID_cRCDrateIndex, ID_cMagTC, ID_cTiltTC,
};

// Each row is written back with whatever ParamValues::current holds for it at restore time; the
// offset rows the set-up read are not in this list.
constexpr int kRestoredRows[] = {
    ID_cMagTC, ID_cTiltTC, ID_fRunStop, ID_cHDTrateIndex, ID_cHDGrateIndex,
    ID_cXDRrateIndex, ID_cHPRrateIndex, ID_cRCDrateIndex, ID_cASCIIrateIndex, ID_cCCDrateIndex,
};

// A write that changes the compass: from then on the settings must go back.
bool changeSetting(CCompassIo& io, int id, std::int16_t value, CalSettingsSave& save)
{
    // A failed write returns before the flag is set, but any earlier successful write has already
    // set it.
    if (!engineWrite(io, id, value))
        return false;
    save.settingsSaved = true;
    return true;
}

}  // namespace

// A CalRotateTime of 2 gives 12 and 4 gives 16; any other value, including 0 or a negative one,
// gives 14.
int calibrationRateIndex(int calRotateTime)
{
    switch (calRotateTime) {
    case 2: return 12;
    case 4: return 16;
    default: return 14;
    }
}

bool engineRead(CCompassIo& io, int id) { return io.handshake(REQ_GET_PARAM, id, kWaitEngineMs) == TUNE_SUCCESS; }

bool engineWrite(CCompassIo& io, int id, std::int16_t value)
{
    io.params().setToWrite(id, value);
    return io.handshake(REQ_PUT_PARAM, id, kWaitEngineMs) == TUNE_SUCCESS;
}

bool engineWriteBack(CCompassIo& io, int id) { return engineWrite(io, id, io.params().current(id)); }

void calibrationSetup(CCompassIo& io, int rateIndex, CalSettingsSave& save)
{
    // Stays CAL_SETUP_ERR if any read fails, which means nothing has been written yet.
    save.state = CAL_SETUP_ERR;
    for (int id : kSavedRows)
        if (!engineRead(io, id))
            return;

    const ParamValues& p = io.params();
    save.magXoffset = p.current(ID_iMagXoffset);
    save.magYoffset = p.current(ID_iMagYoffset);
    save.magZoffset = p.current(ID_iMagZoffset);
    save.userZoffset = p.current(ID_iUserZoffset);
    // From here on, a failure leaves the state at 1, which tells the caller that writes may
    // already have changed the compass.
    save.state = 1;
    save.savedCcdEventDisabled = io.eventDisabled(NMEA_CCD);
    save.ccdFlagSaved = true;
    // CCD events stay disabled during the calibration; ccdFlagSaved tells the restore to put back
    // the flag value found here.
    io.setEventDisabled(NMEA_CCD, true);

    // A row is written only when it is non-zero. For example, cMagTC at 3 is written as 0, while
    // cTiltTC already at 0 costs no exchange.
    for (int id : kSilencedRows)
        if (p.current(id) != 0 && !changeSetting(io, id, 0, save))
            return;
    // The CCD output goes to the requested calibration rate, for example 14 from
    // calibrationRateIndex(0), and is written only when it differs.
    if (p.current(ID_cCCDrateIndex) != rateIndex && !changeSetting(io, ID_cCCDrateIndex, static_cast<std::int16_t>(rateIndex), save))
        return;
    if (p.current(ID_fRunStop) != 1 && !changeSetting(io, ID_fRunStop, 1, save))
        return;

    // Set even when no write was needed, so a restore after a completed set-up always writes the
    // rows back.
    save.settingsSaved = true;
    save.state = CAL_CONTINUE;
}

int restoreCompassSettings(CCompassIo& io, CalSettingsSave& save, IRestorePrompt* prompt)
{
    io.detachCollector();
    if (save.settingsSaved) {
        // After each failure the whole list is retried from its first row, until every write
        // succeeds or the prompt is missing or answers Cancel.
        for (;;) {
            bool ok = true;
            for (int id : kRestoredRows)
                if (!(ok = engineWriteBack(io, id)))
                    break;
            if (ok)
                break;
            if (!prompt || prompt->ask(kRestoreErrorText) == IRestorePrompt::Answer::Cancel)
                return 0;
        }
    }
    if (save.ccdFlagSaved)
        io.setEventDisabled(NMEA_CCD, save.savedCcdEventDisabled);
    // These are cleared only when the restore ends without Cancel; after a Cancel both flags stay
    // set and CCD events stay disabled, so a later call tries again.
    save.ccdFlagSaved = false;
    save.settingsSaved = false;
    return CAL_CONTINUE;
}

}  // namespace tarsel
