#pragma once
// The one-line display text of each received message.
//
// Every known message ID has a name (at most 7 characters) and a fixed
// payload layout. A payload too short for its layout shows
// "Short payload (n of m bytes):" and the bytes it has in hex, so nothing is
// read past the message and a damaged message is still visible as such.
// Texts inside a payload (DPOWER, DWMM, the DGPSCT firmware) end at their
// NUL or at the end of the payload, whichever comes first.

#include <cstdint>
#include <optional>
#include <string>

#include "orbisk/module_message.h"

namespace orbisk {

struct DisplayLine {
    std::string name;
    std::string text;
    bool operator==(const DisplayLine&) const = default;
};

// Name of a message ID that is shown, or nullptr for an ID that is not.
const char* messageName(std::uint16_t id);

// Payload bytes the display text of `id` reads in any case (0 for unknown IDs).
std::size_t minimumPayload(std::uint16_t id);

// The line for a message; nothing for an ID that is not shown.
std::optional<DisplayLine> decodeMessage(const ModuleMessage& message);

// What a message writes to an open log file as text: DBUG's decoded text
// ("Type=..."); nothing for every other message.
std::optional<std::string> logTextOf(const ModuleMessage& message);

}  // namespace orbisk
