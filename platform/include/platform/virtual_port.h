#pragma once
// A virtual serial line: a pseudo-terminal whose device side is what a
// program opens as its serial port and whose other side a simulator drives.
//
// The device side starts in raw mode and stays open inside this object, so
// the line never hangs up while programs come and go, exactly like a device
// that stays plugged in. Break and modem lines do not travel over a
// pseudo-terminal; line settings do, so a simulator can see the baud rate the
// program chose (peerSettings()).
//
// Threading: one thread drives the device side, and only that thread calls
// destroy() or hangUp(): they close the descriptors that thread waits on. To
// pull the cable from elsewhere, ask the driving thread to do it (the
// simulators' hangUp() does so).

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/auto_reset_event.h"
#include "platform/serial_port.h"
#include "platform/status.h"

namespace platform {

class VirtualPort {
public:
    VirtualPort() = default;
    ~VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    // Creates the pair; with `registerAs` > 0 the device path is registered
    // in the port map under that number.
    Status create(int registerAs = 0);
    void destroy();
    bool isOpen() const { return m_master >= 0; }

    // The path a program opens, e.g. /dev/pts/7.
    const std::string& devicePath() const { return m_devicePath; }
    int portNumber() const { return m_number; }

    // The simulator's side. Writes never block: what the line cannot take
    // now is dropped and counted, like bytes sent to a device nobody reads.
    Status write(const void* data, std::size_t length);
    Status write(const std::string& text) { return write(text.data(), text.size()); }
    Status read(void* buffer, std::size_t max, std::size_t& got);
    Status bytesWaiting(std::size_t& count) const;
    WaitResult wait(std::chrono::milliseconds timeout, AutoResetEvent* event = nullptr) const;
    std::size_t droppedBytes() const { return m_dropped; }

    // The line settings the program on the other side has set.
    Status peerSettings(LineSettings& out) const;

    // Simulates a pulled cable: the program's side sees a hang-up, and the
    // registration is withdrawn. The same as destroy(), named for what a
    // simulator means by it.
    void hangUp() { destroy(); }

private:
    int m_master = -1;
    int m_slaveKeep = -1;
    int m_number = 0;
    std::string m_devicePath;
    std::size_t m_dropped = 0;
};

}  // namespace platform
