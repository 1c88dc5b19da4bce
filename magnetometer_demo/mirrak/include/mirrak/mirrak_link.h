#pragma once
// The Mirrak magnetometer's commands and the sequences the magnetometer demo
// runs, on the demos' shared link machinery.

#include <optional>
#include <string>
#include <string_view>

#include "demo_link/demo_link.h"
#include "demo_link/read_places.h"

namespace mirrak {

namespace cmd {
inline constexpr std::string_view WriteEnable = "*99we";  // allows the next setting command
inline constexpr std::string_view Defaults = "*99d";      // answered with "OK"
inline constexpr std::string_view Continuous = "*99c";    // records until ESC
inline constexpr std::string_view Escape = "\x1b";        // alone, without CR LF
inline constexpr std::string_view Firmware = "*99f";      // one CR-ended line with ":"
inline constexpr std::string_view Zero = "*99zn";
}  // namespace cmd

inline constexpr std::string_view kMirrakTitle = "Mirrak Magnetometer Demo";

// Whether the start-up reply counts as the magnetometer answering.
bool StartupReplyOk(std::string_view reply);
demo_link::Message MirrakNotRespondingMessage();

class MirrakLink : public demo_link::DemoLink {
public:
    MirrakLink(demo_link::CommPort& port, demo_link::Waiter& waiter)
        : DemoLink(port, waiter, std::string(kMirrakTitle))
    {
    }

    // The start-up window's Continue, up to the first view: the port opened,
    // "*99we", 50 ms, "*99d", 50 ms, the "OK" test, the receive buffer
    // cleared and read length 1. False when the program has been told to end.
    bool connect(const demo_link::ConnectSettings& settings, demo_link::LinkUi& startup);

    // Run of the compass and text views: buffer cleared, "*99c", read length 1.
    bool startOutput(demo_link::LinkUi& ui);
    // Stop: ESC.
    bool stopOutput(demo_link::LinkUi& ui) { return sendRaw(cmd::Escape, ui); }

    // One record (CR-terminated), or a skipped one.
    std::optional<std::string> readRecord(demo_link::ReadPlace place, demo_link::LinkUi& ui)
    {
        return DemoLink::readLine(demo_link::CR, demo_link::TimeoutMessage(place), ui);
    }
    bool skipRecord(demo_link::ReadPlace place, demo_link::LinkUi& ui)
    {
        return DemoLink::skipLine(demo_link::CR, demo_link::TimeoutMessage(place), ui);
    }

    // The Zero menu: "*99we", 50 ms, "*99zn", 50 ms.
    bool zero(demo_link::LinkUi& ui);

    // The about box: output stopped, "*99f", and the version from the reply;
    // the whole reply (less its CR) when it has no ":".
    std::optional<std::string> readFirmwareVersion(demo_link::LinkUi& ui);
};

}  // namespace mirrak
