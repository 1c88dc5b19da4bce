#pragma once
// The communication log and the tune log: rotating series of text files in
// the LogFiles directory.
//
// Communication log: LogFiles/<base>-<n>.log, n = 1 … [Application] MaxLogs.
// Each start opens file NextLog afresh and moves NextLog on. Everything
// exchanged with the compass, every logged message and (when asked) every
// unsolicited sentence is appended; lines end with CR LF.
//
// Tune log: LogFiles/Tune<n>.log, one fixed-width line per attempted change
// of a compass setting; a file that reaches [Application] TuneLogSize bytes
// hands over to the next one, which starts with the heading line.
//
// Both flush every write, so what was logged survives a crash.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Clock;
}

namespace vantor {

class ConfigFile;

// A window that shows a log's lines (loaded, shown or hidden).
class LogView {
public:
    virtual ~LogView() = default;
    virtual void addLines(const std::vector<std::string>& lines) = 0;
    virtual void clearLines() = 0;
    virtual std::size_t lineCount() const = 0;
};

// "Error number, description" of a failed write, for the caller's report.
using LogErrorHandler = std::function<void(int error, const std::string& description)>;

class CommLog {
public:
    CommLog(ConfigFile& config, std::filesystem::path logDir, std::string baseName, const platform::Clock& clock);
    ~CommLog();
    CommLog(const CommLog&) = delete;
    CommLog& operator=(const CommLog&) = delete;

    // Opens file NextLog afresh and stores the number after it; false when
    // the file could not be created (the log then stays closed).
    bool open();
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // The file of the current (or last attempted) opening.
    const std::filesystem::path& path() const { return m_path; }

    // Appends a text; nothing while closed, after a failed write is being
    // reported, or for a blank text.
    void write(const std::string& text);

    void setView(LogView* view) { m_view = view; }
    void setWriteErrorHandler(LogErrorHandler handler) { m_onError = std::move(handler); }
    // Overrides the date of the opening and closing lines (system short date by default).
    void setDateFormatter(std::function<std::string(std::chrono::system_clock::time_point)> f) { m_dateText = std::move(f); }

    // Set while the log window reloads the file; unsolicited sentences are not logged meanwhile.
    bool reloading = false;

private:
    void writeRaw(const std::string& text);
    std::string dateLine() const;

    ConfigFile& m_config;
    std::filesystem::path m_dir;
    std::string m_baseName;
    const platform::Clock& m_clock;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    bool m_writeFailed = false;
    LogView* m_view = nullptr;
    LogErrorHandler m_onError;
    std::function<std::string(std::chrono::system_clock::time_point)> m_dateText;
};

struct TuneLogHeading {
    std::string dateTime, parameter, oldValue, newValue, result;
};

class TuneLog {
public:
    TuneLog(ConfigFile& config, std::filesystem::path logDir, TuneLogHeading heading, long sizeLimit);
    ~TuneLog();
    TuneLog(const TuneLog&) = delete;
    TuneLog& operator=(const TuneLog&) = delete;

    // Opens the current file for appending, or (next) moves on to the next
    // number and starts that file afresh. False when it cannot be opened.
    bool open(bool next);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    const std::filesystem::path& path() const { return m_path; }

    // One line for one attempted change. With `sizeCheck`, a file that has
    // reached the size limit hands over to the next file first.
    void write(const std::string& setting, const std::string& oldValue, const std::string& newValue,
               std::chrono::system_clock::time_point when, const std::string& result, bool sizeCheck);
    // The same with the date column as a text; empty leaves it blank (the
    // lines that follow a dated one in one change, as Apply New writes them).
    void write(const std::string& setting, const std::string& oldValue, const std::string& newValue,
               const std::string& when, const std::string& result, bool sizeCheck);

    // Date and time as the log shows them: "2024/03/05 02:07:09 PM".
    static std::string formatTime(std::chrono::system_clock::time_point when);
    // The fixed-width line (with CR LF).
    static std::string formatLine(const std::string& when, const std::string& setting, const std::string& oldValue,
                                  const std::string& newValue, const std::string& result);

    void setView(LogView* view) { m_view = view; }
    void setWriteErrorHandler(LogErrorHandler handler) { m_onError = std::move(handler); }
    // Called after a handover to a new file (the window's tooltip shows the path).
    void setFileChangedHandler(std::function<void()> handler) { m_onFileChanged = std::move(handler); }

private:
    std::string headingLine() const;

    ConfigFile& m_config;
    std::filesystem::path m_dir;
    TuneLogHeading m_heading;
    long m_limit;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    LogView* m_view = nullptr;
    LogErrorHandler m_onError;
    std::function<void()> m_onFileChanged;
};

}  // namespace vantor
