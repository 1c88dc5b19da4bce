#pragma once
// The Wendry and Corvane compasses: their commands, the identification of
// the model, and the fixed sequences the compass demo runs on the demos'
// shared link.

#include <optional>
#include <string>
#include <string_view>

#include "demo_link/demo_link.h"
#include "demo_link/read_places.h"

namespace wendry {

using demo_link::ConnectSettings;
using demo_link::LinkUi;
using demo_link::Message;
using demo_link::ReadPlace;

enum class Model { Wendry, Corvane };
std::string_view ModelName(Model model);

// Commands; each goes out with CR LF.
namespace cmd {
inline constexpr std::string_view Heading = "*h";       // heading output format
inline constexpr std::string_view Tilt = "*t";          // tilt output format (Wendry)
inline constexpr std::string_view Magnetometer = "*m";  // magnetometer output format
inline constexpr std::string_view Write = "*w";         // keep the settings over a restart
inline constexpr std::string_view Restart = "*r";       // restart; the identification follows
inline constexpr std::string_view Toggle = "*s";        // continuous output on / off
inline constexpr std::string_view Level = "*l";         // level mounting (Corvane)
inline constexpr std::string_view Upright = "*u";       // upright mounting (Corvane)
inline constexpr std::string_view ZeroPitch = "*p";     // Wendry
inline constexpr std::string_view ZeroRoll = "*o";      // Wendry
}  // namespace cmd

inline constexpr std::string_view kCompassTitle = "Wendry Compass Demo";

// What an identification reply says.
enum class Identified { NoAnswer, NoModel, Wendry, Corvane };
// "Kessom" must be there; then "Corvane" wins over "Wendry" when both are.
Identified IdentifyModel(std::string_view reply);

Message CompassNotRespondingMessage();           // no "Kessom" at connection
Message CompassNotRespondingCorrectlyMessage();  // no model name at connection
Message ModelNotRespondingMessage(Model model);  // no "Kessom" after a format switch
Message PortNotAvailableMessage();               // text view with the port closed

enum class Orientation { Level, Upright };
enum class ZeroAxis { Pitch, Roll };
Message ZeroConfirmMessage(ZeroAxis axis);

// One row of the format switch: the command, the wait after the restart, a
// pause after "*s", and whether the reply is tested. The mode-button form
// runs with read length 1 already set, reads once, drops what it read and
// tests nothing.
struct FormatSwitch {
    std::string_view command;
    int restartWaitMs = 3000;
    int pauseMs = 50;
    bool modeButton = false;

    static FormatSwitch enterGraph(std::string_view command) { return {command, 3000, 0, false}; }
    static FormatSwitch textFormat(std::string_view command) { return {command, 3000, 50, false}; }
    static FormatSwitch returnToGauges() { return {cmd::Heading, 2500, 50, false}; }
    static FormatSwitch graphModeButton(std::string_view command) { return {command, 3000, 50, true}; }
};

class WendryLink : public demo_link::DemoLink {
public:
    WendryLink(demo_link::CommPort& port, demo_link::Waiter& waiter)
        : DemoLink(port, waiter, std::string(kCompassTitle))
    {
    }

    // The model found by connect(); Wendry until then.
    Model model() const { return m_model; }

    // The start-up window's Continue: opens the port, identifies the model,
    // leaves the port with read length 1 and an empty receive buffer, and for
    // a Corvane sets the level orientation with the gauge view busy. The
    // caller then zeroes the gauge readouts, shows the gauge view and hides
    // itself. Nothing when the program has been told to end.
    std::optional<Model> connect(const ConnectSettings& settings, LinkUi& startup, LinkUi& gauges);

    // A change of output format. `ui` is the calling window, hidden before the
    // message when the compass does not answer.
    bool switchFormat(const FormatSwitch& how, LinkUi& ui);

    // Corvane: "*l" or "*u", 3000 ms, "*s", and the reply dropped.
    bool setOrientation(Orientation orientation, LinkUi& ui);

    // Wendry: asks first; sends nothing on Cancel.
    bool zero(ZeroAxis axis, LinkUi& ui);

    // Run: "*s", read length 1, receive buffer cleared (opened first if closed).
    bool startOutput(LinkUi& ui);
    // Stop: "*s".
    bool stopOutput(LinkUi& ui) { return send(cmd::Toggle, ui); }

    // A line of continuous output (LF-terminated).
    std::optional<std::string> readLine(ReadPlace place, LinkUi& ui)
    {
        return DemoLink::readLine(demo_link::LF, demo_link::TimeoutMessage(place), ui);
    }
    bool skipLine(ReadPlace place, LinkUi& ui)
    {
        return DemoLink::skipLine(demo_link::LF, demo_link::TimeoutMessage(place), ui);
    }

    // The about box: restarts the compass and reads its first identification
    // line. The text between its first parentheses; the whole line (less its
    // CR LF) when it has none, so the user still sees what the compass said.
    std::optional<std::string> readFirmwareVersion(LinkUi& ui);

private:
    Model m_model = Model::Wendry;
};

}  // namespace wendry
