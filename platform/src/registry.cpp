/*
 * Emulates a Windows-style registry on top of a single profile file, by default registry.ini in
 * the user config directory. Each key is a section named by its hive plus a backslash path, and
 * each value is an entry in that section, with the unnamed default value stored under "@". Strings
 * are stored quoted with escapes and 32-bit numbers as "dword:" plus eight hex digits; reads parse
 * these forms back into a RegValue. Names match case-insensitively, and a key exists when it has
 * its own section or any subkey section.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/locations.h"
#include "platform/profile_file.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "HKEY_LOCAL_MACHINE\Software\Tarsel\Control" from a hive and a key path
// written with either slash and with or without outer separators.
std::string sectionName(Hive hive, std::string_view key)
{
    std::string path;
    for (char c : key)
        path += (c == '/') ? '\\' : c;
    // Stripping outer separators makes "/Software/X/" and "Software\X" give the same section,
    // while an empty path gives the bare hive name.
    while (!path.empty() && path.front() == '\\')
        path.erase(path.begin());
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    std::string out = Registry::hiveName(hive);
    if (!path.empty())
        out += "\\" + path;
    return out;
}

std::string valueKey(std::string_view name)
{
    // The empty name stands for the key's default value, and valueNames maps "@" back to the empty
    // name.
    return name.empty() ? std::string("@") : std::string(name);
}

// Text values are written quoted with \\ \" \n \r escapes, so any text survives a line-based file.
std::string encodeText(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        // For example, He said "hi" is stored as "He said \"hi\"" inside the outer quotes.
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// The profile reader has removed the outer quotes already.
std::string decodeText(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char n = raw[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += raw[i];
        }
    }
    return out;
}

bool parseValue(const std::string& raw, RegValue& out)
{
    // The prefix test ignores case, so "DWORD:ff" also parses.
    if (lower(raw.substr(0, 6)) == "dword:") {
        const std::string digits = raw.substr(6);
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        // At least one digit is required, and the rest must all parse as hex. For example,
        // "dword:0000001a" gives 26, while "dword:1g" is rejected, which read reports as
        // ValueMissing.
        if (digits.empty() || *end != '\0')
            return false;
        out.type = RegValue::Type::Dword;
        out.number = static_cast<std::uint32_t>(v);
        return true;
    }
    // Anything else is a string, so a value written by hand without quotes reads back as its raw
    // text.
    out.type = RegValue::Type::String;
    out.text = decodeText(raw);
    return true;
}

}  // namespace

// The registry always exists for its users: a first write creates its directory.
static bool ensureParent(const ProfileFile& file)
{
    // A file path with no directory part needs nothing created.
    return !file.path().has_parent_path() || ensureDir(file.path().parent_path());
}

Registry::Registry() : Registry(userConfigDir() / "registry.ini") {}

Registry::Registry(fs::path file) : m_file(std::make_unique<ProfileFile>(std::move(file))) {}

Registry::~Registry() = default;

const fs::path& Registry::file() const { return m_file->path(); }

const char* Registry::hiveName(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "HKEY_UNKNOWN";
}

bool Registry::keyExists(Hive hive, std::string_view key) const
{
    // A key exists with its own section or as the parent of one.
    const std::string want = lower(sectionName(hive, key));
    // For example, if the only section is HKEY_CURRENT_USER\A\B, key A exists as its parent. The
    // prefix includes the backslash, so key A does not match a section for AB.
    const auto all = m_file->sections();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) {
        const std::string l = lower(s);
        return l == want || l.rfind(want + "\\", 0) == 0;
    });
}

RegResult Registry::createKey(Hive hive, std::string_view key)
{
    if (keyExists(hive, key))
        return RegResult::Ok;
    // A key with no values is a section with no lines: write a placeholder and remove it.
    const std::string section = sectionName(hive, key);
    // Writing "@" makes edit append the header, and removeKey then erases only that key line,
    // leaving the empty section behind.
    if (!ensureParent(*m_file) || !m_file->writeString(section, "@", "\"\"") || !m_file->removeKey(section, "@"))
        return RegResult::IoError;
    return RegResult::Ok;
}

RegResult Registry::deleteKey(Hive hive, std::string_view key)
{
    const std::string self = lower(sectionName(hive, key));
    if (!keyExists(hive, key))
        return RegResult::KeyMissing;
    // Removes the key and every subkey section, rewriting the file once per section; a failure
    // partway through keeps the removals already made.
    for (const std::string& s : m_file->sections()) {
        const std::string l = lower(s);
        if (l == self || l.rfind(self + "\\", 0) == 0)
            if (!m_file->removeSection(s))
                return RegResult::IoError;
    }
    return RegResult::Ok;
}

RegResult Registry::read(Hive hive, std::string_view key, std::string_view name, RegValue& out) const
{
    // A key that doesn't exist gives KeyMissing, which is distinct from ValueMissing.
    if (!keyExists(hive, key))
        return RegResult::KeyMissing;
    const auto raw = m_file->read(sectionName(hive, key), valueKey(name));
    if (!raw || !parseValue(*raw, out))
        return RegResult::ValueMissing;
    return RegResult::Ok;
}

RegResult Registry::readString(Hive hive, std::string_view key, std::string_view name, std::string& out) const
{
    RegValue v;
    const RegResult r = read(hive, key, name, v);
    if (r != RegResult::Ok)
        return r;
    if (v.type != RegValue::Type::String)
        return RegResult::WrongType;
    out = v.text;
    return RegResult::Ok;
}

RegResult Registry::readDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t& out) const
{
    RegValue v;
    const RegResult r = read(hive, key, name, v);
    if (r != RegResult::Ok)
        return r;
    if (v.type != RegValue::Type::Dword)
        return RegResult::WrongType;
    out = v.number;
    return RegResult::Ok;
}

RegResult Registry::writeString(Hive hive, std::string_view key, std::string_view name, std::string_view text)
{
    // A write creates the key's section when needed, so there is no keyExists check.
    if (!ensureParent(*m_file))
        return RegResult::IoError;
    return m_file->writeString(sectionName(hive, key), valueKey(name), encodeText(text)) ? RegResult::Ok
                                                                                          : RegResult::IoError;
}

RegResult Registry::writeDword(Hive hive, std::string_view key, std::string_view name, std::uint32_t value)
{
    char buf[32];
    // Eight hex digits, zero-padded: 26 becomes dword:0000001a.
    std::snprintf(buf, sizeof buf, "dword:%08x", value);
    if (!ensureParent(*m_file))
        return RegResult::IoError;
    return m_file->writeString(sectionName(hive, key), valueKey(name), buf) ? RegResult::Ok : RegResult::IoError;
}

RegResult Registry::deleteValue(Hive hive, std::string_view key, std::string_view name)
{
    if (!keyExists(hive, key))
        return RegResult::KeyMissing;
    // The value is checked first, because removeKey on an absent value would succeed without doing
    // anything.
    if (!m_file->read(sectionName(hive, key), valueKey(name)))
        return RegResult::ValueMissing;
    return m_file->removeKey(sectionName(hive, key), valueKey(name)) ? RegResult::Ok : RegResult::IoError;
}

std::vector<std::string> Registry::valueNames(Hive hive, std::string_view key) const
{
    std::vector<std::string> out;
    // entries lists each key once, in file order.
    for (const auto& [k, v] : m_file->entries(sectionName(hive, key)))
        out.push_back(k == "@" ? std::string() : k);
    return out;
}

std::vector<std::string> Registry::subKeys(Hive hive, std::string_view key) const
{
    const std::string prefix = lower(sectionName(hive, key)) + "\\";
    std::vector<std::string> out;
    for (const std::string& s : m_file->sections()) {
        if (lower(s).rfind(prefix, 0) != 0)
            continue;
        // Only the first path component after the prefix is a direct subkey, keeping its spelling
        // from the file. For example, sections ...\A\B\C and ...\A\D give A the subkeys B and D.
        std::string rest = s.substr(prefix.size());
        rest = rest.substr(0, rest.find('\\'));
        const bool seen = std::any_of(out.begin(), out.end(), [&](const std::string& o) { return lower(o) == lower(rest); });
        if (!rest.empty() && !seen)
            out.push_back(rest);
    }
    return out;
}

std::vector<std::string> Registry::damagedLines() const
{
    std::vector<std::string> out;
    for (const ProfileFile::DamagedLine& d : m_file->damagedLines())
        out.push_back("line " + std::to_string(d.number) + ": " + d.text);
    return out;
}

}  // namespace platform
