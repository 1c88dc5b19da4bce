/*
 * Keeps two rotating log series on disk: CommLog reopens a fresh numbered file on each open(),
 * brackets it with date lines and appends CR LF lines, while TuneLog appends fixed-width change
 * lines to the current numbered file and hands over to the next one when a size limit is reached.
 * Both take their file number from the [Application] section of the shared ConfigFile and write
 * the following number back on each open. Every write goes through appendAndFlush, and failures
 * reach the caller only through the optional error handler. An attached LogView is fed the same
 * lines that are written.
 */
#include "core/logs/log_files.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/config/config_file.h"
#include "core/config/text_util.h"
#include "platform/clock.h"
#include "platform/locations.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

std::tm localTime(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    // localtime_r is the reentrant POSIX form, so concurrent callers do not share one static tm.
    localtime_r(&t, &tm);
    return tm;
}

std::string systemShortDate(std::chrono::system_clock::time_point when)
{
    const std::tm tm = localTime(when);
    char buf[64];
    // strftime returns 0 when the text does not fit in buf, which gives an empty date.
    const std::size_t n = std::strftime(buf, sizeof buf, "%x", &tm);
    return std::string(buf, n);
}

// Writes all of `text` and pushes it to the disk's cache; errno on failure.
int appendAndFlush(std::FILE* file, const std::string& text)
{
    // errno is cleared first so that a short write that leaves errno unset still reports EIO and
    // not a stale code.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
        return errno ? errno : EIO;
    return 0;
}

// A rotation number read from the file: `fallback` when blank, not numeric,
// below 1 or above `count`.
long rotationNumber(const ConfigFile& config, const char* key, long count)
{
    const std::string raw = config.read("Application", key);
    const long n = isNumeric(raw) ? platform::leadingNumber(raw) : 0;
    // Out-of-range numbers restart at 1: NextLog "7" with MaxLogs 5 gives 1.
    return n < 1 || n > count ? 1 : n;
}

long rotationCount(const ConfigFile& config, const char* key)
{
    const std::string raw = config.read("Application", key);
    // A blank or non-numeric count means 5 files.
    return isNumeric(raw) ? platform::leadingNumber(raw) : 5;
}

}  // namespace

// ---- communication log ----------------------------------------------------

CommLog::CommLog(ConfigFile& config, fs::path logDir, std::string baseName, const platform::Clock& clock)
    : m_config(config), m_dir(std::move(logDir)), m_baseName(std::move(baseName)), m_clock(clock),
      m_dateText(systemShortDate)
{
}

CommLog::~CommLog()
{
    if (m_file)
        std::fclose(m_file);
}

std::string CommLog::dateLine() const
{
    return "=== " + m_dateText(m_clock.wallNow()) + " ===";
}

bool CommLog::open()
{
    if (m_file)
        close();
    const long maxLogs = rotationCount(m_config, "MaxLogs");
    const long number = rotationNumber(m_config, "NextLog", maxLogs);
    platform::ensureDir(m_dir);
    m_path = m_dir / (m_baseName + "-" + std::to_string(number) + ".log");
    std::error_code ec;
    // The earlier file with this number is removed, so the log starts afresh.
    fs::remove(m_path, ec);
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file)
        writeRaw(withCrLf(dateLine()));
    // The number after this one is stored even when fopen failed, so the next start moves on:
    // number 5 with MaxLogs 5 stores 1.
    m_config.write("Application", "NextLog", std::to_string(number >= maxLogs ? 1 : number + 1));
    return m_file != nullptr;
}

