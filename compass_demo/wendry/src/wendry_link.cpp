/*
 * Builds the compass demo's user messages and runs its fixed command sequences over DemoLink.
 * `connect` opens the port, sends "*h", "*w" and "*r", waits 3000 ms, turns on output with "*s"
 * and identifies the model from everything read; `switchFormat` repeats the same
 * command-write-restart-toggle pattern for a new output format. Each sequence stops at the first
 * send, read or port call that fails and returns false or nullopt, so later commands are not sent.
 * The model found by `connect` is kept in `m_model` and used afterwards in the not-responding
 * message. A completed sequence leaves the port with read length 1 and an empty receive buffer.
 */
#include "wendry/wendry_link.h"

namespace wendry {

using demo_link::MessageIcon;

namespace {

const std::string kCommunicationProblem = "Communication Problem";
const std::string kCheckSettings = "  Check Hardware and Communication Settings";

}  // namespace

// Any value other than Corvane is named "Wendry".
std::string_view ModelName(Model model) { return model == Model::Corvane ? "Corvane" : "Wendry"; }

// The order of the tests decides the result. A reply without the identification returns NoAnswer
// even if it names a model, and a reply naming both models returns Corvane.
Identified IdentifyModel(std::string_view reply)
{
    if (!demo_link::IdentifyReply(reply))
        return Identified::NoAnswer;
    if (reply.find("Corvane") != std::string_view::npos)
        return Identified::Corvane;
    if (reply.find("Wendry") != std::string_view::npos)
        return Identified::Wendry;
    return Identified::NoModel;
}

Message CompassNotRespondingMessage()
{
    // The shared suffix begins with two spaces, giving "Compass is not Responding!  Check Hardware
    // and Communication Settings".
    return {kCommunicationProblem, "Compass is not Responding!" + kCheckSettings, MessageIcon::Critical};
}

Message CompassNotRespondingCorrectlyMessage()
{
    return {kCommunicationProblem, "Compass is not Responding Correctly!" + kCheckSettings, MessageIcon::Critical};
}

Message ModelNotRespondingMessage(Model model)
{
    return {kCommunicationProblem, std::string(ModelName(model)) + " is not Responding!" + kCheckSettings,
            MessageIcon::Critical};
}

Message PortNotAvailableMessage()
{
    // The text breaks its line with a bare "\r", and the message carries an information icon
    // rather than a critical one.
    return {"Please note..",
            "The COM port is not available.\rSomething else might be connected to it, or another program may be "
            "using it.",
            MessageIcon::Information};
}

Message ZeroConfirmMessage(ZeroAxis axis)
{
    return {axis == ZeroAxis::Pitch ? "Permanent Pitch Calibration Change" : "Permanent Roll Calibration Change",
            "Clicking this option will PERMANENTLY change the factory calibration!\r\n"
            "For the Wendry to be accurate it must be flat to within +/- 0.3 degrees before completing this command.",
            MessageIcon::Exclamation};
}

std::optional<Model> WendryLink::connect(const ConnectSettings& settings, LinkUi& startup, LinkUi& gauges)
{
    startup.setBusy(true);
    startup.setCommandsEnabled(false);
    // An open failure ends the connection at once, and the start-up window is left busy with its
    // commands disabled.
    if (!configureAndOpen(settings, startup))
        return std::nullopt;

    std::string reply;
    if (!send(cmd::Heading, startup))
        return std::nullopt;
    delay(50);
    if (!send(cmd::Write, startup))
        return std::nullopt;
    delay(50);
    if (!send(cmd::Restart, startup))
        return std::nullopt;
    // The identification follows the restart. After 3000 ms, "*s" turns on output and `readAll`
    // collects everything received into `reply`.
    delay(3000);
    if (!send(cmd::Toggle, startup) || !readAll(reply, startup))
        return std::nullopt;

    switch (IdentifyModel(reply)) {
    // Both failed identifications go through `fatal` with the start-up window, and `m_model` keeps
    // its previous value.
    case Identified::NoAnswer: fatal(CompassNotRespondingMessage(), startup); return std::nullopt;
    case Identified::NoModel: fatal(CompassNotRespondingCorrectlyMessage(), startup); return std::nullopt;
    case Identified::Wendry: m_model = Model::Wendry; break;
    case Identified::Corvane: m_model = Model::Corvane; break;
    }

    // The line readers later expect read length 1 and no leftover identification text in the
    // buffer.
    if (!clearInput(startup) || !setInputLen(1, startup))
        return std::nullopt;

    // The gauge view's "Level" entry starts checked; make the Corvane match it.
    if (m_model == Model::Corvane) {
        gauges.setBusy(true);
        gauges.setCommandsEnabled(false);
        if (!setOrientation(Orientation::Level, gauges))
            return std::nullopt;
        gauges.setCommandsEnabled(true);
        gauges.setBusy(false);
    }
    startup.setBusy(false);
    return m_model;
}

// The mode-button form skips setting read length 0, because length 1 is already set for it.
bool WendryLink::switchFormat(const FormatSwitch& how, LinkUi& ui)
{
    if (!how.modeButton && !setInputLen(0, ui))
        return false;
    if (!send(how.command, ui))
        return false;
    delay(50);
    if (!send(cmd::Write, ui))
        return false;
    delay(50);
    if (!send(cmd::Restart, ui))
        return false;
    delay(how.restartWaitMs);
    if (!send(cmd::Toggle, ui))
        return false;
    // `enterGraph` has `pauseMs` 0, so it reads straight after "*s". The other forms pause 50 ms
    // first (2500 ms restart wait for `returnToGauges`).
    if (how.pauseMs > 0)
        delay(how.pauseMs);
    std::string reply;
    if (!readAll(reply, ui))
        return false;
    // A mode-button switch only drops what it read; its reply is never tested.
    if (how.modeButton)
        return clearInput(ui);
    if (!demo_link::IdentifyReply(reply))
        return fatal(ModelNotRespondingMessage(m_model), ui, true);
    return clearInput(ui) && setInputLen(1, ui);
}

bool WendryLink::setOrientation(Orientation orientation, LinkUi& ui)
{
    if (!send(orientation == Orientation::Level ? cmd::Level : cmd::Upright, ui))
        return false;
    delay(3000);
    // The reply after "*s" is discarded, so the gauge view does not see it as a data line.
    return send(cmd::Toggle, ui) && discardAll(ui);
}

bool WendryLink::zero(ZeroAxis axis, LinkUi& ui)
{
    // A Cancel counts as success: true is returned and no command is sent.
    if (!ui.confirm(ZeroConfirmMessage(axis)))
        return true;
    return send(axis == ZeroAxis::Pitch ? cmd::ZeroPitch : cmd::ZeroRoll, ui);
}

bool WendryLink::startOutput(LinkUi& ui)
{
    // Output is toggled before the buffer is cleared, so any bytes received before the switch to
    // read length 1 are dropped.
    return openIfClosed(ui) && send(cmd::Toggle, ui) && setInputLen(1, ui) && clearInput(ui);
}

std::optional<std::string> WendryLink::readFirmwareVersion(LinkUi& ui)
{
    // Clearing first keeps old data from being taken as the identification line. The restart makes
    // the compass send that line again.
    if (!clearInput(ui) || !send(cmd::Restart, ui))
        return std::nullopt;
    delay(3000);
    if (!send(cmd::Toggle, ui))
        return std::nullopt;
    delay(50);
    if (!setInputLen(1, ui))
        return std::nullopt;
    std::optional<std::string> line = DemoLink::readLine(demo_link::LF, demo_link::TimeoutMessage(ReadPlace::AboutLine), ui);
    // The buffer is cleared again after the one line, so the rest of the identification does not
    // reach a later reader.
    if (!line || !clearInput(ui))
        return std::nullopt;
    if (auto version = demo_link::TextInParentheses(*line))
        return version;
    std::string_view whole = *line;
    // Removes every trailing CR and LF, so a line ending in "\r\n" comes back without either
    // character.
    while (!whole.empty() && (whole.back() == '\r' || whole.back() == '\n'))
        whole.remove_suffix(1);
    return std::string(whole);
}

}  // namespace wendry
