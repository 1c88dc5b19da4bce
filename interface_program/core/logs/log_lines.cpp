#include "core/logs/log_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vantor {

std::size_t LogLines::add(const std::vector<std::string>& lines)
{
    std::size_t dropped = 0;
    // Only the newest m_max of a long batch can stay.
    const std::size_t skip = lines.size() > m_max ? lines.size() - m_max : 0;
    dropped += skip;
    for (std::size_t i = skip; i < lines.size(); ++i) {
        if (m_lines.size() == m_max) {
            m_lines.pop_front();
            ++dropped;
        }
        m_lines.push_back(lines[i]);
    }
    return dropped;
}

std::vector<std::string> readLastLines(const std::filesystem::path& file, std::size_t maxLines, std::string* error)
{
    std::error_code ec;
    // A directory opens as a stream too, with a size that means nothing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error)
            *error = std::strerror(ec ? ec.value() : (std::filesystem::exists(file, ec) ? EISDIR : ENOENT));
        return {};
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error)
            *error = std::strerror(errno ? errno : EIO);
        return {};
    }
    const std::streamoff size = in.tellg();
    // Read blocks from the end until enough line ends are seen.
    constexpr std::streamoff kBlock = 64 * 1024;
    std::string tail;
    std::streamoff start = size;
    std::size_t lineEnds = 0;
    while (start > 0 && lineEnds <= maxLines) {
        const std::streamoff n = std::min(kBlock, start);
        start -= n;
        std::string block(static_cast<std::size_t>(n), '\0');
        in.seekg(start);
        in.read(block.data(), n);
        if (in.gcount() != n) {
            if (error)
                *error = std::strerror(EIO);
            return {};
        }
        lineEnds += static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
        tail.insert(0, block);
    }
    std::vector<std::string> lines;
    std::string line;
    for (char c : tail) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    // The first line may be cut when reading did not start at the file's beginning.
    if (start > 0 && !lines.empty())
        lines.erase(lines.begin());
    if (lines.size() > maxLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(maxLines));
    return lines;
}

}  // namespace vantor
