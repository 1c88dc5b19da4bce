// The link against the module simulator on a virtual port: requests of the
// host, the module's answers, and the decoded lines the window will show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "nav_sim/simulator.h"
#include "orbisk/message_text.h"
#include "orbisk/module_link.h"
#include "test_home.h"

using namespace orbisk;
using namespace linktest;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Virtual port number that each test hands both to sim->start and to link.Open, which returns it
// when the port opens.
constexpr int kPort = 3;

// A quiet module (no streams) with a quick compensation routine.
nav_sim::ModuleConfig quietModule()
{
    // Both streams are off (interval 0), so a test sees only the answers it asks for plus any
    // stream it turns on itself. The identity fields come back in the DVRSN text as Vrsn=3.07,
    // Opts=0x0100, Ser.#=777, Up=-Z and Fwd=Y.
    nav_sim::ModuleConfig c;
    c.identity = {3, 7, 0x0100, 777, -3, 2};
    c.defaults.orientIntervalMs = 0;
    c.nmeaIntervalMs = 0;
    // The reset test expects at least 90 ticks between sending the reset and the power-up message,
    // a margin just under these 100 ms.
    c.resetSilenceMs = 100;
    // start() fails the test if the simulator cannot load this model.
    c.magneticModelFile = WMM_FILE;
    c.vehicle.turnRateDegPerS = 720;
    // With these timings the compensation test sees its collecting, computing and finished reports
    // within its 5 s wait.
    c.compensation.sampleHz = 200;
    c.compensation.reportMs = 100;
    c.compensation.computeMs = 300;
    return c;
}

// Low byte first, taken from the int's low 16 bits. For example, -637 gives 0x83, 0xFD, and 0xFFFF
// gives 0xFF, 0xFF.
Bytes le16(int v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)}; }

// Takes the left side by value, so a chain such as Bytes{4} + le16(1000) + le16(2000) builds one
// payload in order.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Copies the float's four bytes in host order; the WMM request packs latitude, longitude and
// altitude this way.
Bytes f32(float v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// For an ID that decodeMessage does not show, this yields an empty string rather than an empty
// optional, so a comparison fails instead of crashing.
std::string text(const ModuleMessage& m) { return decodeMessage(m).value_or(DisplayLine{}).text; }

// Reads a signed little-endian 16-bit field at byte offset `at`; at + 1 must lie inside the
// payload.
std::int16_t i16At(const ModuleMessage& m, std::size_t at)
{
    return static_cast<std::int16_t>(m.payload[at] | m.payload[at + 1] << 8);
}

class LinkWithModule : public ::testing::Test {
protected:
    // Each test builds a fresh simulator, loads the magnetic model and starts it on kPort. A
    // failed ASSERT here returns from start(), not from the test.
    void start(const nav_sim::ModuleConfig& config = quietModule())
    {
        sim = std::make_unique<nav_sim::Simulator>(config);
        std::string error;
        // error carries the loader's reason into the failure message.
        ASSERT_TRUE(sim->loadMagneticModel(error)) << error;
        ASSERT_TRUE(sim->start(kPort));
        // Its power-up message goes out before the host is there.
        ASSERT_TRUE(testkit::waitUntil([&] { return sim->state().powerUps == 1; }));
    }

    // Sends a request and waits for the answer with the same ID.
    std::optional<ModuleMessage> ask(std::uint8_t id, const Bytes& payload = {})
    {
        // A negative return means the send failed, with the reason in LastError; the wait below
        // still runs and then yields nothing.
        EXPECT_GE(link.Send(id, payload), 0) << link.LastError();
        // Messages with other IDs that are taken while waiting are discarded.
        return awaitId(link, dispatcher, id);
    }

    testkit::ScopedTestHome home;
    std::unique_ptr<nav_sim::Simulator> sim;
    // Declared before link, which is given its address, so it is built first and destroyed after
    // the link.
    RecordingDispatcher dispatcher;
    // The link reports arrivals through dispatcher; no port is open until a test calls Open.
    CModuleLink link{&dispatcher};
};

}  // namespace

