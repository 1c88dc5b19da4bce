#pragma once
// The texts of the main window's title and status bar, and which commands
// are available, as plain functions of the host's state. The window applies
// them; tests call them without a screen.

#include <cstdint>
#include <optional>
#include <string>

#include "orbisk/requests.h"

namespace orbisk {

inline constexpr int kProgramMajor = 1;
inline constexpr int kProgramMinor = 4;

// "Orbisk --- Serial number 42" / "... unassigned" / "... unknown".
std::string titleText(const std::optional<VersionRecord>& version);
// " Version=2.14  Build Opts=AI  Fwd=X  Up=-Z", or " No version information available".
std::string versionPaneText(const std::optional<VersionRecord>& version);
// " COM3 Open " or " No COM Port Open ".
std::string portPaneText(int openPort);
// " Logging to CompassLog01.dta" (at most 20 characters of the name) or " Not logging".
std::string loggingPaneText(bool logging, const std::string& fileName);
// " Lost: 0 " — messages the host did not take in time.
std::string lostPaneText(std::uint64_t lost);
// 'X', 'Y', 'Z' for 1, 2, 3, with '-' before for -1 … -3, '?' for anything else.
std::string axisLetter(std::int8_t axis);
// "About Orbisk" box line.
std::string aboutVersionText();

struct CommandInputs {
    bool portOpen = false;
    bool logging = false;
    bool versionKnown = false;
    bool statusViewShown = false;
    bool navConsoleShown = false;
    bool plotShown = false;
    int baud = 9600;
};

struct CommandStates {
    bool logClose = false, logBump = false;
    bool statusViewEnabled = false, statusViewChecked = false;
    bool navConsoleEnabled = false, navConsoleChecked = false;
    bool plotChecked = false;
    bool serialNoEnabled = false, serialNoChecked = false;
    bool initialize = false, resetModule = false, startupDefaults = false;
    bool compensate = false;  // Status, Start, Abort, Revert
    int baudChecked = 9600;
};

CommandStates computeCommandStates(const CommandInputs& in);

}  // namespace orbisk
