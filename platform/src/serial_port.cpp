/*
 * Wraps a Linux serial device in SerialPort. open claims the device with a non-blocking descriptor
 * and an exclusive flock, saves its termios and takes a first reading of its error counters.
 * configure, the modem-line, break, purge, read, write and wait calls then act on that descriptor,
 * and each of them refuses to act while m_fd is negative. m_changedSettings and m_breakHeld record
 * what close must undo before it releases the device, and m_counters holds the last counter values
 * so lineErrors reports only new errors. waitFd is also used by the virtual port to wait on a
 * descriptor and, optionally, an AutoResetEvent.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/port_map.h"
#include "poll_wait.h"
#include "termios_util.h"

namespace platform {

namespace {

// Modem-line and break ioctls that a driver does not offer are not errors:
// pseudo-terminals, for one, have no modem lines.
bool notOffered(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// Builds the message for EACCES or EPERM and names the group that owns the device node: a node
// owned by group uucp gives "usermod -aG uucp". It falls back to "dialout" when stat or the group
// lookup fails.
std::string permissionAdvice(const std::string& path)
{
    std::string groupName = "dialout";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        if (const ::group* g = ::getgrgid(st.st_gid); g && g->gr_name)
            groupName = g->gr_name;
    return "permission denied opening " + path + ": your user must belong to the group '" + groupName +
           "' that owns the device (sudo usermod -aG " + groupName + " $USER, then log in again)";
}

}  // namespace

// True only for rates in the termios table: 115200 passes, and 230400 fails because the table
// stops at 115200.
bool isSupportedBaud(int baud)
{
    speed_t code;
    return speedFromBaud(baud, code);
}

// Polls fd for input, and also the event's native handle when an event is given. A poll failure
// other than EINTR is reported as hangUp, and a timeout returns the result untouched. If the
// handle was readable but tryWait lost the event to another waiter, and nothing else was reported,
// the loop polls again.
WaitResult waitFd(int fd, std::chrono::milliseconds timeout, AutoResetEvent* event)
{
    WaitResult result;
    const Deadline deadline(timeout);
    for (;;) {
        // Without an event the second entry is never examined, because the count passed to poll is
        // 1.
        pollfd fds[2] = {{fd, POLLIN, 0}, {event ? event->nativeHandle() : -1, POLLIN, 0}};
        // The one Deadline is built before the loop, so retries after EINTR or a lost event share
        // the original timeout instead of restarting it.
        const int r = ::poll(fds, event ? 2 : 1, deadline.remainingMs());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            result.hangUp = true;
            return result;
        }
        if (r == 0)
            return result;
        result.readable = (fds[0].revents & POLLIN) != 0;
        // POLLHUP, POLLERR and POLLNVAL all count as hang-up, and any of them can be reported
        // together with readable.
        result.hangUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (event && (fds[1].revents & POLLIN))
            result.signalled = event->tryWait();
        if (!result.timedOut() || deadline.passed())
            return result;
        // Another thread took the event first: keep waiting.
    }
}

SerialPort::SerialPort() = default;
SerialPort::~SerialPort() { close(); }

// Built through move assignment, which closes this object first and then takes the other's
// descriptor.
SerialPort::SerialPort(SerialPort&& other) noexcept { *this = std::move(other); }

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept
{
    if (this != &other) {
        // Releases any port this object held; other is left with m_fd -1, so its own destructor
        // closes nothing.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_changedSettings = std::exchange(other.m_changedSettings, false);
        m_breakHeld = std::exchange(other.m_breakHeld, false);
        m_savedTermios = std::move(other.m_savedTermios);
        m_counters = other.m_counters;
        m_haveCounters = other.m_haveCounters;
    }
    return *this;
}

Status SerialPort::openNumber(int portNumber)
{
    // PortMap gives an empty path for a number it cannot map, and that is reported as
    // InvalidArgument.
    const std::string path = PortMap::devicePath(portNumber);
    if (path.empty())
        return Status(ErrorCode::InvalidArgument, "invalid port number " + std::to_string(portNumber));
    return open(path);
}

Status SerialPort::open(const std::string& devicePath)
{
    // Reopening first closes the previous port, which clears its break and restores its settings.
    close();
    // O_NONBLOCK lets open return without waiting for carrier and keeps later reads and writes
    // non-blocking; O_NOCTTY keeps the device from becoming the controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return Status(ErrorCode::PermissionDenied, permissionAdvice(devicePath));
        if (err == ENOENT || err == ENXIO || err == ENODEV)
            return Status(ErrorCode::NoSuchDevice, "no such device: " + devicePath);
        if (err == EBUSY)
            return Status(ErrorCode::DeviceBusy, devicePath + " is in use by another program");
        return Status::fromErrno(err, "cannot open " + devicePath);
    }
    // The settings are saved before anything changes them, so close can put them back; a
    // descriptor that fails isatty or tcgetattr is refused.
    auto saved = std::make_unique<termios>();
    if (!::isatty(fd) || ::tcgetattr(fd, saved.get()) < 0) {
        ::close(fd);
        return Status(ErrorCode::NotSerialDevice, devicePath + " is not a serial device");
    }
    // An advisory lock, released by the kernel even when a program crashes,
    // so a port is never left claimed by a process that no longer exists.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Status(ErrorCode::DeviceBusy, devicePath + " is in use by another program");
        return Status::fromErrno(err, "cannot lock " + devicePath);
    }
    // Members are set only after every check has passed, so a failed open leaves the object
    // closed.
    m_fd = fd;
    m_path = devicePath;
    m_savedTermios = std::move(saved);
    m_changedSettings = false;
    m_breakHeld = false;
    serial_icounter_struct ic {};
    // When the driver lacks TIOCGICOUNT, m_haveCounters stays false and lineErrors reports
    // nothing. Otherwise this reading is the baseline, so errors from before open are never
    // reported.
    m_haveCounters = ::ioctl(fd, TIOCGICOUNT, &ic) == 0;
    if (m_haveCounters)
        m_counters = {ic.overrun, ic.frame, ic.parity, ic.brk, ic.buf_overrun};
    return Status::ok();
}

void SerialPort::close()
{
    if (m_fd < 0)
        return;
    // The break is cleared and the settings restored while the descriptor is still open; settings
    // are restored only if configure changed them.
    if (m_breakHeld)
        ::ioctl(m_fd, TIOCCBRK);
    if (m_changedSettings && m_savedTermios)
        ::tcsetattr(m_fd, TCSANOW, m_savedTermios.get());
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_breakHeld = false;
    m_changedSettings = false;
    m_savedTermios.reset();
    m_path.clear();
}

// All values are checked before the device is touched, so bad settings leave the line as it was.
// Starting from the current settings made raw, it sets size, parity and stop bits, turns the
// receiver on, ignores modem lines and turns off both flow controls. Example: 9600, 7 data bits,
// Even, 2 stop gives CS7|PARENB|CSTOPB plus INPCK, at B9600.
Status SerialPort::configure(const LineSettings& s)
{
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    speed_t speed;
    if (!speedFromBaud(s.baud, speed))
        return Status(ErrorCode::InvalidArgument, "unsupported baud rate " + std::to_string(s.baud));
    if (s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2))
        return Status(ErrorCode::InvalidArgument, "unsupported framing");
    termios t {};
    if (::tcgetattr(m_fd, &t) < 0)
        return Status::fromErrno(errno, "cannot read line settings of " + m_path);
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
    // Any parity other than None and Odd is programmed as even.
    if (s.parity != Parity::None)
        t.c_cflag |= PARENB | (s.parity == Parity::Odd ? PARODD : 0);
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (s.parity != Parity::None)
        t.c_iflag |= INPCK;
    // With VMIN 1 an empty non-blocking read is EAGAIN, so a read of 0 means the line hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) < 0)
        return Status::fromErrno(errno, "cannot set line settings of " + m_path);
    // Set only after tcsetattr succeeded, so close restores only a line this object actually
    // changed.
    m_changedSettings = true;
    return Status::ok();
}

Status SerialPort::currentSettings(LineSettings& out) const
{
    termios t {};
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    // Read back from the driver, so the result shows the line as it is now rather than the last
    // configure call.
    out = settingsFromTermios(t);
    return Status::ok();
}

// TIOCMBIS sets the one modem-control bit and TIOCMBIC clears it; a driver without modem lines
// counts as success.
static Status modemLine(int fd, int bit, bool on, const std::string& path)
{
    if (fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) < 0 && !notOffered(errno))
        return Status::fromErrno(errno, "cannot set modem line of " + path);
    return Status::ok();
}

Status SerialPort::setDtr(bool on) { return modemLine(m_fd, TIOCM_DTR, on, m_path); }

Status SerialPort::setRts(bool on) { return modemLine(m_fd, TIOCM_RTS, on, m_path); }

Status SerialPort::setBreak(bool on)
{
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    if (::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) < 0 && !notOffered(errno))
        return Status::fromErrno(errno, "cannot change break on " + m_path);
    // Recorded even when the driver offers no break, so close sends TIOCCBRK whenever the last
    // call asked for break on.
    m_breakHeld = on;
    return Status::ok();
}

Status SerialPort::purge(PurgeWhat what)
{
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    // Receive drops unread input, Transmit drops unsent output, and any other value drops both.
    const int queue = what == PurgeWhat::Receive ? TCIFLUSH : what == PurgeWhat::Transmit ? TCOFLUSH : TCIOFLUSH;
    if (::tcflush(m_fd, queue) < 0)
        return Status::fromErrno(errno, "cannot purge " + m_path);
    return Status::ok();
}

Status SerialPort::bytesWaiting(std::size_t& count) const
{
    count = 0;
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) < 0)
        return Status::fromErrno(errno, "cannot query " + m_path);
    // A negative count is clamped to zero.
    count = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Status::ok();
}

// A flag is true when its counter moved since the last call or since open. Example: frame was 3
// and is now 5, so framing is true; the next call, still at 5, gives false. Without counter
// support it returns Ok with every flag false.
Status SerialPort::lineErrors(LineErrors& out)
{
    out = {};
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    serial_icounter_struct ic {};
    if (!m_haveCounters || ::ioctl(m_fd, TIOCGICOUNT, &ic) < 0)
        return Status::ok();
    out.overrun = ic.overrun != m_counters.overrun;
    out.framing = ic.frame != m_counters.frame;
    out.parity = ic.parity != m_counters.parity;
    out.breakDetected = ic.brk != m_counters.brk;
    out.receiveOverflow = ic.buf_overrun != m_counters.bufOverrun;
    m_counters = {ic.overrun, ic.frame, ic.parity, ic.brk, ic.buf_overrun};
    return Status::ok();
}

// Returns what one read delivers. got 0 with Ok means no data yet (EAGAIN) or a 0 read on a line
// still up; Disconnected means the line hung up.
Status SerialPort::read(void* buffer, std::size_t max, std::size_t& got)
{
    got = 0;
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    if (max == 0)
        return Status::ok();
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, max);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Status::ok();
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return Status::ok();
        if (n < 0 && errno != EIO)
            return Status::fromErrno(errno, "cannot read " + m_path);
        // EIO, or a read of 0 on a line that was never configured: ask the line itself.
        pollfd p{m_fd, POLLIN, 0};
        // A zero-time poll decides: a 0 read with no hang-up flags is simply no data. EIO always
        // ends as Disconnected, because n is -1 there.
        if (n == 0 && ::poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Status::ok();
        return Status(ErrorCode::Disconnected, m_path + " hung up");
    }
}

// Writes all of data and waits for room when the driver buffer is full; written tells how many
// bytes went out, even when an error is returned.
Status SerialPort::write(const void* data, std::size_t length, std::size_t& written)
{
    written = 0;
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    const auto* p = static_cast<const unsigned char*>(data);
    // A full driver buffer drains at the line rate; give it time for a second's worth.
    const Deadline deadline(std::chrono::milliseconds(1000 + static_cast<long>(length)));
    while (written < length) {
        const ssize_t n = ::write(m_fd, p + written, length - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{m_fd, POLLOUT, 0};
            // A return of 0 (deadline passed) and a failed poll both end the write as stalled.
            if (::poll(&pfd, 1, deadline.remainingMs()) <= 0)
                return Status(ErrorCode::IoError, "write to " + m_path + " stalled");
            if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
                return Status(ErrorCode::Disconnected, m_path + " hung up");
            continue;
        }
        if (n < 0 && (errno == EIO || errno == EPIPE))
            return Status(ErrorCode::Disconnected, m_path + " hung up");
        return Status::fromErrno(errno, "cannot write " + m_path);
    }
    return Status::ok();
}

Status SerialPort::drain()
{
    if (m_fd < 0)
        return Status(ErrorCode::InvalidArgument, "port not open");
    // tcdrain blocks until queued output has been sent; a driver that lacks it counts as drained.
    if (::tcdrain(m_fd) < 0 && !notOffered(errno))
        return Status::fromErrno(errno, "cannot drain " + m_path);
    return Status::ok();
}

WaitResult SerialPort::wait(std::chrono::milliseconds timeout, AutoResetEvent* event) const
{
    // A closed port reports hang-up at once, without waiting.
    if (m_fd < 0) {
        WaitResult r;
        r.hangUp = true;
        return r;
    }
    return waitFd(m_fd, timeout, event);
}

}  // namespace platform
