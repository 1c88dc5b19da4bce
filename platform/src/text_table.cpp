/*
 * Loads a text file of number=text lines into TextTable. load reads the whole file and tells a
 * missing file from an unreadable one. parse then splits it into lines, skips blank and comment
 * lines, counts malformed ones and stores each text under its number with its escapes undone; find
 * looks a number up afterwards. Both load and parse clear the previous table first, and m_loaded
 * becomes true only once parse has run.
 */
#include "platform/text_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Undoes the escapes of a stored text; an unknown escape keeps its backslash.
std::string unescape(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    // Example: stored a\nb becomes a, newline, b; \x stays as \x, and a lone backslash at the end
    // is kept.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            switch (raw[i + 1]) {
            case 'n': out += '\n'; ++i; continue;
            case 't': out += '\t'; ++i; continue;
            case '\\': out += '\\'; ++i; continue;
            default: break;
            }
        }
        out += raw[i];
    }
    return out;
}

bool blank(std::string_view s)
{
    return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::string_view trim(std::string_view s)
{
    // Only spaces and tabs are trimmed, and a string made only of them becomes empty.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

TextTable::LoadError TextTable::load(const std::filesystem::path& file, std::string* detail)
{
    // Cleared first, so a failed load leaves an empty table that is not marked loaded.
    m_texts.clear();
    m_malformed = 0;
    m_loaded = false;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        if (detail)
            *detail = std::strerror(EISDIR);
        return LoadError::Unreadable;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const int err = errno;
        if (detail)
            *detail = std::strerror(err ? err : ENOENT);
        // A stream that failed without setting errno counts as Missing.
        return err == ENOENT || err == ENOTDIR || err == 0 ? LoadError::Missing : LoadError::Unreadable;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        if (detail)
            *detail = "read error";
        return LoadError::Unreadable;
    }
    parse(content.str());
    return LoadError::None;
}

void TextTable::parse(std::string_view content)
{
    m_texts.clear();
    m_malformed = 0;
    std::size_t start = 0;
    // The <= lets a last line without a newline still be parsed; past the last newline start
    // becomes size+1, which ends the loop. Example: "1=a\n" yields "1=a", then an empty line at
    // offset 4 that is skipped.
    while (start <= content.size()) {
        const std::size_t end = content.find('\n', start);
        std::string_view line = content.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? content.size() + 1 : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A '#' marks a comment only in the first column; "  #x" is counted as malformed.
        if (blank(line) || line.front() == '#')
            continue;
        const std::size_t eq = line.find('=');
        const std::string_view number = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
        // At most nine digits keeps stoi within int (999999999 fits), and a sign is rejected.
        bool digits = !number.empty() && number.size() <= 9;
        for (char c : number)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            ++m_malformed;
            continue;
        }
        // The text after '=' is kept as it is, leading spaces included; only escapes are undone.
        m_texts.emplace(std::stoi(std::string(number)), unescape(line.substr(eq + 1)));
    }
    m_loaded = true;
}

const std::string* TextTable::find(int number) const
{
    const auto it = m_texts.find(number);
    // The pointer goes into the table and stays valid until the next load or parse.
    return it == m_texts.end() ? nullptr : &it->second;
}

}  // namespace platform
