/*
 * Keeps the last used serial port as a DWORD under the current user's key; reading yields 0 when
 * missing or unreadable and clamps anything above 1000 to 1000, and writing stores negatives as 0.
 */
#include "model/host_profile.h"

namespace orbisk {

namespace {
constexpr const char* kKey = "Software\\Dunmere\\Orbisk\\Compass";
constexpr const char* kComPort = "COMPort";
}  // namespace

int HostProfile::comPort() const
{
    std::uint32_t value = 0;
    if (m_registry.readDword(platform::Hive::CurrentUser, kKey, kComPort, value) != platform::RegResult::Ok)
        return 0;
    return value > 1000 ? 1000 : static_cast<int>(value);
}

bool HostProfile::setComPort(int port)
{
    const auto value = static_cast<std::uint32_t>(port < 0 ? 0 : port);
    return m_registry.writeDword(platform::Hive::CurrentUser, kKey, kComPort, value) == platform::RegResult::Ok;
}

}  // namespace orbisk
