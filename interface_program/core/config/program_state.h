#pragma once
// Program-wide flags that several windows and the link read and set.

#include "core/config/calibration_settings.h"
#include "core/config/open_windows.h"

namespace vantor {

struct ProgramState {
    OpenWindows windows;
    bool altNameMode = false;  // the executable is not called Vantor32
    bool abortFlag = false;    // long operations stop when it is set
    bool startingUp = true;    // until the main window has loaded, and during a reconnection
    bool updatingControls = false;  // the program itself is filling controls: handlers return at once
    int currentUnit = 0;
    // Windows that keep the Connect command unavailable while they are open
    // (calibration, Z reference): a reconnection would pull the compass away
    // from under them.
    int connectHolds = 0;
    CalibrationShared calibration;
};

// Sets UpdatingControls for a scope and puts back what was there.
class UpdatingControls {
public:
    explicit UpdatingControls(ProgramState& state) : m_state(state), m_was(state.updatingControls)
    {
        state.updatingControls = true;
    }
    ~UpdatingControls() { m_state.updatingControls = m_was; }
    UpdatingControls(const UpdatingControls&) = delete;
    UpdatingControls& operator=(const UpdatingControls&) = delete;

private:
    ProgramState& m_state;
    bool m_was;
};

}  // namespace vantor
