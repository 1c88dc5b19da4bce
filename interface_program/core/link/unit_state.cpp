#include "core/link/unit_state.h"

namespace vantor {

std::string identityFromVersion(const std::string& version)
{
    // The first two characters are not part of the identity ("Rev 2.05" shows as "v 2.05").
    std::string id = version.size() > 2 ? version.substr(2) : std::string();
    const std::size_t bang = id.find('!');
    if (bang != std::string::npos)
        id.erase(bang);
    return id;
}

}  // namespace vantor
