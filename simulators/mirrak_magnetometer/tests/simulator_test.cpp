// The magnetometer's records and commands, seen from a serial port.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "mirrak_sim/simulator.h"
#include "platform/serial_port.h"
#include "test_home.h"

using namespace std::chrono_literals;
using namespace mirrak_sim;

// Each case is three fields of nine characters (a sign or space, two digits, a comma, three
// digits, two spaces) and a CR, 28 characters in all; 45000 and -45000 print as 30,000 with their
// signs while 30000 prints unchanged.
TEST(FormatRecord, Table)
{
    const struct {
        long x, y, z;
        const char* record;
    } cases[] = {
        {-12345, 1000, 2, "-12,345  " " 01,000  " " 00,002  " "\r"},
        {0, -1, 999, " 00,000  " "-00,001  " " 00,999  " "\r"},
        {45000, -45000, 30000, " 30,000  " "-30,000  " " 30,000  " "\r"},  // the range saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRecord(c.x, c.y, c.z), c.record);
}

TEST(FieldModel, TheFieldKeepsItsStrengthAsTheSensorTurns)
{
    // Whatever the heading, pitch and roll, turning must only redistribute the field, so its
    // length stays hypot(3000, 6750), about 7387.
    for (const Attitude a : {Attitude{0, 0, 0}, Attitude{77, 20, -10}, Attitude{260, -35, 45}}) {
        const Vec3 b = bodyField(a, 3000, 6750);
        EXPECT_NEAR(std::hypot(b[0], b[1], b[2]), std::hypot(3000.0, 6750.0), 1e-6);
    }
    // Level and facing east: the field comes from the left.
    const Vec3 east = bodyField({90, 0, 0}, 3000, 6750);
    // Level at heading 90, none of the horizontal 3000 falls on the first axis, all of it falls on
    // the second with a negative sign, and the vertical 6750 is untouched.
    EXPECT_NEAR(east[0], 0, 1e-9);
    EXPECT_NEAR(east[1], -3000, 1e-9);
    EXPECT_NEAR(east[2], 6750, 1e-9);
}

namespace {

class MagnetometerOnPort : public ::testing::Test {
protected:
    // The simulator must be started as port 5 before the port can be opened by that number; any
    // failed assertion here ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start(5));
        ASSERT_TRUE(port.openNumber(5));
        ASSERT_TRUE(port.configure({9600, 8, platform::Parity::None, 1}));
    }

    // Waits until the simulator has received every byte sent so far in this test, so checks made
    // right after a send do not race bytes still on the line.
    void send(const std::string& text)
    {
        std::size_t written = 0;
        ASSERT_TRUE(port.write(text.data(), text.size(), written));
        sent += written;
        ASSERT_TRUE(testkit::waitUntil([&] { return sim.bytesReceived() >= sent; }));
    }

    // Reads until `want` appears, two seconds pass, or a read fails, and returns everything
    // gathered; bytes after `want` are kept, so exact comparisons also catch unexpected extra
    // output.
    std::string receiveUntil(const std::string& want)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
            port.wait(50ms);
            char buf[256];
            std::size_t n = 0;
            if (!port.read(buf, sizeof buf, n))
                break;
            got.append(buf, n);
        }
        return got;
    }

    testkit::ScopedTestHome home;
    Simulator sim;
    platform::SerialPort port;
    // Running total over all sends, compared with the simulator's received count.
    std::uint64_t sent = 0;
};

}  // namespace

TEST_F(MagnetometerOnPort, SettingsNeedWriteEnable)
{
    // Without a write enable, a settings command is answered with ERR.
    send("*99d\r\n");
    EXPECT_EQ(receiveUntil("\r"), "ERR\r");
    send("*99we\r\n*99d\r\n");
    EXPECT_EQ(receiveUntil("OK\rOK\r"), "OK\rOK\r");
    // zn is refused as well, so zero stays off.
    send("*99zn\r\n");  // the enable was used up
    EXPECT_EQ(receiveUntil("\r"), "ERR\r");
    EXPECT_FALSE(sim.zeroOn());
}

TEST_F(MagnetometerOnPort, WhileStreamingOnlyEscapeIsHeard)
{
    // Once streaming has started, f is neither recorded nor answered and ESC stops the stream; the
    // reply therefore holds no firmware text and only complete 28-character records.
    send("*99c\r\n");
    EXPECT_TRUE(sim.streaming());
    send("*99f\r\n");
    send("\x1b");
    EXPECT_FALSE(sim.streaming());
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"*99c", "<ESC>"}));
    const std::string text = receiveUntil("\r");
    EXPECT_EQ(text.find("F/W"), std::string::npos);
    EXPECT_EQ(text.size() % 28, 0u) << "whole records only";
}
