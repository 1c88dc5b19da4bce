/*
 * Simulates a serial line with a pseudo-terminal. create opens the master side, unlocks the slave,
 * keeps one slave descriptor open, sets the line raw at 9600 and can register the slave path with
 * PortMap under a port number. A program opens that slave path as its serial port while this
 * object reads from and writes to the master, and peerSettings shows the line settings the program
 * chose. destroy unregisters before it closes both descriptors; read, write, bytesWaiting and wait
 * treat a negative m_master as a closed port.
 */
#include "platform/virtual_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/port_map.h"
#include "poll_wait.h"
#include "termios_util.h"

namespace platform {

VirtualPort::~VirtualPort() { destroy(); }

Status VirtualPort::create(int registerAs)
{
    // Recreating drops the previous line and its registration first.
    destroy();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return Status::fromErrno(errno, "cannot create a pseudo-terminal");
    char name[128] = {};
    // grantpt and unlockpt make the slave openable, and ptsname_r writes its path into name.
    if (::grantpt(master) < 0 || ::unlockpt(master) < 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        const int err = errno;
        ::close(master);
        return Status::fromErrno(err, "cannot prepare a pseudo-terminal");
    }
    // Held open so the line stays up while programs open and close it.
    const int keep = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keep < 0) {
        const int err = errno;
        ::close(master);
        return Status::fromErrno(err, std::string("cannot open ") + name);
    }
    // Raw from the start: a cooked line would echo the simulator's output back to it.
    termios t {};
    ::tcgetattr(keep, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(keep, TCSANOW, &t);

    m_master = master;
    m_slaveKeep = keep;
    m_devicePath = name;
    m_dropped = 0;
    // A number of 0 or below skips registration.
    if (registerAs > 0) {
        if (!PortMap::registerVirtual(registerAs, m_devicePath)) {
            // A failed registration undoes the whole creation; m_number is still 0 here, so
            // destroy unregisters nothing.
            destroy();
            return Status(ErrorCode::IoError, "cannot register the virtual port as port " + std::to_string(registerAs));
        }
        m_number = registerAs;
    }
    return Status::ok();
}

void VirtualPort::destroy()
{
    // Unregistered first, while the line it names still exists.
    if (m_number > 0)
        PortMap::unregisterVirtual(m_number, m_devicePath);
    m_number = 0;
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
    // -1 marks both as closed for later calls and for a second destroy.
    m_slaveKeep = m_master = -1;
}

Status VirtualPort::write(const void* data, std::size_t length)
{
    if (m_master < 0)
        return Status(ErrorCode::Disconnected, "virtual port closed");
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_master, p + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Nobody is reading the line: the rest is lost, as on a real wire.
            m_dropped += length - done;
            // Example: 100 bytes of which 40 were accepted add 60 to m_dropped, and the call still
            // returns Ok.
            return Status::ok();
        }
        return Status::fromErrno(errno, "cannot write to the virtual port");
    }
    return Status::ok();
}

Status VirtualPort::read(void* buffer, std::size_t max, std::size_t& got)
{
    got = 0;
    if (m_master < 0)
        return Status(ErrorCode::Disconnected, "virtual port closed");
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, max);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Status::ok();
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN and EIO both mean no data here: got stays 0 and the call succeeds, as it also
        // does for a 0 read.
        if (n < 0 && (errno == EAGAIN || errno == EIO))
            return Status::ok();
        return n == 0 ? Status::ok() : Status::fromErrno(errno, "cannot read the virtual port");
    }
}

Status VirtualPort::bytesWaiting(std::size_t& count) const
{
    count = 0;
    int n = 0;
    // Any ioctl failure is reported as a closed port.
    if (m_master < 0 || ::ioctl(m_master, FIONREAD, &n) < 0)
        return Status(ErrorCode::Disconnected, "virtual port closed");
    count = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Status::ok();
}

WaitResult VirtualPort::wait(std::chrono::milliseconds timeout, AutoResetEvent* event) const
{
    if (m_master < 0) {
        WaitResult r;
        r.hangUp = true;
        return r;
    }
    return waitFd(m_master, timeout, event);
}

Status VirtualPort::peerSettings(LineSettings& out) const
{
    if (m_slaveKeep < 0)
        return Status(ErrorCode::Disconnected, "virtual port closed");
    termios t {};
    // termios settings belong to the terminal and not to a descriptor, so reading through the kept
    // slave shows what a program applied through its own descriptor.
    if (::tcgetattr(m_slaveKeep, &t) < 0)
        return Status::fromErrno(errno, "cannot read the line settings");
    out = settingsFromTermios(t);
    return Status::ok();
}

}  // namespace platform
