#pragma once
// The session's communication log: one time-stamped line per thing sent,
// received, discarded or gone wrong, in the texts hosts show to people and
// keep in their own log files.
//
// The log is bounded: before a line is appended to a log longer than 4000
// characters, everything through the end of the first line that holds
// "Recv:\t" at or after character 2000 is dropped. A log with no such line
// (only sends, errors and discarded bytes) is cut the same way at the first
// line end after character 2000 once it passes 16000 characters, so it stays
// bounded whatever arrives.
//
// Threading: one thread at a time (the I/O thread while it runs).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tarsel {

enum LogKind : int {
    LOG_SEND = 0,
    LOG_RECV = 1,
    LOG_START = 2,
    LOG_END = 3,
    LOG_ERROR = 4,
    LOG_IGNORE = 5,
    LOG_TIMEOUT = 6,
    LOG_DISCONNECTED = 7,  // the port went away: the I/O thread ends
};

// Error bits of LOG_ERROR lines, as the serial driver reports them.
enum LogErrorBits : unsigned {
    ERR_RX_OVERFLOW = 0x1,
    ERR_OVERRUN = 0x2,
    ERR_FRAMING = 0x8,
    ERR_BREAK = 0x10,
    ERR_TX_FULL = 0x100,
};

class CommLog {
public:
    static constexpr std::size_t kTrimAbove = 4000;
    static constexpr std::size_t kTrimFrom = 2000;
    static constexpr std::size_t kHardLimit = 16000;

    explicit CommLog(const platform::Clock& clock = platform::Clock::system());

    // `text`: what was sent, received or discarded; `errorBits` for LOG_ERROR.
    void write(LogKind kind, std::string_view text = {}, unsigned errorBits = 0);

    const std::string& text() const { return m_text; }
    // The log so far; the log is empty afterwards.
    std::string take();

private:
    void trim();
    void stamp();

    const platform::Clock& m_clock;
    std::string m_text;
};

}  // namespace tarsel
