/*
 * Looks up what the about box shows from outside the program. The control's version takes two
 * registry reads: the ProgID's CLSID, then that class's Version key. A system-information tool is
 * found by trying each preferred name in every absolute PATH directory.
 */
#include "core/shell/about_info.h"

#include <unistd.h>

#include "core/config/text_util.h"
#include "platform/registry.h"

namespace vantor {

std::string registeredControlVersion(const platform::Registry& registry, const std::string& progId)
{
    using platform::Hive;
    using platform::RegResult;
    std::string clsid;
    // An empty CLSID counts as missing, since it would build the key "CLSID\\\Version".
    if (registry.readString(Hive::ClassesRoot, progId + "\\CLSID", "", clsid) != RegResult::Ok || clsid.empty())
        return "BADKEY";
    std::string version;
    // An empty Version value is returned as an empty string, not as "BADKEY".
    if (registry.readString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\Version", "", version) != RegResult::Ok)
        return "BADKEY";
    return version;
}

const std::vector<std::string>& systemInfoToolNames()
{
    static const std::vector<std::string> names{"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor"};
    return names;
}

std::optional<std::filesystem::path> findSystemInfoTool(const std::string& searchPath,
                                                        const std::vector<std::string>& names)
{
    const std::vector<std::string> dirs = splitFields(searchPath, ':');
    // Names form the outer loop, so a preferred tool anywhere on PATH beats a less preferred one
    // found in an earlier directory.
    for (const std::string& name : names) {
        for (const std::string& dir : dirs) {
            if (dir.empty() || dir.front() != '/')
                continue;  // never a directory relative to wherever the program was started
            const std::filesystem::path candidate = std::filesystem::path(dir) / name;
            std::error_code ec;
            // The error_code overload keeps unreadable directories from throwing. access(X_OK)
            // checks that this process may execute the file.
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace vantor
