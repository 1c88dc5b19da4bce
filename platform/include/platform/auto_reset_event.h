#pragma once
// An auto-reset event: set() leaves it signalled until one wait consumes it.
// Several set() calls before a wait count as one. The event has a file
// descriptor, so a thread can wait for it and for a serial port at once
// (see SerialPort::wait) instead of polling.
//
// Threading: set() may be called from any thread at any time; waits may run
// on several threads, each signal wakes exactly one of them.

#include <chrono>

namespace platform {

class AutoResetEvent {
public:
    AutoResetEvent();
    ~AutoResetEvent();
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    // True when the event was signalled (and is now reset); false on time-out.
    bool wait(std::chrono::milliseconds timeout);
    bool tryWait() { return wait(std::chrono::milliseconds(0)); }

    // For poll(): readable while signalled. Consume with tryWait().
    int nativeHandle() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace platform
