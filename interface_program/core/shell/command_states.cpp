/*
 * Derives the main window's command states from a CommandInputs snapshot, and the five status band
 * texts from the unit's state, as pure functions the main window can rerun after any change.
 */
#include "core/shell/command_states.h"

#include "core/link/unit_state.h"

namespace vantor {

CommandStates computeCommandStates(const CommandInputs& in)
{
    CommandStates s;
    const bool on = in.connected;
    s.viewInterface = s.monitorNmea = s.queryButtons = s.tuneParameters = on;
    s.zReference = s.calibration = s.forceReset = s.strobeMode = s.capture = on;
    s.extendedEnabled = on;
    // Extended is shown only when the unit reports extended properties and the access level has
    // its 2 bit set; for example, level 3 shows it and level 1 does not.
    s.extendedVisible = in.extPropertiesPresent && (in.accessLevel & 2) != 0;
    s.strobeChecked = in.operatingMode == kModeStop;
    s.modeImage = in.operatingMode == kModeStop ? ModeImage::Sample : ModeImage::Run;
    s.connectVisible = !in.altNameMode;
    s.connectEnabled = !in.altNameMode && !in.linkUp && !in.connectHeld;
    s.viewLog = in.commLogOpen;
    s.logAllBox = in.linkUp;
    s.closeWindow = in.childActive;
    return s;
}

std::array<StatusBand, 5> computeStatusBands(const UnitSlot& unit, int commPort, const StatusLabels& labels)
{
    const UnitState& st = unit.state;
    // While disconnected, each band shows its bare label and is inactive.
    if (!st.connected)
        return {{{labels.id, false}, {labels.port, false}, {labels.baud, false}, {labels.serial, false},
                 {labels.angles, false}}};
    // An angle unit other than degrees or mils leaves the value empty after the label.
    const std::string angles = st.angleUnits == kAngleDegrees ? labels.degrees
                               : st.angleUnits == kAngleMils ? labels.mils
                                                             : std::string();
    return {{{labels.id + "  " + st.idString, true},
             {labels.port + "  " + std::to_string(commPort), true},
             {labels.baud + "  " + std::to_string(unit.baud()), true},
             {labels.serial + "  " + st.serialNumber, true},
             {labels.angles + "  " + angles, true}}};
}

}  // namespace vantor
