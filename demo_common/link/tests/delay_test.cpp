// The wait routine on a clock the test moves.

#include <gtest/gtest.h>

#include "demo_link/serial_helpers.h"
#include "link_test_support.h"
#include "platform/clock.h"

using namespace demo_link;

namespace {

// A window whose event handling takes `stepMs` of the clock each time.
class SlowWindow : public fakes::RecordingUi {
public:
    SlowWindow(platform::ManualClock& clock, int stepMs) : m_clock(clock), m_step(stepMs) {}
    void processPendingEvents() override
    {
        RecordingUi::processPendingEvents();
        m_clock.advance(m_step);
    }

private:
    platform::ManualClock& m_clock;
    int m_step;
};

}  // namespace

TEST(Delay, EndsOnlyOnceMoreThanTheCountHasPassed)
{
    const struct {
        int ms;
        int step;
        std::int64_t minElapsed;
        int pumps;
    } cases[] = {
        // 10 ms steps: 0, 10, … 50 is not more than 50, 60 is.
        {50, 10, 60, 7},
        {0, 1, 1, 2},
        {3000, 250, 3250, 14},
    };
    for (const auto& c : cases) {
        platform::ManualClock clock(1000);
        SlowWindow window(clock, c.step);
        Delay(c.ms, window, clock);
        EXPECT_GE(clock.nowMs() - 1000, c.minElapsed) << c.ms << " ms";
        EXPECT_EQ(window.pumps, c.pumps) << c.ms << " ms: the window is looked after at every step";
    }
}

TEST(Delay, KeepsTheWindowAliveOnTheRealClock)
{
    fakes::RecordingUi window;
    const auto start = std::chrono::steady_clock::now();
    Delay(50, window);
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Short steps, not one long sleep.
    EXPECT_GE(window.pumps, 2);
}
