#pragma once
// A serial port on termios.
//
// The port is opened exclusively (a second open, by this or another program
// of the suite, fails with DeviceBusy; the claim is an advisory lock that the
// kernel drops when a program dies, so a crash never leaves a port claimed),
// without becoming the controlling terminal, and in
// non-blocking mode: reads return at once with what the driver holds. Waiting
// is done with wait(), which sleeps until bytes arrive, an event is set, the
// line hangs up, or the time-out passes, so no thread ever has to poll.
//
// Close puts back the line settings found at open (only when configure()
// changed them), releases a break it holds and drops the exclusive claim.
//
// Threading: one SerialPort belongs to one thread at a time; the only call
// meant for other threads is setting the AutoResetEvent a wait() watches.
// One exception makes full-duplex links possible: while the port is open,
// one thread may read() and wait() while one other thread write()s (they
// share nothing but the open descriptor). open(), close() and every other
// call need the other thread stopped.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/auto_reset_event.h"
#include "platform/status.h"

struct termios;

namespace platform {

enum class Parity { None, Odd, Even };

struct LineSettings {
    int baud = 9600;  // 1200 … 38400 are used by the programs; 50 … 115200 accepted
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
    bool operator==(const LineSettings&) const = default;
};

enum class PurgeWhat { Receive = 1, Transmit = 2, Both = 3 };

// Line errors counted by the driver since the previous query. Drivers without
// counters (pseudo-terminals, many USB adapters) always report none.
struct LineErrors {
    bool receiveOverflow = false;  // the driver's input buffer overflowed
    bool overrun = false;          // the UART lost characters
    bool framing = false;
    bool parity = false;
    bool breakDetected = false;
    bool any() const { return receiveOverflow || overrun || framing || parity || breakDetected; }
};

struct WaitResult {
    bool readable = false;   // bytes are waiting
    bool signalled = false;  // the watched event was set (and has been reset)
    bool hangUp = false;     // the device went away or the peer closed
    bool timedOut() const { return !readable && !signalled && !hangUp; }
};

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens a device by path. Errors: NoSuchDevice, DeviceBusy,
    // PermissionDenied (the message names the device's group), NotSerialDevice.
    Status open(const std::string& devicePath);
    // Opens the device that the port map gives for a port number (1 …).
    Status openNumber(int portNumber);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& devicePath() const { return m_path; }

    // Raw mode with the given framing, no flow control of any kind.
    Status configure(const LineSettings& settings);
    Status currentSettings(LineSettings& out) const;

    // Modem lines. Devices without modem lines (pseudo-terminals) accept and ignore.
    Status setDtr(bool on);
    Status setRts(bool on);
    Status setBreak(bool on);
    bool breakHeld() const { return m_breakHeld; }

    Status purge(PurgeWhat what);
    Status bytesWaiting(std::size_t& count) const;
    Status lineErrors(LineErrors& out);

    // Reads up to `max` bytes without blocking; `got` is 0 when nothing is held.
    // A hung-up line gives Disconnected.
    Status read(void* buffer, std::size_t max, std::size_t& got);
    // Writes the whole buffer unless the driver refuses; `written` tells how much went.
    Status write(const void* data, std::size_t length, std::size_t& written);
    // Blocks until everything written has left the driver.
    Status drain();

    // Sleeps until bytes are readable, `event` is set, the line hangs up, or
    // `timeout` passes (negative: no time-out).
    WaitResult wait(std::chrono::milliseconds timeout, AutoResetEvent* event = nullptr) const;

    int nativeHandle() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
    bool m_changedSettings = false;
    bool m_breakHeld = false;
    std::unique_ptr<::termios> m_savedTermios;  // as found at open
    struct Counters {
        int overrun = 0, frame = 0, parity = 0, brk = 0, bufOverrun = 0;
    } m_counters;
    bool m_haveCounters = false;
};

// Whether a baud rate is one the layer can set.
bool isSupportedBaud(int baud);

}  // namespace platform