void CommLog::close()
{
    if (!m_file)
        return;
    // The closing date line has to be written while the file is still open.
    writeRaw(withCrLf(dateLine()));
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CommLog::write(const std::string& text)
{
    // m_writeFailed is only set while the error handler runs, so a write made from inside the
    // handler is dropped rather than recursing.
    if (!m_file || m_writeFailed || trimView(text).empty())
        return;
    const std::string line = withCrLf(text);
    writeRaw(line);
    if (m_view)
        m_view->addLines(nonEmptyLines(line));
}

void CommLog::writeRaw(const std::string& text)
{
    if (!m_file)
        return;
    const int err = appendAndFlush(m_file, text);
    if (err == 0)
        return;
    // Writes that arrive while the failure is being reported are dropped;
    // the next one after it is tried again.
    m_writeFailed = true;
    if (m_onError)
        m_onError(err, std::strerror(err));
    m_writeFailed = false;
}

// ---- tune log ---------------------------------------------------------------

TuneLog::TuneLog(ConfigFile& config, fs::path logDir, TuneLogHeading heading, long sizeLimit)
    : m_config(config), m_dir(std::move(logDir)), m_heading(std::move(heading)), m_limit(sizeLimit)
{
}

TuneLog::~TuneLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool TuneLog::open(bool next)
{
    if (m_file)
        close();
    const long maxLogs = rotationCount(m_config, "MaxTuneLogs");
    // A count below 1 is clamped to 1 for the range check only, so any stored number falls back to
    // 1.
    long number = rotationNumber(m_config, "CurrentTuneLog", maxLogs < 1 ? 1 : maxLogs);
    platform::ensureDir(m_dir);
    if (next) {
        // Wraps at the count: number 5 with MaxTuneLogs 5 moves to 1.
        number = number >= maxLogs ? 1 : number + 1;
        std::error_code ec;
        // The file being moved to is removed, so "ab" recreates it empty and it gets the heading.
        fs::remove(m_dir / ("Tune" + std::to_string(number) + ".log"), ec);
    }
    m_path = m_dir / ("Tune" + std::to_string(number) + ".log");
    m_file = std::fopen(m_path.c_str(), "ab");
    if (m_file) {
        std::error_code ec;
        // The heading is written only into an empty file, so reopening an existing file does not
        // repeat it.
        if (fs::file_size(m_path, ec) == 0 && !ec) {
            const int err = appendAndFlush(m_file, headingLine());
            if (err && m_onError)
                m_onError(err, std::strerror(err));
        }
    }
    m_config.write("Application", "CurrentTuneLog", std::to_string(number));
    return m_file != nullptr;
}

void TuneLog::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

std::string TuneLog::headingLine() const
{
    return formatLine(m_heading.dateTime, m_heading.parameter, m_heading.oldValue, m_heading.newValue,
                      m_heading.result);
}

void TuneLog::write(const std::string& setting, const std::string& oldValue, const std::string& newValue,
                    std::chrono::system_clock::time_point when, const std::string& result, bool sizeCheck)
{
    write(setting, oldValue, newValue, formatTime(when), result, sizeCheck);
}

void TuneLog::write(const std::string& setting, const std::string& oldValue, const std::string& newValue,
                    const std::string& when, const std::string& result, bool sizeCheck)
{
    if (!m_file)
        return;
    if (sizeCheck) {
        std::error_code ec;
        const auto size = fs::file_size(m_path, ec);
        // The size is checked before appending, so a file can go past the limit by one line; a
        // limit of 0 or below never hands over.
        if (!ec && m_limit > 0 && size >= static_cast<std::uintmax_t>(m_limit)) {
            close();
            if (m_view)
                m_view->clearLines();
            open(true);
            if (m_onFileChanged)
                m_onFileChanged();
            // When the next file cannot be opened, this line is lost.
            if (!m_file)
                return;
        }
    }
    const std::string line = formatLine(when, setting, oldValue, newValue, result);
    const int err = appendAndFlush(m_file, line);
    if (err && m_onError)
        m_onError(err, std::strerror(err));
    if (m_view) {
        // An empty view gets the heading first, joined by tabs rather than fitted to the column
        // widths.
        if (m_view->lineCount() == 0)
            m_view->addLines({m_heading.dateTime + "\t" + m_heading.parameter + "\t" + m_heading.oldValue + "\t" +
                              m_heading.newValue + "\t" + m_heading.result});
        m_view->addLines(nonEmptyLines(line));
    }
}

std::string TuneLog::formatTime(std::chrono::system_clock::time_point when)
{
    // A fixed format whatever the locale: files are compared across machines.
    const std::tm tm = localTime(when);
    // Converts to a 12-hour clock: hour 0 shows as 12 AM, hour 13 as 1 PM.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d %s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::string TuneLog::formatLine(const std::string& when, const std::string& setting, const std::string& oldValue,
                                const std::string& newValue, const std::string& result)
{
    // Each column goes through fitWidth with its own width (22, 20, 10, 10, 12), and the columns
    // are separated by tabs.
    return fitWidth(when, 22) + "\t" + fitWidth(setting, 20) + "\t" + fitWidth(oldValue, 10) + "\t" +
           fitWidth(newValue, 10) + "\t" + fitWidth(result, 12) + "\r\n";
}

}  // namespace vantor
