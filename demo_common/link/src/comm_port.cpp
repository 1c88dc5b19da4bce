/*
 * Keeps a serial port's configuration in members so it can be set while the port is closed and
 * applied at open, and turns driver reads into non-blocking reads of a chosen length. pull()
 * drains whatever the driver holds into m_pending. input(), inBufferCount() and waitForInput() all
 * look at that buffer first, so characters already pulled are not lost between calls. open()
 * applies the stored settings and RTS and then purges received data, closing the device again if
 * any of these steps fails. ParseSettings checks the text field by field and writes its result
 * only when all four fields pass.
 */
#include "demo_link/comm_port.h"

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>

namespace demo_link {

using platform::ErrorCode;
using platform::Status;

namespace {

Status invalid(const std::string& what) { return Status(ErrorCode::InvalidArgument, what); }

// Takes an int only when the whole text, trimmed of spaces at both ends, parses: "8 " gives 8,
// while "8x", "" and "+8" fail, because from_chars takes no plus sign. Tabs are not trimmed.
bool parseInt(std::string_view text, int& out)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

Status ParseSettings(std::string_view text, platform::LineSettings& out)
{
    // Splits on commas into at most four parts. A fifth part is caught at the top of the next
    // pass, so "9600,N,8,1,1" fails, while "9600,N,8,1" breaks out with count 4.
    std::string_view parts[4];
    std::size_t count = 0;
    for (;;) {
        const auto comma = text.find(',');
        if (count == 4)
            return invalid("invalid settings \"" + std::string(text) + "\"");
        parts[count++] = text.substr(0, comma);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // The empty text gives one empty part and ends here.
    if (count != 4)
        return invalid("invalid settings: expected baud,parity,data bits,stop bits");
    platform::LineSettings s;
    // The speed must also be one the platform supports, so 19201 parses but still fails.
    if (!parseInt(parts[0], s.baud) || !platform::isSupportedBaud(s.baud))
        return invalid("invalid baud rate \"" + std::string(parts[0]) + "\"");
    const std::string_view parity = parts[1];
    if (parity.size() != 1)
        return invalid("invalid parity \"" + std::string(parity) + "\"");
    // Parity is one letter in either case; the unsigned char cast keeps toupper defined for bytes
    // above 127.
    switch (std::toupper(static_cast<unsigned char>(parity[0]))) {
    case 'N': s.parity = platform::Parity::None; break;
    case 'O': s.parity = platform::Parity::Odd; break;
    case 'E': s.parity = platform::Parity::Even; break;
    default: return invalid("invalid parity \"" + std::string(parity) + "\"");
    }
    if (!parseInt(parts[2], s.dataBits) || s.dataBits < 5 || s.dataBits > 8)
        return invalid("invalid data bits \"" + std::string(parts[2]) + "\"");
    if (!parseInt(parts[3], s.stopBits) || (s.stopBits != 1 && s.stopBits != 2))
        return invalid("invalid stop bits \"" + std::string(parts[3]) + "\"");
    // out is written only on success, so a failed parse leaves the caller's settings as they were.
    out = s;
    return Status::ok();
}

// The number is only stored here. Mapping it to a device happens in open(), so a missing device is
// reported there.
Status CommPort::setCommPort(int number)
{
    if (m_port.isOpen())
        return invalid("the port is already open");
    if (number < 1)
        return invalid("invalid port number " + std::to_string(number));
    m_number = number;
    return Status::ok();
}

// Parses first and, when the port is open, reconfigures the driver before any member changes. A
// bad text or a driver refusal therefore leaves both the text and the settings unchanged.
Status CommPort::setSettings(std::string_view text)
{
    platform::LineSettings s;
    if (Status st = ParseSettings(text, s); !st)
        return st;
    if (m_port.isOpen())
        if (Status st = m_port.configure(s); !st)
            return st;
    m_settings = s;
    m_settingsText = std::string(text);
    return Status::ok();
}

// While the port is closed, only the member changes and open() applies it.
Status CommPort::setRtsEnable(bool on)
{
    if (m_port.isOpen())
        if (Status st = m_port.setRts(on); !st)
            return st;
    m_rts = on;
    return Status::ok();
}

// 0 means no limit, and positive lengths have no upper bound. Characters already held stay in
// m_pending when the length changes.
Status CommPort::setInputLen(int length)
{
    if (length < 0)
        return invalid("invalid read length " + std::to_string(length));
    m_inputLen = length;
    return Status::ok();
}

Status CommPort::open()
{
    if (m_port.isOpen())
        return invalid("the port is already open");
    if (Status st = m_port.openNumber(m_number); !st)
        return st;
    Status st = m_port.configure(m_settings);
    if (st)
        st = m_port.setRts(m_rts);
    // A port opens with nothing received: what the driver held belongs to nobody.
    if (st)
        st = m_port.purge(platform::PurgeWhat::Receive);
    // A failure after the device opened closes it again, so isOpen() is false whenever open()
    // reports an error.
    if (!st) {
        m_port.close();
        return st;
    }
    // Characters held from an earlier session are dropped together with the driver's.
    m_pending.clear();
    return Status::ok();
}

void CommPort::close()
{
    m_port.close();
    m_pending.clear();
}

// Keeps reading while the driver fills the whole 512-byte buffer; a short or empty read ends it.
// With 700 bytes waiting it reads 512, then 188, and stops.
Status CommPort::pull()
{
    if (!m_port.isOpen())
        return invalid("the port is not open");
    char buffer[512];
    for (;;) {
        std::size_t got = 0;
        if (Status st = m_port.read(buffer, sizeof buffer, got); !st)
            return st;
        if (got == 0)
            return Status::ok();
        m_pending.append(buffer, got);
        if (got < sizeof buffer)
            return Status::ok();
    }
}

Status CommPort::input(std::string& out)
{
    out.clear();
    // One character at a time needs no trip to the driver while some are held.
    if (m_inputLen == 0 || m_pending.size() < static_cast<std::size_t>(m_inputLen))
        if (Status st = pull(); !st)
            return st;
    // Everything held is handed out when the length is 0 or covers it; otherwise only the first n
    // characters go. With n = 1 and "abc\r\n" held, "a" is handed out and four characters are
    // kept. A pull happens above only when fewer than n are held.
    if (m_inputLen == 0 || m_pending.size() <= static_cast<std::size_t>(m_inputLen)) {
        out.swap(m_pending);
        m_pending.clear();
    } else {
        out.assign(m_pending, 0, static_cast<std::size_t>(m_inputLen));
        m_pending.erase(0, static_cast<std::size_t>(m_inputLen));
    }
    return Status::ok();
}

// Adds the count the driver reports as written before the status is looked at.
Status CommPort::output(std::string_view text)
{
    std::size_t written = 0;
    Status st = m_port.write(text.data(), text.size(), written);
    m_written += written;
    return st;
}

// Pulls first, so the count includes characters that reached the driver but were not read yet.
// count stays 0 on failure.
Status CommPort::inBufferCount(std::size_t& count)
{
    count = 0;
    if (Status st = pull(); !st)
        return st;
    count = m_pending.size();
    return Status::ok();
}

// Drops both the held characters and the driver's receive queue; otherwise data pulled earlier
// would still be handed out.
Status CommPort::clearInBuffer()
{
    if (!m_port.isOpen())
        return invalid("the port is not open");
    m_pending.clear();
    return m_port.purge(platform::PurgeWhat::Receive);
}

// Held characters count as readable at once, since ppoll watches only the descriptor.
bool CommPort::waitForInput(std::chrono::microseconds timeout)
{
    if (!m_pending.empty())
        return true;
    if (!m_port.isOpen())
        return false;
    // poll() counts whole milliseconds; ppoll() waits as briefly as asked.
    const auto us = timeout.count() > 0 ? timeout.count() : 0;
    // A negative timeout becomes zero; 250 µs becomes 0 s and 250000 ns.
    timespec ts{static_cast<std::time_t>(us / 1000000), static_cast<long>((us % 1000000) * 1000)};
    pollfd p{m_port.nativeHandle(), POLLIN, 0};
    int r;
    do
        r = ::ppoll(&p, 1, &ts, nullptr);
    while (r < 0 && errno == EINTR);
    // A timeout (0), an error (-1) or readiness without POLLIN all give false.
    return r > 0 && (p.revents & POLLIN);
}

}  // namespace demo_link
