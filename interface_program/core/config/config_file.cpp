/*
 * Wraps a profile file with string and number reads, and with writes and removals that report
 * success as a bool. Also finds which directory holds the program's file. Each member forwards
 * straight to the underlying ProfileFile.
 */
#include "core/config/config_file.h"

#include "core/config/text_util.h"

namespace vantor {

namespace fs = std::filesystem;

ConfigFile::ConfigFile(fs::path path) : m_file(std::move(path)) {}

std::string ConfigFile::read(std::string_view section, std::string_view key) const
{
    return m_file.readString(section, key);
}

long ConfigFile::readNumber(std::string_view section, std::string_view key, long fallback) const
{
    const std::string value = read(section, key);
    // Only an empty text falls back; a non-empty text is handed to leadingNumber as it is.
    return value.empty() ? fallback : platform::leadingNumber(value);
}

bool ConfigFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    return m_file.writeString(section, key, value).isOk();
}

bool ConfigFile::removeKey(std::string_view section, std::string_view key)
{
    return m_file.removeKey(section, key).isOk();
}

bool ConfigFile::removeSection(std::string_view section)
{
    return m_file.removeSection(section).isOk();
}

std::vector<std::pair<std::string, std::string>> ConfigFile::entries(std::string_view section) const
{
    return m_file.entries(section);
}

std::optional<fs::path> ConfigFile::locate(const fs::path& userConfigDir, const fs::path& programDir,
                                           const std::string& baseName)
{
    // The user directory is tried first, so a copy there hides the one in the program directory.
    // An empty path is skipped, and an error from is_regular_file counts as not found.
    for (const fs::path& dir : {userConfigDir, programDir}) {
        if (dir.empty())
            continue;
        const fs::path candidate = dir / fileName(baseName);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace vantor
