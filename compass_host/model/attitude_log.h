#pragma once
// The attitude log: the file "Compass*.dta" in its fixed text format, and
// beside it two CSV files that any spreadsheet reads.
//
//   CompassLog01.dta            the module's attitude in the program's own
//                               columns, DBUG texts, power-up marks
//   CompassLog01-attitude.csv   the same attitude lines, one row each, with a
//                               header naming every column and its unit
//   CompassLog01-messages.csv   every message received, decoded, one row each
//
// The .dta file: when opened, an empty line if it already holds something,
// the local date and time in the C library's "%c" form, an empty line. Then,
// before the first attitude line and again after each power-up, the header
//   " WinTime   Azim   Pitch    Roll  MtOfst   MDecl"
// and per line the local time "%2d:%02d:%02d", the azimuth "  %5.1f", and
// pitch, roll, body offset and declination "  %6.1f", in degrees.
//
// Every line is flushed as it is written, so a crash loses nothing that was
// logged. Write failures (a full disk, a vanished directory) are counted and
// reported once through writeFailed(); logging goes on with what works.
//
// Rotation ("Bump"): the name's character before its first '.' moves to the
// next letter, or an 'A' is inserted there after a digit, a 'z' or a 'Z':
// CompassLog01.dta, CompassLog01A.dta, CompassLog01B.dta, ... The CSV files
// follow the .dta file's name.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "orbisk/message_text.h"
#include "orbisk/module_message.h"
#include "platform/clock.h"

namespace orbisk {

// The latest values a log line shows (angle counts; the azimuth unsigned).
struct LogValues {
    std::int16_t roll = 0;
    std::int16_t pitch = 0;
    std::uint16_t azimuth = 0;
    std::int16_t bodyOffset = 0;
    std::int16_t declination = 0;
};

inline constexpr const char* kInitialLogName = "CompassLog01.dta";
inline constexpr const char* kLogHeader = " WinTime   Azim   Pitch    Roll  MtOfst   MDecl";

// The next file name of a rotation; empty when the name begins with '.'.
std::string bumpedLogName(const std::string& name);
// The name proposed in the open dialog: "Compass0%d.dta" with the serial
// number when the version is known (and the serial is not -1), else `current`.
std::string proposedLogName(bool versionKnown, std::int32_t serialNumber, const std::string& current);
// One .dta line, without its line end; `local` null when the time is unknown.
std::string formatLogLine(const std::tm* local, const LogValues& values);
// The CSV files beside a .dta file.
std::filesystem::path attitudeCsvPath(const std::filesystem::path& dta);
std::filesystem::path messagesCsvPath(const std::filesystem::path& dta);

class AttitudeLog {
public:
    enum class Mode { Append, Truncate };
    enum class BumpResult { Opened, NameUnusable, Exists, Failed };

    explicit AttitudeLog(const platform::Clock& clock, std::filesystem::path directory);
    ~AttitudeLog();
    AttitudeLog(const AttitudeLog&) = delete;
    AttitudeLog& operator=(const AttitudeLog&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    const std::string& fileName() const { return m_fileName; }
    std::filesystem::path path() const { return m_directory / m_fileName; }
    bool isOpen() const { return m_dta != nullptr; }

    // Opens `file` and its CSV files; on success the log's directory and
    // name become the file's. False with `error` set when the .dta file
    // cannot be opened (nothing is then open).
    bool open(const std::filesystem::path& file, Mode mode, std::string& error);
    void close();
    // Closes the log and opens the next name, only when no such file exists yet.
    BumpResult bump();

    LogValues& latest() { return m_latest; }
    const LogValues& latest() const { return m_latest; }

    // An attitude line with the latest values (the header first when due).
    void writeLine();
    // A text line (a line end is added unless it ends with one).
    void writeText(const std::string& text);
    // The module restarted: an empty line, and the header is due again.
    void markPowerUp();
    // A row of the messages file: every message received.
    void writeMessage(const ModuleMessage& message, const std::optional<DisplayLine>& line);
    // A row of the messages file saying how many messages the host lost.
    void writeLost(std::uint64_t count);

    // Write failures since the log was opened; true once when the first one happens.
    std::uint64_t failedWrites() const { return m_failedWrites; }
    bool takeWriteFailed();

private:
    bool openFiles(const std::filesystem::path& file, Mode mode, std::string& error);
    void writeOpening();
    void put(std::FILE* file, const std::string& text);
    std::string csvTime() const;

    const platform::Clock& m_clock;
    std::filesystem::path m_directory;
    std::string m_fileName = kInitialLogName;
    std::FILE* m_dta = nullptr;
    std::FILE* m_attitudeCsv = nullptr;
    std::FILE* m_messagesCsv = nullptr;
    bool m_headerDue = true;
    LogValues m_latest;
    std::uint64_t m_failedWrites = 0;
    bool m_failureNoticed = false;
};

}  // namespace orbisk
