#pragma once
// The text view's contents and its file.
//
// The view shows received lines newest first. After a line is added the
// text never holds more than kTextLimit characters: past it, everything
// after the first kTextKeep characters (the newest lines) is dropped.
//
// Save to File writes the header and the lines shown (newest first, as the
// demos always did) and then keeps the file: every line received afterwards
// is appended, in the order it arrives, and flushed at once, so a file is
// never left short of what the view received, whatever ends the program,
// and nothing is lost to the view's trimming.

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace demo_views {

class TextOutput {
public:
    static constexpr std::size_t kTextLimit = 30000;
    static constexpr std::size_t kTextKeep = 25000;

    void prepend(std::string_view line);
    void setText(std::string text) { m_text = std::move(text); }
    void clear() { m_text.clear(); }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// "Kessom's Tarsel compass output data", "File saved on: m/d/yy  at  hh:mm:ss"
// and an empty line, each ended with CR LF.
std::string SaveHeader(const std::tm& now);

class SavedFile {
public:
    SavedFile() = default;
    ~SavedFile() { close(); }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Creates or overwrites `path` with the header, `shown` and CR LF; on
    // failure returns false with the system's reason in `error`, and keeps
    // no file (a partly written one stays on disk).
    bool start(const std::string& path, std::string_view shown, const std::tm& now, std::string& error);
    // Appends a received line as it was shown and flushes it to the system;
    // on failure the file is given up.
    bool append(std::string_view line, std::string& error);
    void close();

    bool isOpen() const { return m_file != nullptr; }
    const std::string& path() const { return m_path; }

private:
    bool write(std::string_view text, std::string& error);

    std::FILE* m_file = nullptr;
    std::string m_path;
};

}  // namespace demo_views
