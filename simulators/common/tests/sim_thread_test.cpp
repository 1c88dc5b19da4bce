#include "sim_common/sim_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// A loop that sleeps on the wake event for far longer than any test runs:
// only wake() and stop() can move it.
TEST(SimThread, StopEndsALoopThatIsWaiting)
{
    sim_common::SimThread thread;
    std::atomic<int> wakes {0};
    std::atomic<bool> looping {false};
    thread.start([&] {
        while (!thread.stopRequested()) {
            looping = true;
            if (thread.wakeEvent().wait(1h))
                ++wakes;
        }
    });
    EXPECT_TRUE(thread.running());
    // Once in the loop, the event stays set until its wait consumes it.
    while (!looping)
        std::this_thread::yield();
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(wakes.load(), 1);  // the stop's own wake
}

TEST(SimThread, ALoopThatEndsByItselfIsJoinedAndCanStartAgain)
{
    sim_common::SimThread thread;
    std::atomic<int> runs {0};
    thread.start([&] { ++runs; });
    thread.join();
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(thread.stopRequested());
    thread.start([&] {
        ++runs;
        while (!thread.stopRequested())
            thread.wakeEvent().wait(1h);
    });
    thread.stop();
    EXPECT_EQ(runs.load(), 2);
}

TEST(SimThread, StopFromTheLoopItselfDoesNotDeadlock)
{
    sim_common::SimThread thread;
    thread.start([&] { thread.stop(); });
    thread.join();
    EXPECT_TRUE(thread.stopRequested());
    EXPECT_FALSE(thread.running());
}
