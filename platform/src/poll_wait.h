#pragma once
// Internal helpers for waits with a deadline on poll().

#include <chrono>

namespace platform {

class Deadline {
public:
    // A negative time-out means no deadline.
    explicit Deadline(std::chrono::milliseconds timeout)
        : m_infinite(timeout.count() < 0),
          m_end(std::chrono::steady_clock::now() + (m_infinite ? std::chrono::milliseconds(0) : timeout))
    {
    }
    // Milliseconds left for poll(): -1 without deadline, 0 once passed.
    int remainingMs() const
    {
        if (m_infinite)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    bool passed() const { return !m_infinite && std::chrono::steady_clock::now() >= m_end; }

private:
    bool m_infinite;
    std::chrono::steady_clock::time_point m_end;
};

struct WaitResult;
class AutoResetEvent;
// Waits for `fd` to become readable (or hang up) or `event` to be set.
WaitResult waitFd(int fd, std::chrono::milliseconds timeout, AutoResetEvent* event);

}  // namespace platform
