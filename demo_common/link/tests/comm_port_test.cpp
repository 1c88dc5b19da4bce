// The port object and the read helpers on a bare virtual line.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "demo_link/comm_port.h"
#include "demo_link/serial_helpers.h"
#include "platform/virtual_port.h"
#include "test_home.h"

using namespace demo_link;
using namespace std::chrono_literals;

TEST(ParseSettings, Table)
{
    // Each row gives the text, whether it should parse and, if so, the settings expected, in the
    // order baud, data bits, parity, stop bits.
    const struct {
        const char* text;
        bool ok;
        platform::LineSettings settings;
    } cases[] = {
        {"19200,N,8,1", true, {19200, 8, platform::Parity::None, 1}},
        {"2400,n,8,1", true, {2400, 8, platform::Parity::None, 1}},
        {"9600,E,7,2", true, {9600, 7, platform::Parity::Even, 2}},
        {"4800,O,8,1", true, {4800, 8, platform::Parity::Odd, 1}},
        {"19201,N,8,1", false, {}},  // no such speed
        {",N,8,1", false, {}},       // an empty baud list text
        {"abc,N,8,1", false, {}},
        {"9600,X,8,1", false, {}},
        {"9600,N,9,1", false, {}},
        {"9600,N,8,3", false, {}},
        {"9600,N,8", false, {}},
        {"9600,N,8,1,1", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        platform::LineSettings s;
        const platform::Status st = ParseSettings(c.text, s);
        EXPECT_EQ(st.isOk(), c.ok) << "settings \"" << c.text << "\"";
        // Settings are compared only after success, so a failing row does not also report a
        // mismatch.
        if (c.ok && st) {
            EXPECT_EQ(s, c.settings) << "settings \"" << c.text << "\"";
        }
        // Every rejection must carry InvalidArgument, the code ParseSettings uses for all its
        // errors.
        if (!c.ok) {
            EXPECT_EQ(st.code(), platform::ErrorCode::InvalidArgument);
        }
    }
}

namespace {

// The program's port opened on a line whose other end the test drives.
class PortOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The line is created for number 4, the same number the port is then given, before the
        // port opens.
        ASSERT_TRUE(line.create(4));
        ASSERT_TRUE(port.setCommPort(4));
        ASSERT_TRUE(port.setSettings("19200,N,8,1"));
        ASSERT_TRUE(port.setRtsEnable(true));
        ASSERT_TRUE(port.open());
    }

    // Waits until the port holds `count` characters, on the port itself.
    void awaitReceived(std::size_t count)
    {
        std::size_t n = 0;
        const auto end = std::chrono::steady_clock::now() + 2s;
        // Each pass pulls through inBufferCount, and waitForInput sleeps up to 10 ms in between. A
        // failing count or the 2 s deadline ends the loop, and ASSERT_GE then reports any
        // shortfall.
        while (port.inBufferCount(n) && n < count && std::chrono::steady_clock::now() < end)
            port.waitForInput(10ms);
        ASSERT_GE(n, count);
    }

    testkit::ScopedTestHome home;
    platform::VirtualPort line;
    CommPort port;
};

}  // namespace

TEST_F(PortOnLine, SettingsReachTheLineAndCanChangeWhileOpen)
{
    platform::LineSettings s;
    // The settings are read back at the far end of the line, which shows that open applied them.
    // The change to 2400 applies at once because the port is open.
    ASSERT_TRUE(line.peerSettings(s));
    EXPECT_EQ(s.baud, 19200);
    ASSERT_TRUE(port.setSettings("2400,N,8,1"));
    ASSERT_TRUE(line.peerSettings(s));
    EXPECT_EQ(s.baud, 2400);
    // A bad text changes nothing.
    EXPECT_FALSE(port.setSettings("2400;N;8;1"));
    EXPECT_EQ(port.settings(), "2400,N,8,1");
}

TEST_F(PortOnLine, ReadLengthDecidesHowMuchAReadTakes)
{
    std::string got;
    ASSERT_TRUE(port.input(got));
    EXPECT_EQ(got, "");  // nothing arrived: empty, at once

    ASSERT_TRUE(line.write("abc\r\n"));
    awaitReceived(5);
    // Switching to length 1 while five characters are held hands out one and keeps four.
    ASSERT_TRUE(port.setInputLen(1));
    ASSERT_TRUE(port.input(got));
    EXPECT_EQ(got, "a");
    std::size_t count = 0;
    ASSERT_TRUE(port.inBufferCount(count));
    EXPECT_EQ(count, 4u);

    ASSERT_TRUE(port.setInputLen(0));
    ASSERT_TRUE(port.input(got));
    EXPECT_EQ(got, "bc\r\n");
    ASSERT_TRUE(port.inBufferCount(count));
    EXPECT_EQ(count, 0u);
}

