/*
 * Turns a port typed by the user or stored in the configuration file into a port number, and
 * connects the current unit with a chosen port and baud index. ConnectionService works on the unit
 * slot picked by ProgramState::currentUnit. It loads the stored choice into that slot, and connect
 * then writes the new choice into the slot and runs CompassLink::createLink followed by
 * CompassLink::identify. Port and BaudIndex are written back only when both succeed. m_ignoredPort
 * makes an unusable stored Port reach the log only once in a row.
 */
#include "core/link/connection.h"

#include <cmath>

#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/link/unit_state.h"
#include "core/texts/messages.h"
#include "platform/profile_file.h"

namespace vantor {

// The whole text must be numeric, so "5abc" is refused. The value is rounded before the range
// check: "2.6" gives 3 and "0.4" rounds to 0, which is refused. The check is done on the double,
// so a text like "99999999999999999999" is refused before the cast to int.
std::optional<int> parsePortEntry(std::string_view text)
{
    if (!isNumeric(text))
        return std::nullopt;
    const double value = std::round(leadingDouble(text));
    if (value < 1 || value > kMaxPortNumber)
        return std::nullopt;
    return static_cast<int>(value);
}

// Only the leading number counts, so "2.6" gives 2 and "5abc" gives 5. A value that is only blanks
// counts as empty. The range is checked on the long before it is narrowed to int.
std::optional<int> parseStoredPort(std::string_view value)
{
    if (trimView(value).empty())
        return std::nullopt;
    const long port = platform::leadingNumber(value);
    if (port < 1 || port > kMaxPortNumber)
        return std::nullopt;
    return static_cast<int>(port);
}

ConnectionService::ConnectionService(ConfigFile& config, CompassLink& link, std::vector<UnitSlot>& units,
                                     ProgramState& state, Messages& messages)
    : m_config(config), m_link(link), m_units(units), m_state(state), m_messages(messages)
{
}

UnitSlot& ConnectionService::unit()
{
    return m_units.at(static_cast<std::size_t>(m_state.currentUnit));
}

const UnitSlot& ConnectionService::unit() const
{
    return m_units.at(static_cast<std::size_t>(m_state.currentUnit));
}

ConnectionService::Stored ConnectionService::loadStored()
{
    const std::string port = m_config.read("Application", "Port");
    const std::string baud = m_config.read("Application", "BaudIndex");
    // BaudIndex is applied before Port is looked at, and on its own terms, so a valid index is
    // taken even when Port is missing or unusable.
    if (!baud.empty() && baudForIndex(platform::leadingNumber(baud)))
        unit().baudIndex = static_cast<int>(platform::leadingNumber(baud));
    if (port.empty())
        return Stored::None;
    if (const std::optional<int> number = parseStoredPort(port)) {
        unit().port = *number;
        return Stored::Port;
    }
    // Only the last unusable value is remembered, so the same value is logged once, while a
    // different unusable value is logged again.
    if (port == m_ignoredPort)
        return Stored::Invalid;  // said once
    m_ignoredPort = port;
    m_messages.report(TextId::None,
                      "[Application] Port=" + port + " in " + m_config.path().string() +
                          " is not a port number (1 to " + std::to_string(kMaxPortNumber) + "); it is ignored.",
                      ReportKind::LogOnly);
    return Stored::Invalid;
}

ConnectionSettings ConnectionService::current() const
{
    const UnitSlot& u = unit();
    // A slot with no port yet (0 or less) is shown as port 1.
    return {u.port > 0 ? u.port : 1, u.baudIndex};
}

bool ConnectionService::connect(const ConnectionSettings& settings)
{
    // The slot takes the new choice before the link is tried, so it keeps that choice even when
    // connecting fails. Only the file is left untouched on failure.
    UnitSlot& u = unit();
    u.port = settings.port;
    u.baudIndex = settings.baudIndex;
    const int index = m_state.currentUnit;
    // identify also returns true when the user chose to go on without the compass, so that choice
    // is saved as well.
    if (!m_link.createLink(index) || !m_link.identify(index))
        return false;
    m_config.write("Application", "Port", std::to_string(u.port));
    m_config.write("Application", "BaudIndex", std::to_string(u.baudIndex));
    return true;
}

}  // namespace vantor
