#pragma once
// Numbered texts: the program's strings kept in a text file beside it, looked
// up by number, so that every text a program shows can be changed (or
// translated) without building it again.
//
// Format, UTF-8:
//
//   # comment
//   101=Vantor Interface
//   9009=Unable to create log file.\n
//
// A line holds a number, "=" and the text exactly as shown (blanks at either
// end count). "\n", "\t" and "\\" stand for a line break, a tab and a
// backslash. Lines starting with "#" and blank lines are ignored. A line of
// any other shape is counted and skipped, so one damaged line costs one text,
// never the table. When a number appears twice, the first text counts.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class TextTable {
public:
    enum class LoadError { None, Missing, Unreadable };

    // Reads a table file. On failure the table is empty and `detail` (when
    // given) holds the system's reason.
    LoadError load(const std::filesystem::path& file, std::string* detail = nullptr);
    void parse(std::string_view content);

    bool isLoaded() const { return m_loaded; }
    const std::string* find(int number) const;
    std::size_t size() const { return m_texts.size(); }
    std::size_t malformedLines() const { return m_malformed; }

private:
    std::unordered_map<int, std::string> m_texts;
    std::size_t m_malformed = 0;
    bool m_loaded = false;
};

}  // namespace platform
