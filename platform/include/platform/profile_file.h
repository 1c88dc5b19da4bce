#pragma once
// Profile (INI) files with the semantics the programs were written against:
//
//  - reading a key that is absent gives the caller's default;
//  - writing a key replaces its value (adding the key, and its section, at
//    the end when missing); writing "no value" removes the key, writing
//    "no key" removes the whole section;
//  - section and key names compare case-insensitively; values are trimmed
//    and one pair of surrounding double quotes is removed;
//  - when a key appears twice in a section, the first one counts;
//  - a damaged line (one holding a NUL byte, as a crash or a bad copy leaves
//    them) is ignored and reported by damagedLines(), and so are the lines
//    under a damaged section header, whose section cannot be known. The next
//    write turns them into comments, so the file reads cleanly again and
//    a person can still see what they held.
//
// People edit these files by hand, so a write changes only the lines it must:
// comments, blank lines, spacing and order of everything else stay as they
// were. Writes go to a temporary file that replaces the original, so a crash
// never leaves half a file.
//
// Threading: a ProfileFile may be shared between threads; each call reads the
// file as it is on disk now (cached until the file changes).

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace platform {

class ProfileFile {
public:
    explicit ProfileFile(std::filesystem::path path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    bool exists() const;

    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Leading-number parse of the value ("12abc" → 12, "abc" → 0); the
    // default when the key is absent.
    long readInt(std::string_view section, std::string_view key, long defaultValue) const;

    Status writeString(std::string_view section, std::string_view key, std::string_view value);
    Status removeKey(std::string_view section, std::string_view key);
    Status removeSection(std::string_view section);

    std::vector<std::string> sections() const;
    // Keys and values of a section in file order (first occurrence of each key).
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Lines ignored when reading, with their numbers (from 1) and their text
    // (NUL bytes and other control characters shown as '?').
    struct DamagedLine {
        long number = 0;
        std::string text;
    };
    std::vector<DamagedLine> damagedLines() const;

private:
    struct Cache;
    void refresh() const;
    Status edit(std::string_view section, std::optional<std::string_view> key,
                std::optional<std::string_view> value);

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Cache> m_cache;
};

// Leading-number parse shared with the programs' own readers.
long leadingNumber(std::string_view text);

}  // namespace platform
