/*
 * Blocks SIGINT, SIGTERM and SIGHUP on the constructing thread, whose mask later threads inherit,
 * and reports them through a signalfd that wait() polls.
 */
#include "sim_common/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace sim_common {

namespace {
sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}
}  // namespace

StopSignals::StopSignals()
{
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StopSignals::wait(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    // An interrupted poll is retried with the full timeout again.
    do
        r = ::poll(&p, 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    while (r < 0 && errno == EINTR);
    // Nothing reads the signal out, so the descriptor stays readable and later waits return true
    // at once.
    return r > 0 && (p.revents & POLLIN);
}

}  // namespace sim_common
