#pragma once
// Time source for logic that depends on time, so that time-outs and rates
// can be tested without waiting.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock with an arbitrary origin.
    virtual std::int64_t nowMs() const = 0;
    // Wall-clock local time of day, for time stamps in logs.
    virtual std::chrono::system_clock::time_point wallNow() const = 0;

    static const Clock& system();
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMs = 0) : m_ms(startMs) {}
    std::int64_t nowMs() const override { return m_ms.load(); }
    std::chrono::system_clock::time_point wallNow() const override {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(m_ms.load()));
    }
    void advance(std::int64_t ms) { m_ms += ms; }
    void set(std::int64_t ms) { m_ms = ms; }

private:
    std::atomic<std::int64_t> m_ms;
};

}  // namespace platform
