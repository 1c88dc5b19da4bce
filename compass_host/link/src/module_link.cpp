/*
 * Owns a serial port and a receive thread that passes every byte read to both recognisers and puts
 * each checked message into a one-slot mailbox. Open configures the port, purges its input, resets
 * the mailbox flags and starts the thread; Close sets m_stop under the mailbox mutex, wakes both
 * places the thread can sleep and joins it. While the slot is full, the receive thread waits up to
 * the grace period in deliver, then drops messages and raises the overrun flag until Take empties
 * the slot. The dispatcher hears of each stored message and of a line that ended on its own; Send
 * writes frames from the caller's thread.
 */
#include "orbisk/module_link.h"

#include <system_error>

#include "orbisk/module_frame.h"

namespace orbisk {

CModuleLink::CModuleLink(MessageDispatcher* dispatcher, const platform::Clock& clock)
    : m_dispatcher(dispatcher), m_clock(clock)
{
}

CModuleLink::~CModuleLink() { Close(); }

// Every failure in Open ends here, leaving the port closed and number and baud cleared, and
// returns Open's -1.
int CModuleLink::fail(const std::string& why)
{
    // Closing puts back the line settings the port had when it was opened.
    m_port.close();
    m_portNumber = -1;
    m_baud = 0;
    m_lastError = why;
    return -1;
}

int CModuleLink::Open(int port, int baud)
{
    // Closing first stops a thread left from an earlier Open before the port is reused.
    Close();
    m_lastError.clear();
    m_dropped = 0;
    m_delivered = 0;
    if (port < kFirstPort || port > kLastPort)
        return fail("port number " + std::to_string(port) + " is not 1 to 8");
    if (platform::Status s = m_port.openNumber(port); !s)
        return fail(s.message());
    if (platform::Status s = m_port.configure({baud, 8, platform::Parity::None, 1}); !s)
        return fail(s.message());
    if (platform::Status s = m_port.setDtr(false); !s)
        return fail(s.message());
    if (platform::Status s = m_port.setRts(false); !s)
        return fail(s.message());
    // A port that was closed heard nothing; a virtual line may still hold
    // what its simulator sent meanwhile.
    m_port.purge(platform::PurgeWhat::Receive);

    {
        std::lock_guard lock(m_mailboxMutex);
        m_full = false;
        m_overrun = false;
        m_behind = false;
    }
    m_stop = false;
    // Clears a wake signal an earlier Close may have left set, which would otherwise end the new
    // thread's first wait at once.
    m_wake.tryWait();
    // Set before the thread starts, since the thread clears it when it ends.
    m_receiving = true;
    try {
        m_thread = std::thread(&CModuleLink::receive, this);
    } catch (const std::system_error& e) {
        m_receiving = false;
        return fail(std::string("cannot start the receive thread: ") + e.what());
    }
    // Number and baud are recorded only once the thread runs; Open returns the port number on
    // success.
    m_portNumber = port;
    m_baud = baud;
    return port;
}

void CModuleLink::Close()
{
    if (m_thread.joinable()) {
        // The thread sleeps only in the port's wait, which the event ends at once.
        {
            std::lock_guard lock(m_mailboxMutex);
            // Setting m_stop under the mutex lets deliver's wait predicate see it; the event ends
            // the port wait and the notify ends a wait on a full mailbox.
            m_stop = true;
        }
        m_wake.set();
        m_taken.notify_all();
        m_thread.join();
    }
    m_receiving = false;
    if (m_port.isOpen()) {
        // Both directions are purged before closing the port.
        m_port.purge(platform::PurgeWhat::Both);
        m_port.close();
    }
    m_portNumber = -1;
    m_baud = 0;
}

std::int64_t CModuleLink::Send(std::uint8_t id, std::span<const std::uint8_t> payload)
{
    if (!m_port.isOpen()) {
        m_lastError = "no port is open";
        return -1;
    }
    const RequestFrame frame = encodeRequest(id, payload);
    if (frame.size == 0) {
        m_lastError = "a request carries at most 66 bytes";
        return -1;
    }
    // The time is taken before the write and returned as the send time; every failure returns -1
    // with m_lastError set.
    const std::int64_t now = m_clock.nowMs();
    std::size_t written = 0;
    if (platform::Status s = m_port.write(frame.bytes.data(), frame.size, written); !s) {
        m_lastError = s.message();
        return -1;
    }
    return now;
}

std::int64_t CModuleLink::Send(std::uint8_t id, std::size_t length, const void* payload)
{
    // A null payload is accepted only with a length of 0.
    if (length > kMaxRequestPayload || (length > 0 && !payload)) {
        m_lastError = "a request carries at most 66 bytes";
        return -1;
    }
    return Send(id, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(payload), length));
}

bool CModuleLink::Take(ModuleMessage& out)
{
    std::lock_guard lock(m_mailboxMutex);
    if (!m_full)
        return false;
    out = m_mailbox;
    m_full = false;
    // Clearing m_behind lets the next full mailbox wait a grace period again.
    m_behind = false;
    m_taken.notify_all();
    return true;
}

bool CModuleLink::TakeOverrun()
{
    std::lock_guard lock(m_mailboxMutex);
    // Read and cleared together, so each overrun is reported once.
    const bool overrun = m_overrun;
    m_overrun = false;
    return overrun;
}

void CModuleLink::deliver(const ModuleMessage& message)
{
    {
        std::unique_lock lock(m_mailboxMutex);
        // Once a message has been dropped, later ones are dropped at once without waiting, until
        // Take empties the slot.
        if (m_full && !m_behind) {
            const auto grace = std::chrono::milliseconds(m_graceMs.load());
            // The predicate also ends on m_stop; the slot is then still full, so the message is
            // dropped.
            m_taken.wait_for(lock, grace, [this] { return !m_full || m_stop; });
        }
        if (m_full) {
            m_overrun = true;
            m_behind = true;
            ++m_dropped;
            return;
        }
        m_mailbox = message;
        m_full = true;
        ++m_delivered;
    }
    // The dispatcher is told outside the lock.
    if (m_dispatcher)
        m_dispatcher->postMessageArrived();
}

void CModuleLink::receive()
{
    FrameRecogniser frames;
    NmeaRecogniser sentences;
    std::uint8_t buffer[256];
    while (!m_stop) {
        const platform::WaitResult woke = m_port.wait(std::chrono::milliseconds(-1), &m_wake);
        // Checked straight after waking so Close's event never leads to a read.
        if (m_stop)
            break;
        std::size_t got = 0;
        if (!m_port.read(buffer, sizeof buffer, got))
            break;  // the line went away
        // An empty read only ends the thread when the wait reported a hang-up; otherwise it waits
        // again.
        if (got == 0 && woke.hangUp)
            break;
        // One tick, truncated to 32 bits, stamps every message completed from this read.
        const auto tick = static_cast<std::uint32_t>(m_clock.nowMs());
        for (std::size_t i = 0; i < got; ++i) {
            // Each byte goes to both recognisers, so binary frames and NMEA sentences are found in
            // the same stream.
            if (frames.feed(buffer[i], tick))
                deliver(frames.message());
            if (sentences.feed(buffer[i], tick))
                deliver(sentences.message());
            if (m_stop)
                break;
        }
    }
    m_receiving = false;
    // The line is reported lost only when the thread ended without Close asking it to.
    if (!m_stop && m_dispatcher)
        m_dispatcher->postLineLost();
}

}  // namespace orbisk
