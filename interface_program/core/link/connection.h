#pragma once
// Connecting to the compass with a port and baud rate: the one service that
// start-up's silent connection and the intro dialog both use.
//
// [Application] Port and BaudIndex hold the last choice that connected. A
// stored value that is not a usable port number (text, 0, negative, beyond
// 32767) counts as no stored port: the user is asked, and the communication
// log says what was ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/fixed_tables.h"

namespace vantor {

class CompassLink;
class ConfigFile;
class Messages;
struct ProgramState;
struct UnitSlot;

// What the intro dialog hands back: the port and the index into kBaudTable.
struct ConnectionSettings {
    int port = 1;
    int baudIndex = kDefaultBaudIndex;
    bool operator==(const ConnectionSettings&) const = default;
};

inline constexpr int kMaxPortNumber = 32767;

// A port as the user types it: the whole text a number, rounded, 1 … 32767.
std::optional<int> parsePortEntry(std::string_view text);
// A port as the configuration file stores it: the leading number of the
// value, 1 … 32767; nothing for an empty value or any other number.
std::optional<int> parseStoredPort(std::string_view value);

class ConnectionService {
public:
    ConnectionService(ConfigFile& config, CompassLink& link, std::vector<UnitSlot>& units, ProgramState& state,
                      Messages& messages);

    enum class Stored { None, Port, Invalid };
    // Reads [Application] Port and BaudIndex into the current unit's slots,
    // each only when it holds a usable value. Invalid: a Port that is no
    // port number (logged, and the slot left as it was).
    Stored loadStored();

    // The current unit's choice as the intro dialog shows it (port 1 when none).
    ConnectionSettings current() const;

    // Stores `settings` for the current unit, makes the link and identifies
    // the compass; when both succeed (going on without the compass counts),
    // writes Port and BaudIndex back and returns true.
    bool connect(const ConnectionSettings& settings);

private:
    UnitSlot& unit();
    const UnitSlot& unit() const;

    ConfigFile& m_config;
    CompassLink& m_link;
    std::vector<UnitSlot>& m_units;
    ProgramState& m_state;
    Messages& m_messages;
    std::string m_ignoredPort;  // the unusable Port value the log has been told of
};

}  // namespace vantor
