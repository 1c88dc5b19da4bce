/*
 * Builds the texts of the title, the status panes and the about box from the known version and the
 * host state, and derives the menus' enabled and checked states from a CommandInputs snapshot.
 */
#include "model/host_texts.h"

#include <cstdio>

namespace orbisk {

namespace {
template <typename... Args>
std::string format(const char* fmt, Args... args)
{
    // Texts longer than 127 characters are cut short.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}
}  // namespace

std::string titleText(const std::optional<VersionRecord>& version)
{
    std::string title = "Orbisk --- ";
    if (!version)
        return title + "Serial number unknown";
    if (version->serialNumber == 0)
        return title + "Serial number unassigned";
    return title + format("Serial number %u", static_cast<unsigned>(version->serialNumber));
}

std::string axisLetter(std::int8_t axis)
{
    // Axes 1 to 3 map to X, Y and Z, with a minus for negative values, e.g. -2 gives "-Y"; 0 or a
    // magnitude above 3 gives "?".
    const int a = axis < 0 ? -axis : axis;
    if (a < 1 || a > 3)
        return "?";
    return std::string(axis < 0 ? "-" : "") + static_cast<char>('X' + a - 1);
}

std::string versionPaneText(const std::optional<VersionRecord>& version)
{
    if (!version)
        return " No version information available";
    std::string text = format(" Version=%d.%02d  Build Opts=", version->major, version->minor);
    if (version->options == 0)
        text += "None";
    // Each set option bit adds a letter, bit 0 as A, e.g. options 0x0005 give "AC".
    for (int bit = 0; bit < 16; ++bit)
        if (version->options & (1u << bit))
            text += static_cast<char>('A' + bit);
    return text + "  Fwd=" + axisLetter(version->forwardAxis) + "  Up=" + axisLetter(version->upAxis);
}

std::string portPaneText(int openPort)
{
    return openPort > 0 ? format(" COM%d Open ", openPort) : " No COM Port Open ";
}

std::string loggingPaneText(bool logging, const std::string& fileName)
{
    // The file name is cut to 20 characters.
    return logging ? format(" Logging to %.20s", fileName.c_str()) : " Not logging";
}

std::string lostPaneText(std::uint64_t lost) { return format(" Lost: %llu ", static_cast<unsigned long long>(lost)); }

std::string aboutVersionText() { return format("Orbisk Version %d.%02d", kProgramMajor, kProgramMinor); }

CommandStates computeCommandStates(const CommandInputs& in)
{
    CommandStates s;
    s.logClose = s.logBump = in.logging;
    // A shown Status View stays enabled with the port closed, so it can still be unchecked.
    s.statusViewEnabled = in.statusViewShown || in.portOpen;
    s.statusViewChecked = in.statusViewShown;
    s.navConsoleEnabled = in.portOpen;
    s.navConsoleChecked = in.navConsoleShown;
    s.plotChecked = in.plotShown;
    s.serialNoEnabled = in.portOpen;
    s.serialNoChecked = in.versionKnown;
    s.initialize = s.resetModule = s.startupDefaults = s.compensate = in.portOpen;
    s.baudChecked = in.baud;
    return s;
}

}  // namespace orbisk
