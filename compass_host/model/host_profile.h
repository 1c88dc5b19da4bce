#pragma once
// Orbisk's per-user profile: the serial port it last used. It lives in the
// registry stand-in under HKEY_CURRENT_USER\Software\Dunmere\Orbisk, section
// (key) "Compass", value "COMPort": the port number 1-8, or 0 for none.

#include "platform/registry.h"

namespace orbisk {

class HostProfile {
public:
    // The user's registry file.
    HostProfile() = default;
    explicit HostProfile(std::filesystem::path registryFile) : m_registry(std::move(registryFile)) {}

    // The stored port; 0 when absent or unreadable.
    int comPort() const;
    // False when the profile could not be written.
    bool setComPort(int port);

private:
    platform::Registry m_registry;
};

}  // namespace orbisk
