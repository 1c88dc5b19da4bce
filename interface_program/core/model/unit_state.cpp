/*
 * Derives a unit identity from a version string: drops a leading "#!", then cuts at the next "!".
 */
#include "model/unit_state.h"

namespace vantor {

std::string identityFromVersion(const std::string& version)
{
    std::string id = version.rfind("#!", 0) == 0 ? version.substr(2) : version;
    const std::size_t bang = id.find('!');
    if (bang != std::string::npos)
        id.erase(bang);
    return id;
}

}  // namespace vantor
