#include "platform/auto_reset_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "poll_wait.h"

namespace platform {

AutoResetEvent::AutoResetEvent()
{
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0)
        throw std::runtime_error("eventfd failed");
}

AutoResetEvent::~AutoResetEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void AutoResetEvent::set()
{
    const std::uint64_t one = 1;
    // Can only fail when the counter would overflow, which one signal never does.
    [[maybe_unused]] auto n = ::write(m_fd, &one, sizeof one);
}

bool AutoResetEvent::wait(std::chrono::milliseconds timeout)
{
    const Deadline deadline(timeout);
    for (;;) {
        std::uint64_t value = 0;
        // Reading takes the whole count: several sets collapse into one signal.
        if (::read(m_fd, &value, sizeof value) == sizeof value)
            return true;
        pollfd pfd{m_fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, deadline.remainingMs());
        if (r == 0)
            return false;
        if (r < 0 && errno != EINTR)
            return false;
        // Readable, or interrupted: try to take it; another waiter may have won.
    }
}

}  // namespace platform
