#pragma once
// A stand-in for the system registry: keys under three roots, each holding
// named values that keep their type (text or 32-bit number).
//
// Everything lives in one file, userConfigDir()/registry.ini, readable and
// editable by people:
//
//   [HKEY_LOCAL_MACHINE\Software\Tarsel\Control]
//   MagCalVectors=dword:00000320
//   MatrixFile="/home/ann/cal/matrix.txt"
//   @="the key's default value"
//
// A key exists when its section exists, even with no values, so a missing key
// is distinguishable from a missing value. Key paths compare
// case-insensitively, as do value names.
//
// Threading: calls may come from any thread and any process; each write is
// one atomic replacement of the file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileFile;

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

enum class RegResult {
    Ok,
    KeyMissing,
    ValueMissing,
    WrongType,  // the value exists with the other type
    IoError,    // the file could not be written
};

struct RegValue {
    enum class Type { String, Dword };
    Type type = Type::String;
    std::string text;          // when String
    std::uint32_t number = 0;  // when Dword
};

class Registry {
public:
    // The user's registry file.
    Registry();
    explicit Registry(std::filesystem::path file);
    ~Registry();

    const std::filesystem::path& file() const;

    bool keyExists(Hive hive, std::string_view key) const;
    RegResult createKey(Hive hive, std::string_view key);
    // Removes a key with all its values and subkeys.
    RegResult deleteKey(Hive hive, std::string_view key);

    // Value name "" (or "@") is the key's default value.
    RegResult read(Hive hive, std::string_view key, std::string_view name, RegValue& out) const;
    RegResult readString(Hive hive, std::string_view key, std::string_view name, std::string& out) const;
    RegResult readDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t& out) const;

    // Writing creates the key when needed.
    RegResult writeString(Hive hive, std::string_view key, std::string_view name, std::string_view text);
    RegResult writeDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t value);
    RegResult deleteValue(Hive hive, std::string_view key, std::string_view name);

    std::vector<std::string> valueNames(Hive hive, std::string_view key) const;
    std::vector<std::string> subKeys(Hive hive, std::string_view key) const;

    static const char* hiveName(Hive hive);

    // Lines of the file that reading ignores (see ProfileFile): "line 7:
    // <text>" each; empty when the file is sound. The next write repairs them.
    std::vector<std::string> damagedLines() const;

private:
    std::unique_ptr<ProfileFile> m_file;
};

}  // namespace platform
