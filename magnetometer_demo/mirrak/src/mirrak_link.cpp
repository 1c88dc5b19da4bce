/*
 * Implements the magnetometer's command sequences on DemoLink's primitives; each sequence returns
 * false at the first step that fails, and its 50 ms pauses go through the link's waiter.
 */
#include "mirrak/mirrak_link.h"

#include "mirrak/records.h"

namespace mirrak {

using demo_link::LinkUi;

// "OK" anywhere in the reply counts, so echoes or other characters around it are accepted.
bool StartupReplyOk(std::string_view reply) { return reply.find("OK") != std::string_view::npos; }

demo_link::Message MirrakNotRespondingMessage()
{
    return {"Communication Problem", "Mirrak is not Responding!  Check Hardware and Communication Settings",
            demo_link::MessageIcon::Critical};
}

bool MirrakLink::connect(const demo_link::ConnectSettings& settings, LinkUi& startup)
{
    startup.setBusy(true);
    startup.setCommandsEnabled(false);
    if (!configureAndOpen(settings, startup))
        return false;
    if (!send(cmd::WriteEnable, startup))
        return false;
    delay(50);
    if (!send(cmd::Defaults, startup))
        return false;
    delay(50);
    std::string reply;
    if (!readAll(reply, startup))
        return false;
    // A reply without "OK" ends in fatal with the not-responding message, and its result is
    // returned.
    if (!StartupReplyOk(reply))
        return fatal(MirrakNotRespondingMessage(), startup);
    if (!clearInput(startup) || !setInputLen(1, startup))
        return false;
    startup.setBusy(false);
    return true;
}

bool MirrakLink::startOutput(LinkUi& ui)
{
    return openIfClosed(ui) && clearInput(ui) && send(cmd::Continuous, ui) && setInputLen(1, ui);
}

bool MirrakLink::zero(LinkUi& ui)
{
    if (!send(cmd::WriteEnable, ui))
        return false;
    delay(50);
    if (!send(cmd::Zero, ui))
        return false;
    delay(50);
    return true;
}

std::optional<std::string> MirrakLink::readFirmwareVersion(LinkUi& ui)
{
    // ESC is sent raw first, so continuous output stops before "*99f" is sent.
    if (!clearInput(ui) || !sendRaw(cmd::Escape, ui) || !send(cmd::Firmware, ui) || !setInputLen(1, ui))
        return std::nullopt;
    std::optional<std::string> line = readRecord(demo_link::ReadPlace::AboutLine, ui);
    if (!line || !clearInput(ui))
        return std::nullopt;
    if (auto version = FirmwareFromReply(*line))
        return version;
    std::string_view whole = *line;
    // The fallback drops every trailing CR and LF: "1.23\r\n" gives "1.23", and an empty reply
    // gives an empty string.
    while (!whole.empty() && (whole.back() == '\r' || whole.back() == '\n'))
        whole.remove_suffix(1);
    return std::string(whole);
}

}  // namespace mirrak
