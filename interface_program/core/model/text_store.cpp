/*
 * Loads numbered texts from a file into a map from number to text. load() empties the store first,
 * reads the whole file in binary, and hands the content to parse(). If the file cannot be opened,
 * load() sorts the failure by errno into "not found" or an access error. parse() splits the
 * content on '\n', skips blank lines and '#' lines, counts lines without a usable number, and
 * marks the store loaded. find() looks a number up. resourceFailureMessage() turns a TextError
 * into the text shown to the user.
 */
#include "model/text_store.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "model/text_util.h"

namespace vantor {

namespace {

// Undoes the escapes of a stored text; an unknown escape keeps its backslash.
std::string unescape(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash that is the last character, or is followed by anything other than n, t or
        // backslash, is copied as is. For example, "a\q" stays "a\q".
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

}  // namespace

bool TextStore::load(const std::filesystem::path& file, TextError& error)
{
    // The store is emptied before the file is opened, so a failed load leaves it empty and
    // isLoaded() false.
    m_texts.clear();
    m_malformed = 0;
    m_loaded = false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // errno is copied at once, before any other call can change it. A failure that left errno
        // at 0 is reported as file-not-found.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == 0)
            error = {kErrorFileNotFound, "File not found"};
        else
            error = {kErrorFileAccess, std::string("Path/File access error (") + std::strerror(err) + ")"};
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    // A read failure after a good open is also an access error. The store is still empty at that
    // point, because parse() has not run.
    if (in.bad()) {
        error = {kErrorFileAccess, "Path/File access error"};
        return false;
    }
    parse(content.str());
    return true;
}

void TextStore::parse(const std::string& content)
{
    m_texts.clear();
    m_malformed = 0;
    for (std::string line : splitFields(content, '\n')) {
        // Removes the CR of a CRLF line end, so files saved with Windows line ends parse the same
        // as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trimView(line).empty() || line.front() == '#')
            continue;
        const std::size_t eq = line.find('=');
        const std::string number = eq == std::string::npos ? std::string() : trimmed(line.substr(0, eq));
        // At most nine digits keeps std::stoi within int range (999999999 fits). A line with no
        // '=' has an empty number and is counted as malformed, as is a line with a sign or a
        // letter in the number.
        bool digits = !number.empty() && number.size() <= 9;
        for (char c : number)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            ++m_malformed;
            continue;
        }
        // The first text of a number counts, as a reader of the file expects.
        m_texts.emplace(std::stoi(number), unescape(std::string_view(line).substr(eq + 1)));
    }
    m_loaded = true;
}

const std::string* TextStore::find(int number) const
{
    const auto it = m_texts.find(number);
    // The pointer stays valid only until the next load() or parse(), because both clear the map.
    return it == m_texts.end() ? nullptr : &it->second;
}

std::string resourceFailureMessage(const TextError& error, const std::string& resourceType)
{
    return "Please contact Calderan with this information:\n\nError " + std::to_string(error.number) + ":\t\t" +
           error.description + "\nResource Type:\t" + resourceType;
}

}  // namespace vantor
