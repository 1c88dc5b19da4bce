/*
 * Tests AutoResetEvent: it starts unsignalled and its wait times out, several sets collapse into
 * one signal, a set wakes a waiter on another thread, and one set releases only one of two
 * waiters.
 */
#include "platform/auto_reset_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::AutoResetEvent;

TEST(AutoResetEvent, StartsUnsignalledAndTimesOut)
{
    AutoResetEvent e;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.wait(30ms));
    // Lets the wait end up to 1 ms before the full 30 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 29ms);
}

TEST(AutoResetEvent, OneWaitConsumesSeveralSets)
{
    AutoResetEvent e;
    e.set();
    e.set();
    EXPECT_TRUE(e.tryWait());
    EXPECT_FALSE(e.tryWait()) << "an auto-reset event resets after one wait";
}

TEST(AutoResetEvent, WakesAWaiterOnAnotherThread)
{
    AutoResetEvent e;
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = e.wait(5s); });
    // set may run before the thread starts waiting; the event stays signalled until it is
    // consumed, so wait still returns true.
    e.set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(AutoResetEvent, EachSignalWakesOneOfTwoWaiters)
{
    AutoResetEvent e;
    std::atomic<int> woke{0};
    auto wait = [&] { woke += e.wait(300ms) ? 1 : 0; };
    std::thread a(wait), b(wait);
    e.set();
    a.join();
    b.join();
    // The waiter that is not released times out after 300 ms, so this test takes at least that
    // long.
    EXPECT_EQ(woke, 1);
}
