#include "model/unit_state.h"

namespace vantor {

std::string identityFromVersion(const std::string& version)
{
    std::string id = version.size() > 2 ? version.substr(2) : std::string();
    const std::size_t bang = id.find('!');
    if (bang != std::string::npos)
        id.erase(bang);
    return id;
}

}  // namespace vantor
