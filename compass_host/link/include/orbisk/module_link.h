#pragma once
// The serial link to the navigation module.
//
// Open claims a port (1-8, through the port map), sets 8N1 raw at the chosen
// baud rate with DTR and RTS off, and starts the receive thread. That thread
// sleeps in the serial layer's wait until bytes arrive or Close signals it,
// feeds every byte to the frame and the NMEA recogniser, and hands each
// complete message over through a one-slot mailbox: when the mailbox is
// empty the message goes in and the dispatcher is told; when the window has
// not taken the previous one yet the thread waits for it a little (the
// mailbox grace, below) and then drops the new message and marks the
// mailbox overrun.
//
// Why the grace: a port read one byte at a time leaves the window at least
// the time of the next frame's bytes on the wire to take a message. Our
// serial layer hands over whatever the driver holds in one read, so two
// messages that left the module back to back (an orientation message and a
// heading sentence) complete in the same instant, and without the grace the
// second would be lost however idle the window. While the thread waits,
// further bytes stay in the driver's buffer (seconds' worth at these rates),
// so nothing is lost on the line. A window that does fall behind costs one
// grace; until it takes a message again, further messages are dropped at
// once and counted.
//
// Threading: Open, Close, Send, Take and the accessors belong to one thread
// (the window's). The receive thread only reads the port, fills the mailbox
// and calls the dispatcher. Close ends the receive thread before it returns.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "orbisk/module_message.h"
#include "orbisk/requests.h"
#include "platform/auto_reset_event.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace orbisk {

// How the receive thread tells the host that a message waits in the mailbox.
// Called on the receive thread: post to the window's thread and return.
class MessageDispatcher {
public:
    virtual ~MessageDispatcher() = default;
    virtual void postMessageArrived() = 0;
    // The receive thread ended on its own: the line went away (an adapter
    // pulled, a simulator stopped). Not called when Close ends it.
    virtual void postLineLost() {}
};

class CModuleLink {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 8;

    explicit CModuleLink(MessageDispatcher* dispatcher = nullptr,
                         const platform::Clock& clock = platform::Clock::system());
    ~CModuleLink();
    CModuleLink(const CModuleLink&) = delete;
    CModuleLink& operator=(const CModuleLink&) = delete;

    // Closes any open port, then opens `port` (1-8) at `baud`. Returns the
    // port number, or -1 with the port closed and its settings put back.
    int Open(int port, int baud);
    // Stops the receive thread, discards what is queued either way, puts
    // back the line settings found at open and releases the port.
    void Close();
    // Sends one frame without waiting for it to leave. Returns the clock (ms)
    // at sending, or -1 when no port is open, the payload exceeds 66 bytes or
    // the write fails.
    std::int64_t Send(std::uint8_t id, std::span<const std::uint8_t> payload);
    std::int64_t Send(std::uint8_t id, std::size_t length, const void* payload);
    std::int64_t Send(const Request& request) { return Send(request.id, request.bytes()); }
    // Copies the waiting message into `out` and empties the mailbox; false
    // when nothing waits.
    bool Take(ModuleMessage& out);
    // Whether a message was dropped on a full mailbox since the last call;
    // reading clears the mark.
    bool TakeOverrun();

    bool IsOpen() const { return m_port.isOpen(); }
    // The open port's number, -1 when closed.
    int Port() const { return m_portNumber; }
    int Baud() const { return m_baud; }
    // False once the receive thread has ended on its own (the line went away).
    bool IsReceiving() const { return m_receiving.load(); }
    // Messages dropped on a full mailbox since the last Open (kept after Close).
    std::uint64_t DroppedMessages() const { return m_dropped.load(); }
    // Messages delivered to the mailbox since the last Open.
    std::uint64_t DeliveredMessages() const { return m_delivered.load(); }

    // How long the receive thread waits for the window to take a message
    // before it drops the next one (kDefaultMailboxGrace; 0 drops at once).
    // Half a second covers a window that is opening another window or was
    // not scheduled for a while; the driver holds far more than half a
    // second of the line at any of the module's rates meanwhile.
    static constexpr std::chrono::milliseconds kDefaultMailboxGrace{500};
    void SetMailboxGrace(std::chrono::milliseconds grace) { m_graceMs = grace.count(); }
    // What went wrong in the last failed Open or Send.
    const std::string& LastError() const { return m_lastError; }

private:
    int fail(const std::string& why);
    void receive();
    void deliver(const ModuleMessage& message);

    MessageDispatcher* m_dispatcher;
    const platform::Clock& m_clock;
    platform::SerialPort m_port;
    int m_portNumber = -1;
    int m_baud = 0;
    std::string m_lastError;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_receiving{false};
    platform::AutoResetEvent m_wake;

    std::mutex m_mailboxMutex;
    std::condition_variable m_taken;  // the window emptied the mailbox, or Close wants the thread
    ModuleMessage m_mailbox;
    bool m_full = false;
    bool m_overrun = false;
    bool m_behind = false;  // dropped since the window last took a message: no more waiting
    std::atomic<std::int64_t> m_graceMs{kDefaultMailboxGrace.count()};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_delivered{0};
};

}  // namespace orbisk