TEST_F(LinkWithModule, OpenCloseAndReopenAtAnotherBaudRate)
{
    nav_sim::ModuleConfig c = quietModule();
    // The module runs at 19200 baud, while the host first opens at 9600.
    c.baud = 19200;
    start(c);

    // At the wrong rate the module hears noise and says nothing we understand.
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    ASSERT_GE(link.Send(195, {}), 0);
    // Waits until the simulator counts at least six bytes it could not read at its own rate, then
    // checks that it saw the host at 9600.
    ASSERT_TRUE(testkit::waitUntil([&] { return sim->line().bytesLost >= 6; }));
    EXPECT_EQ(sim->line().hostBaud, 9600);
    // 300 ms with no DVRSN shows that the garbled request got no answer.
    EXPECT_FALSE(awaitId(link, dispatcher, 195, 300ms));

    // Reopened at the module's rate, it answers.
    ASSERT_EQ(link.Open(kPort, 19200), kPort);
    auto version = ask(195);
    ASSERT_TRUE(version);
    EXPECT_EQ(text(*version), "Vrsn=3.07  Opts=0x0100  Ser.#=777  Up=-Z  Fwd=Y");

    // Closed and opened again, still.
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(link.Open(kPort, 19200), kPort);
    // A DTEST result of 0 reads "All passed".
    auto test = ask(72);
    ASSERT_TRUE(test);
    EXPECT_EQ(text(*test), "All passed");
}

TEST_F(LinkWithModule, OffsetsDeclinationAndRateAreReadAndWritten)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);

    // With a zero flag byte and seven bytes in all, the request reads the offsets without changing
    // them.
    auto offsets = ask(80, Bytes(7, 0));
    ASSERT_TRUE(offsets);
    EXPECT_EQ(text(*offsets), "body offset=0.0  roll offset=0.0  pitch offset=0.0");
    // Only the pitch is flagged: the other two stay, though all three are sent.
    offsets = ask(80, Bytes{4} + le16(1000) + le16(2000) + le16(-637));
    ASSERT_TRUE(offsets);
    EXPECT_EQ(text(*offsets), "body offset=0.0  roll offset=0.0  pitch offset=-3.5");

    // Flag 1 writes -637 counts: -637 × 45/8192 = -3.499, shown as -3.5.
    auto declination = ask(84, Bytes{1} + le16(-637));
    ASSERT_TRUE(declination);
    EXPECT_EQ(text(*declination), "magnetic declination=-3.5");
    // A zero flag reads back the value just written.
    declination = ask(84, Bytes(3, 0));
    ASSERT_TRUE(declination);
    EXPECT_EQ(text(*declination), "magnetic declination=-3.5");

    // 0xFFFF reads the interval without setting it; the quiet module starts at 0.
    auto rate = ask(127, le16(0xFFFF));
    ASSERT_TRUE(rate);
    EXPECT_EQ(text(*rate), "DORIENT interval=0 msec");
    rate = ask(127, le16(50));
    ASSERT_TRUE(rate);
    EXPECT_EQ(text(*rate), "DORIENT interval=50 msec");
    // Orientation messages follow at that interval, with the pitch offset in them.
    const auto orient = awaitId(link, dispatcher, 112);
    ASSERT_TRUE(orient);
    // Pitch is the second field, at byte 2. 45/8192 degrees per count turns the -637 offset back
    // into about -3.5.
    EXPECT_NEAR(i16At(*orient, 2) * 45.0 / 8192, -3.5, 0.01);
}

TEST_F(LinkWithModule, StartUpDefaultsTakeEffectAfterAReset)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);

    // Twelve zero bytes only read the stored start-up defaults.
    auto defaults = ask(102, Bytes(12, 0));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(text(*defaults),
              "Result=0x01  MagDecl=0.0  BOffset=0.0  POffset=0.0  ROffset=0.0  DORIENTIntrvl=0");
    // Declination 5 degrees (910 counts) and interval 200 ms go to flash.
    defaults = ask(102, le16(0x11) + le16(910) + le16(0) + le16(0) + le16(0) + le16(200));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(text(*defaults),
              "Result=0x01  MagDecl=5.0  BOffset=0.0  POffset=0.0  ROffset=0.0  DORIENTIntrvl=200");
    // Not in force until the module starts again.
    auto declination = ask(84, Bytes(3, 0));
    ASSERT_TRUE(declination);
    EXPECT_EQ(text(*declination), "magnetic declination=0.0");

    // The value Send returns is kept as the tick at which the request went out, so the silence can
    // be measured against the power-up's tick.
    const std::int64_t sent = link.Send(66, {});
    ASSERT_GE(sent, 0);
    // ID 66 gets no answer with its own ID; the power-up message (68) marks the restart.
    const auto power = awaitId(link, dispatcher, 68);
    ASSERT_TRUE(power);
    EXPECT_EQ(text(*power), "NAV MODULE READY");
    // After a silence: the module sends nothing while it restarts.
    EXPECT_GE(static_cast<std::uint32_t>(power->tick - static_cast<std::uint32_t>(sent)), 90u);
    // After the restart, the flashed declination and interval are in force.
    declination = ask(84, Bytes(3, 0));
    ASSERT_TRUE(declination);
    EXPECT_EQ(text(*declination), "magnetic declination=5.0");
    auto rate = ask(127, le16(0xFFFF));
    ASSERT_TRUE(rate);
    EXPECT_EQ(text(*rate), "DORIENT interval=200 msec");
}

