/*
 * Writes the .dta text log and its two CSV companions, and supplies the name helpers used for
 * rotation and the open dialog. open closes any current files, opens all three through openFiles
 * and then adopts the file's directory and name; bump closes the log and reopens under
 * bumpedLogName only when that file does not exist. Every write goes through put, which flushes
 * and counts failures instead of stopping, and takeWriteFailed reports the first failure once.
 * m_headerDue ties writeOpening, markPowerUp and writeLine together so the column header comes
 * before the first attitude line after each opening or power-up.
 */
#include "model/attitude_log.h"

#include <chrono>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <system_error>

namespace orbisk {

namespace {

std::string format(const char* fmt, auto... args)
{
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    // snprintf returns the length it wanted, so truncated output keeps the buffer minus its NUL,
    // and an error gives an empty string.
    return std::string(buffer, n < 0 ? 0 : static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

double degrees(std::int16_t counts) { return countsToDegrees(counts); }
double degrees(std::uint16_t counts) { return countsToDegrees(counts); }

bool localTime(std::chrono::system_clock::time_point when, std::tm& out)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    return localtime_r(&t, &out) != nullptr;
}

// A CSV field: always quoted, quotes doubled.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // Quotes are doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string hexBytes(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (std::uint8_t b : bytes)
        out += format(out.empty() ? "%02X" : " %02X", b);
    return out;
}

std::filesystem::path besideDta(const std::filesystem::path& dta, const char* suffix)
{
    std::filesystem::path p = dta;
    // stem drops the last extension: "CompassLog01.dta" with "-attitude.csv" gives
    // "CompassLog01-attitude.csv".
    p.replace_filename(dta.stem().string() + suffix);
    return p;
}

std::uintmax_t sizeOf(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing or unreadable file counts as size 0, that is, as empty.
    return ec ? 0 : size;
}

}  // namespace

std::string bumpedLogName(const std::string& name)
{
    if (!name.empty() && name.front() == '.')
        return {};
    // Without a dot, find gives npos and the position becomes the end of the name, so "Log1" gives
    // "Log1A" and an empty name gives "A".
    const std::size_t dot = std::min(name.find('.'), name.size());
    std::string next = name;
    if (dot > 0) {
        const char before = name[dot - 1];
        const bool letter = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z');
        // "CompassLog01A.dta" gives "CompassLog01B.dta"; a digit, 'z' or 'Z' falls through, so
        // "...Z.dta" gives "...ZA.dta".
        if (letter && before != 'z' && before != 'Z') {
            next[dot - 1] = static_cast<char>(before + 1);
            return next;
        }
    }
    next.insert(dot, "A");
    return next;
}

std::string proposedLogName(bool versionKnown, std::int32_t serialNumber, const std::string& current)
{
    if (versionKnown && serialNumber != -1)
        return format("Compass0%d.dta", serialNumber);
    return current;
}

std::string formatLogLine(const std::tm* local, const LogValues& v)
{
    // The placeholder is as wide as "hh:mm:ss", so the columns stay aligned.
    std::string line = local ? format("%2d:%02d:%02d", local->tm_hour, local->tm_min, local->tm_sec) : "   ??   ";
    line += format("  %5.1f", degrees(v.azimuth));
    line += format("  %6.1f  %6.1f  %6.1f  %6.1f", degrees(v.pitch), degrees(v.roll), degrees(v.bodyOffset),
                   degrees(v.declination));
    return line;
}

std::filesystem::path attitudeCsvPath(const std::filesystem::path& dta) { return besideDta(dta, "-attitude.csv"); }
std::filesystem::path messagesCsvPath(const std::filesystem::path& dta) { return besideDta(dta, "-messages.csv"); }

AttitudeLog::AttitudeLog(const platform::Clock& clock, std::filesystem::path directory)
    : m_clock(clock), m_directory(std::move(directory))
{
}

AttitudeLog::~AttitudeLog() { close(); }

bool AttitudeLog::open(const std::filesystem::path& file, Mode mode, std::string& error)
{
    close();
    if (!openFiles(file, mode, error))
        return false;
    m_directory = file.parent_path();
    m_fileName = file.filename().string();
    return true;
}

bool AttitudeLog::openFiles(const std::filesystem::path& file, Mode mode, std::string& error)
{
    // Measured before fopen; truncate mode never adds the separating empty line.
    const bool hadText = mode == Mode::Append && sizeOf(file) > 0;
    const char* how = mode == Mode::Append ? "ab" : "wb";
    m_dta = std::fopen(file.c_str(), how);
    if (!m_dta) {
        error = std::strerror(errno);
        return false;
    }
    // The counters are reset here rather than in open, so a bump also starts them afresh.
    m_failedWrites = 0;
    m_failureNoticed = false;
    // The spreadsheet files are a convenience: the log goes on without them.
    const std::filesystem::path attitude = attitudeCsvPath(file);
    const std::filesystem::path messages = messagesCsvPath(file);
    m_attitudeCsv = std::fopen(attitude.c_str(), how);
    m_messagesCsv = std::fopen(messages.c_str(), how);
    // A CSV file that will not open counts as one failed write, so takeWriteFailed reports it.
    if (!m_attitudeCsv || !m_messagesCsv)
        ++m_failedWrites;
    // The header goes only into an empty file, so appending keeps a single header at the top.
    if (m_attitudeCsv && sizeOf(attitude) == 0)
        put(m_attitudeCsv,
            "local time,azimuth (deg),pitch (deg),roll (deg),body offset (deg),declination (deg)\n");
    if (m_messagesCsv && sizeOf(messages) == 0)
        put(m_messagesCsv, "local time,module tick (ms),id,name,text\n");

    if (hadText)
        put(m_dta, "\n");
    writeOpening();
    return true;
}

void AttitudeLog::writeOpening()
{
    std::tm local{};
    std::string stamp;
    if (localTime(m_clock.wallNow(), local)) {
        std::ostringstream s;
        // The classic locale fixes the "%c" form whatever the user's locale.
        s.imbue(std::locale::classic());
        s << std::put_time(&local, "%c");
        stamp = s.str();
    }
    // When local time is unknown, the stamp is empty and only the two line ends are written.
    put(m_dta, stamp + "\n\n");
    m_headerDue = true;
}

void AttitudeLog::close()
{
    // Resetting each pointer to null makes isOpen false and a second close harmless.
    for (std::FILE** f : {&m_dta, &m_attitudeCsv, &m_messagesCsv}) {
        if (*f)
            std::fclose(*f);
        *f = nullptr;
    }
}

AttitudeLog::BumpResult AttitudeLog::bump()
{
    // Closing comes first, so a bump that fails leaves the log closed.
    close();
    const std::string next = bumpedLogName(m_fileName);
    if (next.empty())
        return BumpResult::NameUnusable;
    const std::filesystem::path file = m_directory / next;
    std::error_code ec;
    // An error while checking counts as Exists, so a file is never truncated blindly.
    if (std::filesystem::exists(file, ec) || ec)
        return BumpResult::Exists;
    std::string error;
    if (!openFiles(file, Mode::Truncate, error))
        return BumpResult::Failed;
    // The name changes only on success; the directory stays as it was.
    m_fileName = next;
    return BumpResult::Opened;
}

void AttitudeLog::put(std::FILE* file, const std::string& text)
{
    if (!file)
        return;
    // Flushing after every write is what keeps logged lines safe from a crash.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
        ++m_failedWrites;
}

std::string AttitudeLog::csvTime() const
{
    const auto now = m_clock.wallNow();
    std::tm local{};
    if (!localTime(now, local))
        return {};
    // The millisecond part comes from the clock; a negative remainder before the epoch is brought
    // into 0 to 999 below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return format("%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
}

void AttitudeLog::writeLine()
{
    if (!m_dta)
        return;
    if (m_headerDue) {
        put(m_dta, std::string(kLogHeader) + "\n");
        m_headerDue = false;
    }
    std::tm local{};
    const bool known = localTime(m_clock.wallNow(), local);
    put(m_dta, formatLogLine(known ? &local : nullptr, m_latest) + "\n");
    // When local time is unknown, csvTime is empty and the row begins with a comma.
    put(m_attitudeCsv, csvTime() + format(",%.3f,%.3f,%.3f,%.3f,%.3f\n", degrees(m_latest.azimuth),
                                          degrees(m_latest.pitch), degrees(m_latest.roll),
                                          degrees(m_latest.bodyOffset), degrees(m_latest.declination)));
}

void AttitudeLog::writeText(const std::string& text)
{
    if (!m_dta)
        return;
    put(m_dta, !text.empty() && text.back() == '\n' ? text : text + "\n");
}

void AttitudeLog::markPowerUp()
{
    if (!m_dta)
        return;
    put(m_dta, "\n");
    m_headerDue = true;
}

void AttitudeLog::writeMessage(const ModuleMessage& message, const std::optional<DisplayLine>& line)
{
    if (!m_messagesCsv)
        return;
    const std::string name = line ? line->name : std::string();
    // A message without a decoded line gets an empty name and its bytes in hex as the text.
    const std::string text = line ? line->text : hexBytes(message.bytes());
    put(m_messagesCsv, csvTime() + format(",%u,%u,", message.tick, static_cast<unsigned>(message.id)) + quoted(name) +
                           "," + quoted(text) + "\n");
}

void AttitudeLog::writeLost(std::uint64_t count)
{
    // put ignores a null file; the tick and id fields are left empty.
    put(m_messagesCsv, csvTime() + ",,," + quoted("LOST") + "," +
                           quoted(std::to_string(count) + " message(s) lost: the host fell behind") + "\n");
}

bool AttitudeLog::takeWriteFailed()
{
    // After the first report this returns false until openFiles resets both members.
    if (m_failedWrites == 0 || m_failureNoticed)
        return false;
    m_failureNoticed = true;
    return true;
}

}  // namespace orbisk
