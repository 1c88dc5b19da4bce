// The compass's protocol, seen from a serial port like the demo's.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/serial_port.h"
#include "test_home.h"
#include "wendry_sim/simulator.h"

using namespace std::chrono_literals;
using namespace wendry_sim;

namespace {

// Each test runs a simulator on port number 5 and talks to it through a SerialPort at 19200 8N1; a
// test may stop it and call start() again.
class CompassOnPort : public ::testing::Test {
protected:
    void start(Config config)
    {
        // A short boot keeps every restart, and so every wait on one, brief.
        config.bootMs = 20;
        sim = std::make_unique<Simulator>(config);
        ASSERT_TRUE(sim->start(5));
        ASSERT_TRUE(port.openNumber(5));
        ASSERT_TRUE(port.configure({19200, 8, platform::Parity::None, 1}));
    }

    // Sends commands and waits until the compass has acted on all of them.
    void send(const std::string& text)
    {
        std::size_t written = 0;
        ASSERT_TRUE(port.write(text.data(), text.size(), written));
        // `sent` totals across calls because bytesReceived() counts every byte this simulator has
        // received.
        sent += written;
        // The wait also covers any boot a command began, so a check after "*r" sees the restored
        // format and the new restart count.
        ASSERT_TRUE(testkit::waitUntil([&] { return sim->bytesReceived() >= sent && !sim->booting(); }));
    }

    // Everything received until `want` has arrived or two seconds pass.
    std::string receiveUntil(const std::string& want)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + 2s;
        // Stops when `want` appears, after two seconds, or on a read failure; the result may run
        // past `want` or lack it entirely.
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
    std::unique_ptr<Simulator> sim;
    platform::SerialPort port;
    std::uint64_t sent = 0;
};

}  // namespace

TEST_F(CompassOnPort, ARestartIdentifiesAndStartsSendingInTheKeptFormat)
{
    start({});
    send("*m\r\n*r\r\n");  // not kept: the restart brings back heading output
    std::string text = receiveUntil("\r\n1");
    // rfind at position 0 checks that the received text begins with the identification.
    EXPECT_EQ(text.rfind("Kessom Wendry Electronic Compass (2.13)\r\n", 0), 0u) << text;
    EXPECT_EQ(sim->format(), OutputFormat::Heading);
    EXPECT_TRUE(sim->outputOn());

    // "*s" stops output first; "*w" keeps magnetometer format, so the restart restores it and
    // turns output back on.
    send("*s\r\n*m\r\n*w\r\n*r\r\n");
    EXPECT_EQ(sim->format(), OutputFormat::Magnetometer);
    EXPECT_EQ(sim->restarts(), 2);
    send("*s\r\n");
    EXPECT_FALSE(sim->outputOn());
}

TEST_F(CompassOnPort, LinesHaveTheModelsFieldsAndEndWithCrLf)
{
    const struct {
        Model model;
        const char* format;
        int commas;
    } cases[] = {
        {Model::Wendry, "*h", 2}, {Model::Wendry, "*m", 2}, {Model::Wendry, "*t", 2},
        {Model::Corvane, "*h", 0}, {Model::Corvane, "*m", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(modelName(c.model)) + " " + c.format);
        Config config;
        config.model = c.model;
        // A new simulator counts its bytes from zero.
        sent = 0;
        start(config);
        send(std::string(c.format) + "\r\n*s\r\n");
        std::string text = receiveUntil("\r\n");
        // The first ending may close a partial or identification line, so the line checked is the
        // one after it.
        text += receiveUntil("\r\n");  // a whole line after the first ending
        const auto first = text.find("\r\n");
        const auto second = text.find("\r\n", first + 2);
        ASSERT_NE(second, std::string::npos) << text;
        const std::string line = text.substr(first + 2, second - first - 2);
        // Wendry lines carry three fields (two commas); Corvane heading lines carry one field and
        // Corvane magnetometer lines two.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), c.commas) << line;
        // Only digits, signs, points and commas may appear, so noise or a '?' fails the check.
        EXPECT_EQ(line.find_first_not_of("0123456789.,-"), std::string::npos) << line;
        // The port is closed and the simulator stopped before the next case reuses port 5.
        port.close();
        sim->stop();
    }
}

TEST_F(CompassOnPort, EachModelIgnoresTheOthersCommands)
{
    start({});
    // The default model is a Wendry, which ignores the mounting commands: there is no restart and
    // the setting stays Level.
    send("*l\r\n*u\r\n");
    EXPECT_EQ(sim->restarts(), 0);
    EXPECT_EQ(sim->orientationSetting(), Mounting::Level);
    port.close();
    sim->stop();

    Config corvane;
    corvane.model = Model::Corvane;
    sent = 0;
    start(corvane);
    send("*t\r\n*p\r\n*o\r\n");
    EXPECT_EQ(sim->format(), OutputFormat::Heading);
    EXPECT_EQ(sim->pitchZero(), 0.0);
    send("*u\r\n");
    // "*u" changes the setting and restarts a Corvane.
    EXPECT_EQ(sim->orientationSetting(), Mounting::Upright);
    EXPECT_EQ(sim->restarts(), 1);
}

TEST_F(CompassOnPort, AtTheWrongSpeedNothingIsUnderstood)
{
    start({});
    // The simulator still expects the configured speed. Bytes received at 9600 are counted, so
    // send() returns, but the commands never reach handle() and are never logged.
    ASSERT_TRUE(port.configure({9600, 8, platform::Parity::None, 1}));
    send("*r\r\n");
    EXPECT_EQ(sim->restarts(), 0);
    EXPECT_TRUE(sim->commands().empty());
}
