#pragma once
// The demos' serial port object: a port number, a settings text such as
// "19200,N,8,1", RTS, a read length, a receive count and buffer clearing,
// on top of platform::SerialPort.
//
// Reads never block: input() hands out what has arrived (all of it with read
// length 0, at most that many characters otherwise) and an empty text when
// nothing has. waitForInput() is the one call that sleeps, until a byte
// arrives or a short time passes, so read loops cost no processor time.
//
// Threading: one CommPort belongs to one thread (the window thread).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/serial_port.h"
#include "platform/status.h"

namespace demo_link {

// "baud,parity,data bits,stop bits", e.g. "19200,N,8,1". Parity N, O or E
// (either case); data bits 5 to 8; stop bits 1 or 2.
platform::Status ParseSettings(std::string_view text, platform::LineSettings& out);

class CommPort {
public:
    CommPort() = default;
    CommPort(const CommPort&) = delete;
    CommPort& operator=(const CommPort&) = delete;

    // The port number (1 …) that the port map turns into a device; only
    // while the port is closed.
    platform::Status setCommPort(int number);
    int commPort() const { return m_number; }

    // Applied at once when the port is open, else at open.
    platform::Status setSettings(std::string_view text);
    const std::string& settings() const { return m_settingsText; }

    platform::Status setRtsEnable(bool on);
    bool rtsEnable() const { return m_rts; }

    // 0: a read returns everything received; n > 0: at most n characters.
    platform::Status setInputLen(int length);
    int inputLen() const { return m_inputLen; }

    platform::Status open();
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Non-blocking read by the read length; empty when nothing has arrived.
    platform::Status input(std::string& out);
    platform::Status output(std::string_view text);

    // Characters received and not yet read.
    platform::Status inBufferCount(std::size_t& count);
    // Drops everything received and not yet read.
    platform::Status clearInBuffer();

    // Sleeps until a character can be read or `timeout` passes; true when one can.
    bool waitForInput(std::chrono::microseconds timeout);

    // The open port's descriptor, for an event loop to watch; -1 when closed.
    int nativeHandle() const { return m_port.isOpen() ? m_port.nativeHandle() : -1; }
    // Characters already read from the driver and not yet handed out: an
    // event loop that watches the descriptor must take these first.
    bool hasPending() const { return !m_pending.empty(); }

    // Bytes written over the object's life, so a peer can tell when it has all of them.
    std::size_t bytesWritten() const { return m_written; }

private:
    platform::Status pull();

    platform::SerialPort m_port;
    int m_number = 1;
    std::string m_settingsText = "9600,N,8,1";
    platform::LineSettings m_settings;
    bool m_rts = false;
    int m_inputLen = 0;
    std::string m_pending;  // read from the driver, not yet handed out
    std::size_t m_written = 0;
};

}  // namespace demo_link
