// The magnetometer demo's sequences against the Mirrak simulator.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "link_test_support.h"
#include "mirrak/mirrak_link.h"
#include "mirrak/records.h"
#include "mirrak_sim/simulator.h"
#include "test_home.h"

using namespace demo_link;
using demo_link::fakes::CatchUpWaiter;
using demo_link::fakes::RecordingUi;
using mirrak::MirrakLink;

namespace {

constexpr int kPort = 2;

// A test may restart the simulator on the same port several times, while the port, waiter and link
// last for the whole test.
class MirrakLinkTest : public ::testing::Test {
protected:
    void startMagnetometer(mirrak_sim::Config config = {})
    {
        sim = std::make_unique<mirrak_sim::Simulator>(config);
        // Bytes already written through the reused port before this simulator existed; settled()
        // leaves them out.
        writtenBefore = port.bytesWritten();
        ASSERT_TRUE(sim->start(kPort));
    }

    bool connect(std::string baud = "9600")
    {
        const bool ok = link.connect({std::to_string(kPort), baud}, startup);
        awaitSettled();
        return ok;
    }

    bool settled() const { return sim->bytesReceived() >= port.bytesWritten() - writtenBefore; }
    void awaitSettled() { ASSERT_TRUE(testkit::waitUntil([this] { return settled(); })); }

    testkit::ScopedTestHome home;
    std::unique_ptr<mirrak_sim::Simulator> sim;
    CommPort port;
    std::size_t writtenBefore = 0;
    RecordingUi startup, view;
    // The waiter holds startup by reference, and that reference stays valid when a case assigns a
    // fresh RecordingUi to startup.
    CatchUpWaiter waiter{startup, [this] { return settled(); }};
    // Declared after port and waiter because the link is built from them.
    MirrakLink link{port, waiter};
};

// A field with no iron around it, for checks against the true heading.
mirrak_sim::Config cleanStill(double heading)
{
    mirrak_sim::Config config;
    config.motion.startHeading = heading;
    // No motion and no iron, so the records show the heading the simulator starts at. The noise is
    // left at its default, hence the one-degree tolerance in the heading test.
    config.motion.turnRate = config.motion.pitchAmplitude = config.motion.rollAmplitude = 0;
    config.field.hardIron = {0, 0, 0};
    config.field.softIron = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return config;
}

}  // namespace

TEST_F(MirrakLinkTest, StartsUpWhenTheMagnetometerSaysOk)
{
    startMagnetometer();
    ASSERT_TRUE(connect());
    EXPECT_EQ(sim->commands(), (std::vector<std::string>{"*99we", "*99d"}));
    EXPECT_EQ(waiter.waits, (std::vector<int>{50, 50}));
    EXPECT_TRUE(startup.messages.empty());
    EXPECT_EQ(port.inputLen(), 1);
    EXPECT_EQ(port.settings(), "9600,N,8,1");
    std::size_t pending = 1;
    ASSERT_TRUE(port.inBufferCount(pending));
    EXPECT_EQ(pending, 0u);  // the "OK"s are gone
}

