#pragma once
// The thread a simulator runs its device on, with the stop flag and the wake
// event every simulator needs around it.
//
//   sim_common::SimThread m_thread;
//   m_thread.start([this] {
//       while (!m_thread.stopRequested()) {
//           …
//           m_line.wait(sleep, &m_thread.wakeEvent());   // stop() cuts this short
//       }
//   });
//   m_thread.wake();    // a setter: re-plan now
//   m_thread.stop();    // asks, wakes, joins
//
// Threading: start() and stop() belong to the owner; wake(), stopRequested()
// and running() may be called from any thread, the loop included. stop() and
// join() called on the loop's own thread do not join (it cannot wait for itself).

#include <atomic>
#include <functional>
#include <thread>

#include "platform/auto_reset_event.h"

namespace sim_common {

class SimThread {
public:
    SimThread() = default;
    ~SimThread() { stop(); }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    // Runs `loop` on a new thread. A loop still running is stopped first; one
    // that ended by itself is joined. Clears the stop request and the wake event.
    void start(std::function<void()> loop);
    // Asks the loop to end, wakes it and waits until it has.
    void stop();
    // Waits until the loop has ended by itself (without asking it to).
    void join();

    bool stopRequested() const { return m_stop.load(); }
    // From start() until the loop returns.
    bool running() const { return m_running.load(); }
    void wake() { m_wake.set(); }
    // The event the loop waits on beside its line, so that wake() and stop() reach it.
    platform::AutoResetEvent& wakeEvent() { return m_wake; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_running {false};
    platform::AutoResetEvent m_wake;
};

}  // namespace sim_common