TEST_F(LinkWithModule, FlashFailureIsReportedAndChangesNothing)
{
    nav_sim::ModuleConfig c = quietModule();
    c.faults.flashFailure = true;
    start(c);
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    // Flag word 0x01 with 910 counts asks to write a 5-degree declination to flash.
    const auto defaults = ask(102, le16(0x01) + le16(910) + Bytes(8, 0));
    ASSERT_TRUE(defaults);
    // The result byte comes first in the payload. It is 0 here, and the declination shown stays
    // 0.0.
    EXPECT_EQ(defaults->payload[0], 0);
    EXPECT_EQ(text(*defaults),
              "Result=0x00  MagDecl=0.0  BOffset=0.0  POffset=0.0  ROffset=0.0  DORIENTIntrvl=0");
}

TEST_F(LinkWithModule, CompensationRunFillsTheBinsThenComputes)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    // Command byte 1 starts collecting; the first report shows empty bins.
    auto first = ask(114, {1});
    ASSERT_TRUE(first);
    EXPECT_EQ(text(*first), "State=get data  Status=0  Bins=0,0,0,0,0,0,0,0  Comp=0  Qual=0");

    // Takes reports until a DMCAL carries a nonzero status in byte 1, which is the finished run.
    // The 5 s limit leaves room for both collecting and computing.
    const auto run = takeUntil(
        link, dispatcher, [](const ModuleMessage& m) { return m.id == 114 && m.payload[1] != 0; }, 5s);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(text(run.back()), "State=off  Status=1  Bins=16,16,16,16,16,16,16,16  Comp=100  Qual=88");
    bool sawCollecting = false, sawComputing = false;
    int lastProgress = 0;
    for (const ModuleMessage& m : run) {
        if (m.id != 114)
            continue;
        // Byte 0 is the state (1 is shown as get data, 2 as compute). Byte 10 is the Comp
        // progress, which must never fall while computing.
        sawCollecting |= m.payload[0] == 1;
        if (m.payload[0] == 2) {
            sawComputing = true;
            EXPECT_GE(m.payload[10], lastProgress);
            lastProgress = m.payload[10];
        }
    }
    EXPECT_TRUE(sawCollecting);
    EXPECT_TRUE(sawComputing);

    // The module now reports its parameters (build option bit 8).
    const auto parameters = ask(103);
    ASSERT_TRUE(parameters);
    // rfind with position 0 checks that the text starts with these fields; what follows is not
    // checked.
    EXPECT_EQ(text(*parameters).rfind("N=128  A=300  B=-200  C=0", 0), 0u) << text(*parameters);

    // Revert brings back the factory calibration.
    const auto reverted = ask(114, {4});
    ASSERT_TRUE(reverted);
    EXPECT_EQ(text(*reverted), "State=off  Status=1  Bins=16,16,16,16,16,16,16,16  Comp=100  Qual=0");
    EXPECT_FALSE(sim->state().compensated);
}

TEST_F(LinkWithModule, WorldMagneticModelDeclinationIsComputedAndSet)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    // The date goes as day, month and two-digit year bytes, then latitude, longitude and altitude
    // as floats: 15 payload bytes in all.
    struct Place {
        std::uint8_t day, month, year;
        float lat, lon, altitudeM;
        double declination;
    };
    // The model's published check values; mid-2025 is 2 July.
    const Place places[] = {{1, 1, 25, 89, -121, 28000, -99.77},
                            {1, 1, 25, 43, 93, 65000, 0.50},
                            {2, 7, 25, 38, -144, 69000, 12.93}};
    for (const Place& p : places) {
        const auto answer =
            ask(85, Bytes{p.day, p.month, p.year} + f32(p.lat) + f32(p.lon) + f32(p.altitudeM));
        ASSERT_TRUE(answer);
        // Three fixed bytes plus "WMM-2025" and its terminating NUL (8 + 1).
        ASSERT_EQ(answer->length, 3u + 9u);
        EXPECT_EQ(answer->payload[0], 1);
        // Declination counts sit at bytes 1-2 and must be within 0.01 degree of the check value.
        EXPECT_NEAR(i16At(*answer, 1) * 45.0 / 8192, p.declination, 0.01);
        EXPECT_NE(text(*answer).find("Source=WMM-2025"), std::string::npos) << text(*answer);
        // The module uses it from now on.
        const auto declination = ask(84, Bytes(3, 0));
        ASSERT_TRUE(declination);
        // A plain DIMVAR read returns the same counts, so the computed value was set.
        EXPECT_EQ(i16At(*declination, 1), i16At(*answer, 1));
    }
    // Year 31 lies outside the model's span. Both the state byte 0 and the source text report the
    // refusal.
    const auto refused = ask(85, Bytes{1, 1, 31} + f32(43) + f32(93) + f32(0));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->payload[0], 0);
    EXPECT_NE(text(*refused).find("Source=date outside WMM-2025"), std::string::npos) << text(*refused);
}

