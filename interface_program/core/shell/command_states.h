#pragma once
// Which commands of the main window are available, and what the status bands
// show, as plain functions of the program's state. The main window applies
// the result to its menus, toolbar and bands.

#include <array>
#include <string>

namespace vantor {

struct UnitSlot;

struct CommandInputs {
    bool connected = false;        // the unit's identity query succeeded
    int operatingMode = 1;
    bool extPropertiesPresent = false;
    int accessLevel = 0;
    bool altNameMode = false;
    bool linkUp = false;           // the hidden control holder is loaded
    bool commLogOpen = false;
    bool childActive = false;      // a child window is active
    bool captureOn = false;
    bool connectHeld = false;      // a calibration or Z-reference window is open
};

enum class ModeImage { Run, Sample };

struct CommandStates {
    // Compass commands: available while connected.
    bool viewInterface = false;
    bool monitorNmea = false;
    bool queryButtons = false;
    bool tuneParameters = false;
    bool zReference = false;
    bool calibration = false;
    bool forceReset = false;
    bool strobeMode = false;
    bool capture = false;
    bool extendedEnabled = false;
    bool extendedVisible = false;

    bool strobeChecked = false;  // the mode is Stop
    ModeImage modeImage = ModeImage::Run;

    bool connectVisible = true;  // hidden in the alternative-name mode, with its separators
    bool connectEnabled = false;  // the link is down and no window holds it
    bool viewLog = false;
    bool logAllBox = false;      // the communication log window's "Log all NMEA sentences"

    bool closeWindow = false;    // Close Window, Restore and the Window menu's entries
};

CommandStates computeCommandStates(const CommandInputs& in);

struct StatusBand {
    std::string text;
    bool active = false;  // dark blue with its value; grey label alone otherwise
};

struct StatusLabels {
    std::string id, port, baud, serial, angles;  // "Compass ID:", "Port:", …
    std::string degrees, mils;
};

// ID, Port, Baud, Serial, Angles.
std::array<StatusBand, 5> computeStatusBands(const UnitSlot& unit, int commPort, const StatusLabels& labels);

}  // namespace vantor
