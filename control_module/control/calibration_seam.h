#pragma once
// Where the calibration engine plugs into the control.
//
// CTarselCtrl owns at most one engine. It applies the guards of
// StartCalibrate and CalibrateCmd itself (no I/O object, an ended I/O
// thread, no engine, CAL_ABORT) and leaves everything else to the engine:
//
//   StartCalibrate(mode)   createCalibrationEngine(mode, context); the engine
//                          reads its settings and switches the compass
//                          (state() CAL_SETUP_ERR when that failed). Mode 3
//                          then runs processOffline() and the engine goes.
//   CalibrateCmd(cmd)      engine->command(cmd) for every command but
//                          CAL_ABORT, which deletes the engine (its
//                          destructor puts the compass's settings back).
//   NOTIFY_CALIB           engine->progressStep() on the host's thread.
//
// The engine fires CalibProgress and CalibResults through the context's
// ICalibrationEvents, which the control forwards to the host.
//
// Until the engine is linked in, createCalibrationEngine() (the stub in
// calibration_stub.cpp) makes none, and StartCalibrate answers CAL_SETUP_ERR.
//
// Threading: every call on the host's thread, except what the engine does
// in the I/O thread through CCompassIo::attachCollector().

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "compass_io.h"
#include "tarsel/restore_prompt.h"

namespace tarsel {

class ICalibrationEvents {
public:
    virtual void fireCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                   std::int16_t graphX, std::int16_t graphY, std::int16_t magH) = 0;
    virtual void fireCalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) = 0;

protected:
    ~ICalibrationEvents() = default;
};

struct CalibrationContext {
    CCompassIo* io = nullptr;               // null only in mode 3 when no port is open
    ICalibrationEvents* events = nullptr;   // never null
    IRestorePrompt* restorePrompt = nullptr;  // null: a failed restore counts as Cancel
};

class ICalibrationEngine {
public:
    // Detaches from the I/O object and puts the compass's settings back when
    // they are still saved.
    virtual ~ICalibrationEngine() = default;
    virtual int mode() const = 0;
    // An eCalibrateState.
    virtual int state() const = 0;
    // CAL_TRIGGER_SAMPLE, CAL_FINISH, CAL_REMOVE_LAST_SAMPLE or any other
    // value but CAL_ABORT; returns an eCalibrateState.
    virtual int command(int command) = 0;
    // One NOTIFY_CALIB.
    virtual void progressStep() = 0;
    // Mode 3: processes the raw data file at once.
    virtual void processOffline() = 0;
    // The readings the fit uses, five values each (GetCalibrationReadings).
    virtual std::vector<std::int16_t> readings() const = 0;
};

// A new engine for `mode` (0–6), constructed as StartCalibrate describes;
// nullptr when no engine is available.
std::unique_ptr<ICalibrationEngine> createCalibrationEngine(int mode, const CalibrationContext& context);

}  // namespace tarsel