TEST_F(MirrakLinkTest, StartUpFailuresEndTheProgram)
{
    const struct {
        const char* name;
        mirrak_sim::Fault fault;
        std::string baud;
    } cases[] = {
        {"silent", mirrak_sim::Fault::Silent, "9600"},
        {"garbage", mirrak_sim::Fault::Garbage, "9600"},
        {"wrong speed", mirrak_sim::Fault::None, "19200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mirrak_sim::Config config;
        config.fault = c.fault;
        startMagnetometer(config);
        // Cleared for each case, so each case must produce exactly one message and one end.
        startup = RecordingUi();
        EXPECT_FALSE(connect(c.baud));
        ASSERT_EQ(startup.messages.size(), 1u);
        EXPECT_EQ(startup.messages[0], mirrak::MirrakNotRespondingMessage());
        EXPECT_EQ(startup.messages[0].text, "Mirrak is not Responding!  Check Hardware and Communication Settings");
        EXPECT_EQ(startup.ended, 1);
        // Closed together with the simulator so that the next case connects afresh.
        port.close();
        sim->stop();
    }
}

TEST_F(MirrakLinkTest, RecordsParseAndGiveTheTrueHeading)
{
    // Level, no iron: the demo's heading formula must agree with the world.
    for (double truth : {10.0, 80.0, 135.0, 200.0, 290.0, 350.0}) {
        SCOPED_TRACE(truth);
        startMagnetometer(cleanStill(truth));
        ASSERT_TRUE(connect());
        ASSERT_TRUE(link.startOutput(view));
        // The first record after output starts is skipped, not checked.
        ASSERT_TRUE(link.skipRecord(ReadPlace::GaugeFirstSkip, view));
        for (int i = 0; i < 3; ++i) {
            const auto record = link.readRecord(ReadPlace::GaugeData, view);
            ASSERT_TRUE(record.has_value());
            // 27 characters followed by the CR.
            EXPECT_EQ(record->size(), 28u);
            EXPECT_EQ(record->back(), '\r');
            const auto counts = mirrak::ParseRecord(*record);
            ASSERT_TRUE(counts.has_value()) << *record;
            const int heading = mirrak::HeadingFromXY(counts->x, counts->y);
            // std::remainder wraps the difference into −180 to 180, so a heading of 360 against a
            // truth of 0 counts as 0.
            EXPECT_LE(std::abs(std::remainder(heading - truth, 360.0)), 1.0) << *record;
            // 6750 counts is 0.45 G, the simulator's default vertical field.
            EXPECT_NEAR(counts->z, 6750, 10);
        }
        ASSERT_TRUE(link.stopOutput(view));
        awaitSettled();
        EXPECT_FALSE(sim->streaming());
        port.close();
        sim->stop();
    }
}

TEST_F(MirrakLinkTest, ZeroTogglesTheOffsetOfThePresentField)
{
    startMagnetometer(cleanStill(45));
    ASSERT_TRUE(connect());
    waiter.waits.clear();
    ASSERT_TRUE(link.zero(view));
    // As in the program test, zero sends "*99we" and then "*99zn", and the waiter records two
    // waits of 50 for the pair.
    EXPECT_EQ(waiter.waits, (std::vector<int>{50, 50}));
    awaitSettled();
    EXPECT_TRUE(sim->zeroOn());
    EXPECT_EQ(sim->commands().back(), "*99zn");

    ASSERT_TRUE(link.startOutput(view));
    ASSERT_TRUE(link.skipRecord(ReadPlace::GaugeFirstSkip, view));
    const auto record = link.readRecord(ReadPlace::GaugeData, view);
    ASSERT_TRUE(record.has_value());
    const auto counts = mirrak::ParseRecord(*record);
    ASSERT_TRUE(counts.has_value());
    // With the offset on, the still field reads within 30 counts of zero, summed over all three
    // axes.
    EXPECT_LE(std::abs(counts->x) + std::abs(counts->y) + std::abs(counts->z), 30) << *record;
    ASSERT_TRUE(link.stopOutput(view));

    ASSERT_TRUE(link.zero(view));  // the same pair again switches it off
    awaitSettled();
    EXPECT_FALSE(sim->zeroOn());
}

TEST_F(MirrakLinkTest, TheAboutBoxReadsTheVersionEvenWhileRecordsStream)
{
    startMagnetometer();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(link.startOutput(view));
    // Reading the version also ends the stream, as the checks after it show.
    EXPECT_EQ(link.readFirmwareVersion(view), "1.14");
    awaitSettled();
    EXPECT_FALSE(sim->streaming());
    EXPECT_EQ(port.inputLen(), 1);
    port.close();
    sim->stop();

    mirrak_sim::Config config;
    config.fault = mirrak_sim::Fault::NoColon;
    startMagnetometer(config);
    ASSERT_TRUE(connect());
    // Without a colon the whole reply comes back, without its line ending.
    EXPECT_EQ(link.readFirmwareVersion(view), "Mirrak MR3 S/N 0412 F/W 1.14");
}

TEST_F(MirrakLinkTest, AQuietMagnetometerEndsTheTextViewWithItsMessage)
{
    mirrak_sim::Config config;
    config.stallAfter = 2;
    config.rateHz = 50;
    startMagnetometer(config);
    ASSERT_TRUE(connect());
    link.setPollWait(std::chrono::microseconds(1));
    ASSERT_TRUE(link.startOutput(view));
    int records = 0;
    while (link.readRecord(ReadPlace::TextData, view))
        ++records;
    // The simulator stalls after two records, so the loop ends at the first read that gets
    // nothing.
    EXPECT_LE(records, 2);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, "Warning... no compass readings.");
    EXPECT_EQ(view.ended, 1);
}
