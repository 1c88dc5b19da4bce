#pragma once
// The program's configuration file (Vantor32.INI) and where it is found.
//
// ReadSetting never fails: an absent key, an unreadable file or any other
// error reads as an empty text, so the caller's default applies. Values come
// back trimmed. WriteSetting replaces a value, removes a key (no value) or a
// whole section (no key), touching only those lines of the file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile_file.h"

namespace vantor {

class ConfigFile {
public:
    explicit ConfigFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_file.path(); }

    std::string read(std::string_view section, std::string_view key) const;
    // Leading-number parse of the value; `fallback` when the value is empty.
    long readNumber(std::string_view section, std::string_view key, long fallback) const;

    bool write(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    // Keys and values of a section in file order.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // The configuration file of an executable: "<base>.INI" in the user's
    // configuration directory, else in the program directory; nothing when
    // it is in neither place.
    static std::optional<std::filesystem::path> locate(const std::filesystem::path& userConfigDir,
                                                       const std::filesystem::path& programDir,
                                                       const std::string& baseName);
    static std::string fileName(const std::string& baseName) { return baseName + ".INI"; }

private:
    platform::ProfileFile m_file;
};

}  // namespace vantor