TEST_F(LinkWithModule, StreamsOfOrientationAndSentencesAreDecoded)
{
    nav_sim::ModuleConfig c = quietModule();
    // Orientation every 50 ms and sentences every 120 ms. With no turning and no deviation, every
    // report shows an azimuth of 30.0.
    c.defaults.orientIntervalMs = 50;
    c.nmeaIntervalMs = 120;
    c.vehicle.turnRateDegPerS = 0;
    c.vehicle.headingDeg = 30;
    c.vehicle.deviationSinDeg = c.vehicle.deviationCosDeg = 0;
    start(c);
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    int orientations = 0, sentences = 0;
    takeUntil(link, dispatcher, [&](const ModuleMessage& m) {
        if (m.id == 112) {
            ++orientations;
            EXPECT_EQ(text(m), "Roll=0.0  Pitch=0.0  Azimuth=30.0");
        } else if (m.id == msg::NMEA) {
            ++sentences;
            // Either sentence may arrive; each string carries its own checksum after the '*'.
            EXPECT_TRUE(text(m) == "$HCHDG,30.0,,,0.0,E*1A" || text(m) == "$HCHDT,30.0,T*1A") << text(m);
        }
        // Stops after four orientations and two sentences; takeUntil's 3 s default bounds the
        // wait.
        return orientations >= 4 && sentences >= 2;
    });
    EXPECT_GE(orientations, 4);
    EXPECT_GE(sentences, 2);
}

TEST_F(LinkWithModule, BurstOverrunsTheMailbox)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    // Twenty messages arrive while nothing takes them.
    sim->burst(20);
    // Of the twenty, nineteen end up counted as dropped and one waits to be taken.
    ASSERT_TRUE(testkit::waitUntil([&] { return link.DroppedMessages() == 19; }));
    ModuleMessage m;
    ASSERT_TRUE(link.Take(m));
    EXPECT_EQ(m.id, 73);
    // After the kept DSTAT the mailbox reports the overrun and holds nothing more.
    EXPECT_TRUE(link.TakeOverrun());
    EXPECT_FALSE(link.Take(m));
}

TEST_F(LinkWithModule, FramesWithFaultsAreDroppedAndTheRestComeThrough)
{
    start();
    ASSERT_EQ(link.Open(kPort, 9600), kPort);
    nav_sim::Faults f;
    // Every second frame has a bad checksum and every third is oversized, counted from power-up.
    f.badSumEvery = 2;
    f.oversizeEvery = 3;
    sim->setFaults(f);
    // Only the DSTATs count: the power-up message may or may not still
    // reach a port opened just after it went out.
    const auto dstats = [](const std::vector<ModuleMessage>& got) {
        return static_cast<int>(std::count_if(got.begin(), got.end(), [](const ModuleMessage& m) { return m.id == 73; }));
    };
    int taken = 0;
    for (int i = 0; i < 12; ++i) {
        // Each of the twelve DSTATs is followed by a take of up to 100 ms, so the mailbox is
        // emptied before the next one.
        ASSERT_TRUE(sim->emit(73));
        // Take what comes, as the window would, before the next one.
        taken += dstats(takeUntil(link, dispatcher, [](const ModuleMessage&) { return true; }, 100ms));
    }
    // Gives late frames up to 1 s per round, until six have come or a round brings nothing.
    while (taken < 6) {
        const auto late = takeUntil(link, dispatcher, [](const ModuleMessage&) { return true; }, 1s);
        if (late.empty())
            break;
        taken += dstats(late);
    }
    // Frames 2 to 13 since power-up: the six with odd numbers carry good sums.
    EXPECT_EQ(taken + static_cast<int>(link.DroppedMessages()), 6);
    EXPECT_EQ(link.DroppedMessages(), 0u);
}