TEST_F(PortOnLine, ClearingDropsWhatArrived)
{
    ASSERT_TRUE(line.write("old data\r\n"));
    awaitReceived(10);
    ASSERT_TRUE(port.clearInBuffer());
    // count starts at 1, so the check shows that inBufferCount really wrote 0.
    std::size_t count = 1;
    ASSERT_TRUE(port.inBufferCount(count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(line.write("new\n"));
    awaitReceived(4);
    std::string got;
    ASSERT_TRUE(ReadAll(port, got));
    EXPECT_EQ(got, "new\n");
}

TEST_F(PortOnLine, CommandsGoOutWithCrLf)
{
    ASSERT_TRUE(SendCommand(port, "*h"));
    std::string got;
    char buf[16];
    // Reads the far end up to 100 times, with a 20 ms wait each, until all four bytes have come.
    for (int i = 0; i < 100 && got.size() < 4; ++i) {
        line.wait(20ms);
        std::size_t n = 0;
        ASSERT_TRUE(line.read(buf, sizeof buf, n));
        got.append(buf, n);
    }
    EXPECT_EQ(got, "*h\r\n");
    // The count includes the added CR LF: two command characters plus two.
    EXPECT_EQ(port.bytesWritten(), 4u);
}

TEST_F(PortOnLine, ReadLineStopsAtTheTerminatorOrTheLimit)
{
    ASSERT_TRUE(port.setInputLen(1));
    ASSERT_TRUE(line.write("12.5,1.0,-2.0\r\n7"));
    awaitReceived(16);

    // "12.5,1.0,-2.0\r\n" is 15 characters. At read length 1 each poll takes one, so there are 15
    // polls and none are empty.
    LineRead r = ReadLine(port, LF, 100);
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.line, "12.5,1.0,-2.0\r\n");
    EXPECT_EQ(r.polls, 15);

    // "7" and then nothing: every poll counts, and the line so far is kept.
    r = ReadLine(port, LF, 50, 100us);
    // The "7" takes one poll; the other 49 polls are empty and each waits 100 µs.
    EXPECT_TRUE(r.limitRanOut);
    EXPECT_EQ(r.polls, 50);
    EXPECT_EQ(r.line, "7");

    // CR ends a magnetometer record; SkipLine keeps nothing.
    ASSERT_TRUE(line.write(" 01,000\rnext"));
    awaitReceived(12);
    r = SkipLine(port, CR, 100);
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.line, "");
    // " 01,000" is seven characters and the CR is the eighth, so 8 polls; "next" stays held.
    EXPECT_EQ(r.polls, 8);
}

TEST_F(PortOnLine, ReadLineGivesUpOnSilenceInAFixedTime)
{
    // The full limit with the real poll wait: about five seconds, whatever the machine.
    ASSERT_TRUE(port.setInputLen(1));
    const auto start = std::chrono::steady_clock::now();
    const LineRead r = ReadLine(port, LF);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.limitRanOut);
    EXPECT_TRUE(r.status.isOk());
    EXPECT_EQ(r.polls, kLineLimit);
    // The lower bound holds only if each of the empty polls on the silent line waits its full 250
    // µs. The 60 s bound only catches a hang.
    EXPECT_GE(elapsed, kLineLimit * kPollWait);
    EXPECT_LT(elapsed, 60s);
}

TEST_F(PortOnLine, AVanishedLineIsAnErrorNotATimeOut)
{
    ASSERT_TRUE(port.setInputLen(1));
    // After the far end hangs up, reads fail with Disconnected, so ReadLine stops well before its
    // limit instead of reporting a timeout.
    line.hangUp();
    const LineRead r = ReadLine(port, LF, 1000, 100us);
    EXPECT_FALSE(r.status.isOk());
    EXPECT_EQ(r.status.code(), platform::ErrorCode::Disconnected);
    EXPECT_LT(r.polls, 1000);
}

TEST(CommPort, RefusesWhatCannotWork)
{
    testkit::ScopedTestHome home;
    CommPort port;
    EXPECT_EQ(port.setCommPort(0).code(), platform::ErrorCode::InvalidArgument);
    EXPECT_EQ(port.setInputLen(-1).code(), platform::ErrorCode::InvalidArgument);
    std::string got;
    // On a closed port, input() fails in pull() instead of returning empty.
    EXPECT_EQ(port.input(got).code(), platform::ErrorCode::InvalidArgument);  // closed
    EXPECT_FALSE(port.clearInBuffer());

    // A port number whose device does not exist.
    ::setenv("VANTOR_PORTS", "2=/dev/does-not-exist", 1);
    // setCommPort accepts 2 because it only stores the number. The environment points 2 at a
    // missing device, so open() fails with NoSuchDevice and the port stays closed.
    ASSERT_TRUE(port.setCommPort(2));
    const platform::Status st = port.open();
    ::unsetenv("VANTOR_PORTS");
    EXPECT_EQ(st.code(), platform::ErrorCode::NoSuchDevice);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PortOnLine, PortNumberIsFixedWhileOpen)
{
    // The change is refused while the port is open and 4 stays; after close() the same call
    // succeeds.
    EXPECT_FALSE(port.setCommPort(2));
    EXPECT_EQ(port.commPort(), 4);
    port.close();
    EXPECT_TRUE(port.setCommPort(2));
}
