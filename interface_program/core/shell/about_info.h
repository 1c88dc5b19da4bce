#pragma once
// What the about box reads outside the program: the control's version from
// its registration, and a system-information tool to start.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace vantor {

inline constexpr const char* kControlProgId = "Tarsel.TarselCtrl.1";

// The version registered for the control: the class identifier under
// HKEY_CLASSES_ROOT\<ProgID>\CLSID, then CLSID\<id>\Version; "BADKEY" when
// either is missing.
std::string registeredControlVersion(const platform::Registry& registry, const std::string& progId = kControlProgId);

// The system-information tools looked for, in order of preference.
const std::vector<std::string>& systemInfoToolNames();

// The first of `names` that is an executable file in one of the directories
// of `searchPath` (a PATH-style list); nothing when none is installed.
std::optional<std::filesystem::path> findSystemInfoTool(const std::string& searchPath,
                                                        const std::vector<std::string>& names = systemInfoToolNames());

}  // namespace vantor
