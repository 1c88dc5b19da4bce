/*
 * Keeps the session's communication log as one growing string. Each write trims old text, stamps
 * the local wall time from the injected clock, and appends a line whose wording depends on the
 * LogKind. take hands out the whole text and leaves an empty buffer with the same reserve.
 */
#include "comm_log.h"

#include <cstdio>
#include <ctime>

namespace tarsel {

// Reserves room beyond the hard limit, so appending after a trim seldom needs to reallocate.
CommLog::CommLog(const platform::Clock& clock) : m_clock(clock) { m_text.reserve(kHardLimit + 4096); }

std::string CommLog::take()
{
    std::string out;
    out.reserve(kHardLimit + 4096);
    // The swap gives the caller the log and leaves m_text holding the newly reserved empty string.
    out.swap(m_text);
    return out;
}

void CommLog::trim()
{
    if (m_text.size() <= kTrimAbove)
        return;
    std::size_t cut = std::string::npos;
    // For example, in a 4500-character log whose first receive line at or after character 2000
    // starts at 2300, everything through that line's newline is dropped.
    const std::size_t recv = m_text.find("Recv:\t", kTrimFrom);
    if (recv != std::string::npos)
        cut = m_text.find('\n', recv);
    else if (m_text.size() > kHardLimit)
        cut = m_text.find('\n', kTrimFrom);
    // If no newline follows, nothing is cut and the log keeps growing until one arrives.
    if (cut != std::string::npos)
        m_text.erase(0, cut + 1);
}

void CommLog::stamp()
{
    using namespace std::chrono;
    const auto now = m_clock.wallNow();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The millisecond part of the wall time; the modulo of a time before the epoch is negative,
    // which is why 1000 is added below.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms < 0 ? ms + 1000 : ms));
    m_text += buf;
}

void CommLog::write(LogKind kind, std::string_view text, unsigned errorBits)
{
    // A new session starts from an empty log.
    if (kind == LOG_START)
        m_text.clear();
    trim();
    stamp();
    switch (kind) {
    case LOG_SEND:
        m_text += " Send:\t";
        m_text += text;
        break;
    case LOG_RECV:
        m_text += " Recv:\t";
        m_text += text;
        // Received text keeps its own line end; a newline is added only when one is missing.
        if (text.empty() || text.back() != '\n')
            m_text += '\n';
        break;
    case LOG_START:
        m_text += " *** Start of Session ***\r\n";
        break;
    case LOG_END:
        m_text += " **** End of Session ****\r\n";
        break;
    case LOG_ERROR:
        m_text += " Error:";
        if (errorBits & ERR_RX_OVERFLOW)
            m_text += " Receive Buffer Overflow";
        if (errorBits & ERR_OVERRUN)
            m_text += " UART Overrun";
        if (errorBits & ERR_FRAMING)
            m_text += " Bad Framing";
        if (errorBits & ERR_BREAK)
            m_text += " Break Detected";
        if (errorBits & ERR_TX_FULL)
            m_text += " Transmit Buffer Full";
        m_text += "\r\n";
        break;
    case LOG_IGNORE:
        m_text += " Ignore:\t";
        m_text += text;
        m_text += "\r\n";
        break;
    case LOG_TIMEOUT:
        m_text += " Error: Timeout\r\n";
        break;
    case LOG_DISCONNECTED:
        m_text += " Error: Port Disconnected\r\n";
        break;
    }
}

}  // namespace tarsel
