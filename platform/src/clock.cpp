/*
 * Supplies the process-wide clock: monotonic steady-clock milliseconds for measuring intervals,
 * plus wall-clock time from the system clock.
 */
#include "platform/clock.h"

namespace platform {

namespace {
class SystemClock final : public Clock {
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
};
}  // namespace

const Clock& Clock::system()
{
    // The function-local static is built once, thread-safely, and lives until exit.
    static const SystemClock clock;
    return clock;
}

}  // namespace platform
