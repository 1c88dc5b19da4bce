#pragma once
// The control's one calibration engine and its two methods.
//
// StartCalibrate and CalibrateCmd of the control come down to this class,
// so the control only forwards: it owns a CalibrationSlot, hands it the I/O
// object, and routes NOTIFY_CALIB to notifyCalib().
//
// A host may abort the run from inside a CalibProgress or CalibResults
// handler, that is while the engine is still on the stack firing the
// event. Such an engine is shut down at once (collector detached, compass
// restored) and deleted once the progress step has returned.
//
// Threading: the host's thread only.

#include <memory>
#include <vector>

#include "cal_engine.h"

namespace tarsel {

class CalibrationSlot {
public:
    CalibrationSlot() = default;
    ~CalibrationSlot();
    CalibrationSlot(const CalibrationSlot&) = delete;
    CalibrationSlot& operator=(const CalibrationSlot&) = delete;

    // StartCalibrate, after the control has made an I/O object for mode 3
    // when it had none. `io` may be null only for mode 3, whose offline
    // processing needs no compass. `context` supplies the sink, the prompt,
    // the clock and the settings (read by the caller at each start).
    int start(int mode, CCompassIo* io, CalEngineContext context);
    // CalibrateCmd.
    int command(int cmd, CCompassIo* io);
    // NOTIFY_CALIB: the engine's progress step.
    void notifyCalib();
    // Deletes the engine (the control's reset and destruction; before the I/O object goes).
    void reset();

    CCalEngine* engine() const { return m_engine.get(); }

private:
    void retire();

    std::unique_ptr<CCalEngine> m_engine;
    std::vector<std::unique_ptr<CCalEngine>> m_retired;
    int m_depth = 0;
};

}  // namespace tarsel
