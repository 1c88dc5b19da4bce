#pragma once
// The lines a log window shows: at most 5440, the oldest dropped first, and
// the tail of a log file read back when the window reloads it.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace vantor {

class LogLines {
public:
    static constexpr std::size_t kMaxLines = 5440;

    explicit LogLines(std::size_t maxLines = kMaxLines) : m_max(maxLines == 0 ? 1 : maxLines) {}

    // Adds lines at the end; returns how many of the oldest went to make room.
    std::size_t add(const std::vector<std::string>& lines);
    void clear() { m_lines.clear(); }
    // Drops the oldest `n` lines.
    void dropFront(std::size_t n) { m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_lines.size()))); }
    std::size_t size() const { return m_lines.size(); }
    const std::string& at(std::size_t i) const { return m_lines.at(i); }
    std::size_t maxLines() const { return m_max; }

private:
    std::size_t m_max;
    std::deque<std::string> m_lines;
};

// The last `maxLines` lines of a file: LF ends a line, CR is dropped; a last
// line without LF counts too. Reads from the end, so a long log costs no
// more than its tail. Empty with `error` set when the file cannot be read.
std::vector<std::string> readLastLines(const std::filesystem::path& file, std::size_t maxLines,
                                       std::string* error = nullptr);

}  // namespace vantor
