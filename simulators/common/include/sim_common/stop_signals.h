#pragma once
// Ctrl+C, kill and a closed terminal (SIGINT, SIGTERM, SIGHUP) as an event a
// simulator's main loop waits for, so it can stop its device and withdraw its
// port registration instead of dying with the port still registered.
//
// Construct it in main() before starting any thread: the signals are blocked
// for the whole process and arrive on a descriptor.

#include <chrono>

namespace sim_common {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool valid() const { return m_fd >= 0; }
    // Readable once a stop signal has arrived; for poll() beside other descriptors.
    int fd() const { return m_fd; }
    // True when a stop signal arrived within `timeout` (negative: no time-out).
    bool wait(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};

}  // namespace sim_common
