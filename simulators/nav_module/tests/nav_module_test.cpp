// The module on a manual clock: every request, the streams, the
// compensation routine, the restart and the faults, without any waiting.

#include "nav_sim/nav_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "module_output.h"
#include "platform/clock.h"

using namespace nav_sim;
using namespace simtest;

namespace {

// Turns off the orientation stream, NMEA sentences and heading deviation, so output holds only
// answers unless a test turns something back on.
ModuleConfig quiet()
{
    ModuleConfig c;
    c.defaults.orientIntervalMs = 0;
    c.nmeaIntervalMs = 0;
    c.vehicle.deviationSinDeg = 0;
    c.vehicle.deviationCosDeg = 0;
    return c;
}

// Each test owns a module on a manual clock that moves only when the test advances it, so every
// timing below is exact.
class Module : public ::testing::Test {
protected:
    // Powers the module up and drops its DPOWER.
    void make(const ModuleConfig& config = quiet())
    {
        module = std::make_unique<NavModule>(config, clock);
        auto model = std::make_shared<MagneticModel>();
        std::string error;
        ASSERT_TRUE(model->load(WMM_FILE, error)) << error;
        module->setMagneticModel(model);
        Bytes out;
        // The first advance after power-up yields exactly one frame, ID 68, and consuming it here
        // lets each test start from empty output.
        module->advance(out);
        const Output o = parse(out);
        ASSERT_EQ(o.frames.size(), 1u);
        ASSERT_EQ(o.frames[0].id, 68);
    }

    Output send(const Bytes& bytes)
    {
        Bytes out;
        module->receive(bytes.data(), bytes.size(), out);
        return parse(out);
    }

    // The one answer to a request, which must have the request's ID.
    Frame ask(std::uint8_t id, const Bytes& payload = {})
    {
        // Count, ID and sum are checked with EXPECT, so a bad answer doesn't end the test. With no
        // answer an empty Frame comes back, and its accessors would throw through at().
        const Output o = send(request(id, payload));
        EXPECT_EQ(o.frames.size(), 1u) << "request " << int(id);
        if (o.frames.empty())
            return {};
        EXPECT_EQ(o.frames[0].id, id);
        EXPECT_TRUE(o.frames[0].sumGood);
        return o.frames[0];
    }

    Output after(std::int64_t ms, std::int64_t step = 5)
    {
        Bytes out;
        // Steps the clock 5 ms at a time, advancing the module after each step. Example:
        // after(1000) makes 200 steps.
        for (std::int64_t t = 0; t < ms; t += step) {
            clock.advance(step);
            module->advance(out);
        }
        return parse(out);
    }

    platform::ManualClock clock{100000};
    std::unique_ptr<NavModule> module;
};

}  // namespace

TEST_F(Module, PowerUpSaysItsText)
{
    ModuleConfig c = quiet();
    c.powerText = "HELLO";
    module = std::make_unique<NavModule>(c, clock);
    Bytes out;
    module->advance(out);
    const Output o = parse(out);
    ASSERT_EQ(o.frames.size(), 1u);
    EXPECT_EQ(o.frames[0].payload, (Bytes{'H', 'E', 'L', 'L', 'O', 0}));
    EXPECT_TRUE(o.frames[0].sumGood);
}

TEST_F(Module, EveryRequestIsAnsweredWithItsOwnId)
{
    make();
    // Each row is a valid request and its answer's payload length. The last row is a WMM request:
    // day, month, two-digit year, then latitude, longitude and altitude as floats.
    const struct {
        std::uint8_t id;
        Bytes payload;
        std::size_t answerLength;
    } requests[] = {
        {195, {}, 12},
        {72, {}, 2},
        {80, Bytes(7, 0), 7},
        {84, Bytes(3, 0), 3},
        {127, le16(0xFFFF), 2},
        {102, Bytes(12, 0), 12},
        {114, {2}, 13},
        {103, {}, 18},
        {85, Bytes{1, 1, 25} + f32(43) + f32(93) + f32(65000), 12},
    };
    for (const auto& r : requests)
        EXPECT_EQ(ask(r.id, r.payload).payload.size(), r.answerLength) << int(r.id);
    EXPECT_EQ(module->state().requestsAnswered, std::size(requests));
}

TEST_F(Module, VersionCarriesTheIdentity)
{
    ModuleConfig c = quiet();
    c.identity = {4, 2, 0x8001, -5, -1, 2};
    make(c);
    const Frame v = ask(195);
    EXPECT_EQ(v.i16(0), 4);
    EXPECT_EQ(v.i16(2), 2);
    EXPECT_EQ(v.u16(4), 0x8001);
    EXPECT_EQ(v.i32(6), -5);
    EXPECT_EQ(static_cast<std::int8_t>(v.u8(10)), -1);
    EXPECT_EQ(v.u8(11), 2);
}

TEST_F(Module, MalformedAndUnknownRequestsAreIgnored)
{
    make();
    Bytes badSum = request(195);
    badSum.back() ^= 1;
    // The first eight frame correctly but are wrong for their ID: short payloads, a bad or missing
    // flag, or the unknown ID 99. The reader rejects the last two, the bad sum and the 67-length
    // frame. That gives 8 ignored and 2 rejected.
    const Bytes cases[] = {
        request(80, Bytes(6, 0)), request(84, Bytes(2, 0)), request(127, Bytes(3, 0)), request(102, Bytes(11, 0)),
        request(114, {9}),        request(114, {}),         request(85, Bytes(14, 0)),  request(99),
        badSum,                   Bytes{13, 10, '~', 195, 67} + Bytes(68, 0),
    };
    for (const Bytes& b : cases)
        EXPECT_TRUE(send(b).frames.empty());
    const ModuleState s = module->state();
    EXPECT_EQ(s.requestsIgnored, 8u);
    EXPECT_EQ(s.framesRejected, 2u);
    EXPECT_EQ(s.requestsAnswered, 0u);
    // Still listening.
    EXPECT_EQ(ask(72).payload.size(), 2u);
}

TEST_F(Module, OffsetsAndDeclinationAreWrittenByFlag)
{
    make();
    // Flag bits pick the fields written: 1 azimuth, 2 roll, 4 pitch. Flag 2 writes only roll
    // (-200). Flag 5 then writes azimuth and pitch and leaves roll alone. The answer echoes the
    // flag and the current values.
    Frame f = ask(80, Bytes{2} + le16(100) + le16(-200) + le16(300));
    EXPECT_EQ(f.u8(0), 2);
    EXPECT_EQ(f.i16(1), 0);
    EXPECT_EQ(f.i16(3), -200);
    EXPECT_EQ(f.i16(5), 0);
    f = ask(80, Bytes{5} + le16(100) + le16(0) + le16(300));
    EXPECT_EQ(f.i16(1), 100);
    EXPECT_EQ(f.i16(3), -200);
    EXPECT_EQ(f.i16(5), 300);

    EXPECT_EQ(ask(84, Bytes{0} + le16(999)).i16(1), 0);  // flag 0 reads
    EXPECT_EQ(ask(84, Bytes{1} + le16(-637)).i16(1), -637);
    const ModuleState s = module->state();
    EXPECT_EQ(s.declination, -637);
    EXPECT_EQ(s.azimuthOffset, 100);
    EXPECT_EQ(s.rollOffset, -200);
    EXPECT_EQ(s.pitchOffset, 300);
}

TEST_F(Module, OrientationComesAtItsIntervalWithoutAFloodAfterAPause)
{
    make();
    // A 100 ms interval over 1000 ms gives 10 frames.
    EXPECT_EQ(ask(127, le16(100)).i16(0), 100);
    Output o = after(1000);
    EXPECT_EQ(o.frames.size(), 10u);
    for (const Frame& f : o.frames)
        EXPECT_EQ(f.id, 112);

    clock.advance(10000);  // the thread slept long
    // After a 10 s jump only one frame comes, so the schedule restarts from now rather than
    // catching up.
    o = after(5);
    EXPECT_EQ(o.frames.size(), 1u);

    // An interval of 0 stops the stream.
    EXPECT_EQ(ask(127, le16(0)).i16(0), 0);
    EXPECT_TRUE(after(1000).frames.empty());
    // Faster than the module can go is raised to its fastest.
    EXPECT_EQ(ask(127, le16(1)).i16(0), 10);
}

TEST_F(Module, OrientationIsTheVehiclesAttitudeWithTheSettings)
{
    ModuleConfig c = quiet();
    c.vehicle.headingDeg = 30;
    c.vehicle.pitchDeg = 5;
    c.vehicle.rollDeg = -10;
    make(c);
    ask(84, Bytes{1} + le16(1820));                              // +10 degrees declination
    ask(80, Bytes{7} + le16(364) + le16(182) + le16(-182));  // azimuth +2, roll +1, pitch -1
    Bytes out;
    ASSERT_TRUE(module->emit(112, out));
    const Frame f = parse(out).frames.at(0);
    // Payload order is roll, pitch, heading: roll -10 + 1 = -9, pitch 5 - 1 = 4, heading 30 + 2 +
    // 10 = 42.
    EXPECT_NEAR(f.degrees(0), -9.0, 0.01);
    EXPECT_NEAR(f.degrees(2), 4.0, 0.01);
    EXPECT_NEAR(f.heading(4), 42.0, 0.01);
}

TEST_F(Module, UncompensatedHeadingCarriesTheVehiclesDeviation)
{
    ModuleConfig c = quiet();
    c.vehicle.deviationSinDeg = 3;
    c.vehicle.deviationCosDeg = -2;
    // Sensed heading = heading + 3 sin h - 2 cos h. 0 gives -2, which wraps to 358; 90 gives 93;
    // 180 gives 182; 270 gives 267.
    for (const auto& [heading, sensed] : {std::pair{0.0, 358.0}, {90.0, 93.0}, {180.0, 182.0}, {270.0, 267.0}}) {
        c.vehicle.headingDeg = heading;
        make(c);
        EXPECT_NEAR(module->reportedAttitudeNow().headingDeg, sensed, 1e-9) << heading;
    }
}

TEST_F(Module, NmeaSentencesTakeTurnsAndCheck)
{
    ModuleConfig c = quiet();
    c.nmeaIntervalMs = 200;
    c.vehicle.headingDeg = 123.4;
    make(c);
    ask(84, Bytes{1} + le16(-1092));  // 6 degrees west
    // A 200 ms interval over 800 ms gives four sentences, alternating HDG and HDT.
    const Output o = after(800);
    ASSERT_EQ(o.sentences.size(), 4u);
    for (const std::string& s : o.sentences)
        EXPECT_TRUE(sentenceChecks(s)) << s;
    // HDG gives the magnetic 123.4 with variation 6.0 W. HDT gives the true heading 123.4 - 6 =
    // 117.4.
    EXPECT_EQ(o.sentences[0].substr(0, o.sentences[0].find('*')), "$HCHDG,123.4,,,6.0,W");
    EXPECT_EQ(o.sentences[1].substr(0, o.sentences[1].find('*')), "$HCHDT,117.4,T");
}

TEST_F(Module, ResetIsSilenceThenDpowerWithTheFlashInForce)
{
    ModuleConfig c = quiet();
    c.resetSilenceMs = 300;
    make(c);
    // Declination and interval to flash, and something else in force now.
    EXPECT_EQ(ask(102, le16(0x11) + le16(910) + le16(0) + le16(0) + le16(0) + le16(250)).u8(0), 1);
    ask(84, Bytes{1} + le16(-50));
    ask(114, {1});
    // Request 66 gets no answer; it starts the restart.
    EXPECT_TRUE(send(request(66)).frames.empty());
    EXPECT_TRUE(module->state().restarting);
    // Deaf and mute while it restarts.
    EXPECT_TRUE(send(request(195)).frames.empty());
    // With 300 ms of silence nothing comes by 290 ms, and DPOWER arrives in the next 20.
    EXPECT_TRUE(after(290).frames.empty());
    const Output o = after(20);
    ASSERT_EQ(o.frames.size(), 1u);
    EXPECT_EQ(o.frames[0].id, 68);
    const ModuleState s = module->state();
    EXPECT_FALSE(s.restarting);
    // After the restart the flash values are in force. The declination written by request 84 is
    // gone, and the compensation run is back to state 0.
    EXPECT_EQ(s.declination, 910);
    EXPECT_EQ(s.orientIntervalMs, 250);
    EXPECT_EQ(s.compensationState, 0);
    EXPECT_EQ(s.powerUps, 2);
}

TEST_F(Module, StartupDefaultsAreReadWrittenByFlagAndRefusedByABadFlash)
{
    make();
    Frame f = ask(102, le16(0x0E) + le16(1) + le16(2) + le16(3) + le16(4) + le16(5));
    EXPECT_EQ(f.u8(0), 1);
    EXPECT_EQ(f.i16(2), 0);  // declination not flagged
    EXPECT_EQ(f.i16(4), 2);  // azimuth offset
    EXPECT_EQ(f.i16(6), 3);  // pitch offset
    EXPECT_EQ(f.i16(8), 4);  // roll offset
    EXPECT_EQ(f.i16(10), 0);  // interval not flagged
    EXPECT_EQ(module->state().flash, (StartupDefaults{0, 2, 3, 4, 0}));

    Faults broken;
    broken.flashFailure = true;
    module->setFaults(broken);
    // With flashFailure set, a write of every field answers 0 and the flash keeps its old
    // contents.
    f = ask(102, le16(0x1F) + le16(9) + le16(9) + le16(9) + le16(9) + le16(9));
    EXPECT_EQ(f.u8(0), 0);
    EXPECT_EQ(module->state().flash, (StartupDefaults{0, 2, 3, 4, 0}));
    // Reading still works.
    EXPECT_EQ(ask(102, Bytes(12, 0)).u8(0), 1);
}

TEST_F(Module, SelfTestReportsItsBits)
{
    ModuleConfig c = quiet();
    c.faults.selfTestBits = 0x0104;
    make(c);
    EXPECT_EQ(ask(72).u16(0), 0x0104);
}

// Which bin a heading lands in: bin 0 between N and NW, then counter-clockwise.
TEST_F(Module, CompensationBinsFollowTheHeading)
{
    ModuleConfig c = quiet();
    c.compensation.sampleHz = 100;
    const std::pair<double, int> headings[] = {{350, 0}, {300, 1}, {250, 2}, {200, 3},
                                               {160, 4}, {100, 5}, {60, 6},  {10, 7}};
    for (const auto& [heading, bin] : headings) {
        c.vehicle.headingDeg = heading;
        make(c);
        ask(114, {1});
        // Bin = floor((360 - heading) / 45). Example: 250 gives 110 / 45, bin 2. The vehicle
        // doesn't turn, so every sample lands in that one bin.
        after(100);
        const Frame f = ask(114, {2});
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(f.u8(2 + b) > 0, b == bin) << heading << " bin " << b;
        EXPECT_EQ(f.u8(2 + bin), 11) << heading;  // the sample at start and one every 10 ms
    }
}

TEST_F(Module, CompensationOutcomes)
{
    struct Case {
        const char* name;
        double turnRate;
        int quality, stored;
        bool flashFails;
        int status, shownQuality;
        bool inUse;
    };
    // Status codes in the final report: 1 success, 6 old better, 5 computation failure, 7 flash
    // failure, 4 timeout. shownQuality is what that report carries.
    const Case cases[] = {
        {"success", 360, 88, 0, false, 1, 88, true},
        {"old better", 360, 88, 95, false, 6, 88, true},
        {"computation failure", 360, 0, 0, false, 5, 0, false},
        {"flash failure", 360, 88, 0, true, 7, 88, false},
        {"timeout: the vehicle does not turn", 0, 88, 0, false, 4, 0, false},
    };
    for (const Case& k : cases) {
        ModuleConfig c = quiet();
        c.vehicle.turnRateDegPerS = k.turnRate;
        c.compensation = {100, 100, 400, 3000, k.quality, k.stored};
        c.faults.flashFailure = k.flashFails;
        make(c);
        const Frame start = ask(114, {1});
        EXPECT_EQ(start.u8(0), 1) << k.name;

        const Output o = after(6000);
        ASSERT_FALSE(o.frames.empty()) << k.name;
        int lastProgress = -1;
        bool sawCompute = false;
        // Every report but the last has u8(1) = 0. Compute-phase reports, u8(0) == 2, carry
        // progress in u8(10), which must never drop.
        for (std::size_t i = 0; i + 1 < o.frames.size(); ++i) {
            const Frame& f = o.frames[i];
            EXPECT_EQ(f.id, 114);
            EXPECT_EQ(f.u8(1), 0) << k.name << ": only the last report ends the run";
            if (f.u8(0) == 2) {
                sawCompute = true;
                EXPECT_GE(f.u8(10), lastProgress);
                lastProgress = f.u8(10);
            }
        }
        const Frame& last = o.frames.back();
        EXPECT_EQ(last.u8(0), 0) << k.name;
        EXPECT_EQ(last.u8(1), k.status) << k.name;
        EXPECT_EQ(last.i16(11), k.shownQuality) << k.name;
        EXPECT_EQ(module->state().compensated, k.inUse) << k.name;
        // A run that got to computing has all 8 bins at 16 and progress 100; a timeout is exempt.
        if (k.status != 4) {
            EXPECT_TRUE(sawCompute) << k.name;
            EXPECT_EQ(last.u8(10), 100) << k.name;
            for (int b = 0; b < 8; ++b)
                EXPECT_EQ(last.u8(2 + b), 16) << k.name;
        }
        // Nothing more once it has ended.
        EXPECT_TRUE(after(500).frames.empty()) << k.name;
    }
}

TEST_F(Module, CompensationTakesOutTheDeviation)
{
    ModuleConfig c = quiet();
    c.vehicle.headingDeg = 90;
    c.vehicle.turnRateDegPerS = 360;
    c.vehicle.deviationSinDeg = 4;
    c.compensation = {100, 100, 100, 10000, 100, 0};
    make(c);
    // At heading 90 the deviation is 4 sin 90 = 4 degrees before compensation.
    const double before = module->reportedAttitudeNow().headingDeg - module->attitudeNow().headingDeg;
    EXPECT_NEAR(std::remainder(before, 360.0), 4.0, 1e-6);
    ask(114, {1});
    after(4000);
    ASSERT_TRUE(module->state().compensated);
    const double left = module->reportedAttitudeNow().headingDeg - module->attitudeNow().headingDeg;
    EXPECT_NEAR(std::remainder(left, 360.0), 0.0, 1e-6);

    const Frame p = ask(103);
    EXPECT_EQ(p.i16(0), 128);  // samples
    EXPECT_EQ(p.i16(2), 400);  // the sine term it found, hundredths of a degree
    // Revert brings the deviation back.
    EXPECT_EQ(ask(114, {4}).u8(1), 1);
    EXPECT_FALSE(module->state().compensated);
    EXPECT_EQ(ask(103).i16(2), 0);
}

TEST_F(Module, AbortStopsTheRun)
{
    ModuleConfig c = quiet();
    c.vehicle.turnRateDegPerS = 90;
    make(c);
    ask(114, {1});
    after(500);
    // Flag 3 aborts: the answer shows state 3, no further reports follow, and a later query (flag
    // 2) shows state 0.
    const Frame aborted = ask(114, {3});
    EXPECT_EQ(aborted.u8(0), 3);
    EXPECT_TRUE(after(2000).frames.empty());
    EXPECT_EQ(ask(114, {2}).u8(0), 0);
}

TEST_F(Module, CompensationParametersNeedTheBuildOption)
{
    ModuleConfig c = quiet();
    // Only the identity's options differ from make()'s default, and that alone silences request
    // 103.
    c.identity.options = 0x00FF;
    make(c);
    EXPECT_TRUE(send(request(103)).frames.empty());
}

TEST_F(Module, WmmDeclinationIsComputedAndTakenIntoUse)
{
    make();
    // The answer is status, declination as signed counts, then the model's name with its NUL.
    const Frame f = ask(85, Bytes{2, 7, 25} + f32(38) + f32(-144) + f32(69000));
    EXPECT_EQ(f.u8(0), 1);
    EXPECT_NEAR(f.degrees(1), 12.93, 0.01);
    EXPECT_EQ(std::string(f.payload.begin() + 3, f.payload.end()), std::string("WMM-2025\0", 9));
    // The computed declination is taken into use at once.
    EXPECT_EQ(module->state().declination, f.i16(1));
}

TEST_F(Module, WmmRequestsOutsideTheModelAreRefused)
{
    make();
    ask(84, Bytes{1} + le16(455));
    // Each refused request answers status 0, the unchanged declination 455 and a reason string;
    // end() - 1 drops its NUL.
    const struct {
        Bytes payload;
        const char* reason;
    } cases[] = {
        {Bytes{30, 2, 26} + f32(43) + f32(93) + f32(0), "bad date"},
        {Bytes{1, 13, 26} + f32(43) + f32(93) + f32(0), "bad date"},
        {Bytes{1, 1, 31} + f32(43) + f32(93) + f32(0), "date outside WMM-2025"},
        {Bytes{31, 12, 24} + f32(43) + f32(93) + f32(0), "date outside WMM-2025"},
        {Bytes{1, 1, 26} + f32(91) + f32(93) + f32(0), "bad position"},
        {Bytes{1, 1, 26} + f32(43) + f32(-181) + f32(0), "bad position"},
        {Bytes{1, 1, 26} + f32(NAN) + f32(93) + f32(0), "bad position"},
        {Bytes{1, 1, 26} + f32(43) + f32(93) + f32(-5000), "bad altitude"},
    };
    for (const auto& c : cases) {
        const Frame f = ask(85, c.payload);
        EXPECT_EQ(f.u8(0), 0) << c.reason;
        EXPECT_EQ(f.i16(1), 455) << c.reason;
        EXPECT_EQ(std::string(f.payload.begin() + 3, f.payload.end() - 1), c.reason);
    }
    EXPECT_EQ(module->state().declination, 455);

    // With the model removed, the same request is refused with "no model".
    module->setMagneticModel(nullptr);
    const Frame none = ask(85, Bytes{1, 1, 26} + f32(43) + f32(93) + f32(0));
    EXPECT_EQ(std::string(none.payload.begin() + 3, none.payload.end() - 1), "no model");
}

TEST_F(Module, OnDemandMessagesHaveTheirLayouts)
{
    ModuleConfig c = quiet();
    c.vehicle.speedMps = 2;
    make(c);
    // Each ID maps to its payload length. emit builds any of them on demand, whatever the stream
    // settings.
    const std::pair<std::uint16_t, std::size_t> layouts[] = {
        {95, 21}, {113, 24}, {87, 25}, {73, 6}, {100, 42}, {78, 2},  {126, 18}, {71, 1}, {86, 0},
        {74, 1},  {101, 18}, {89, 15}, {94, 13}, {105, 1}, {82, 9},  {83, 3},   {68, 17}, {112, 6},
    };
    for (const auto& [id, length] : layouts) {
        Bytes out;
        ASSERT_TRUE(module->emit(id, out)) << id;
        const Output o = parse(out);
        ASSERT_EQ(o.frames.size(), 1u) << id;
        EXPECT_EQ(o.frames[0].id, id);
        EXPECT_EQ(o.frames[0].payload.size(), length) << id;
    }
    Bytes out;
    // 99 is unknown and 66 is the restart request, so neither is emitted and out stays empty.
    EXPECT_FALSE(module->emit(99, out));
    EXPECT_FALSE(module->emit(66, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(Module, SensorsSeeGravityAndTheFieldInBodyAxes)
{
    ModuleConfig c = quiet();
    c.vehicle.pitchDeg = 30;
    make(c);
    Bytes out;
    module->emit(100, out);
    Frame f = parse(out).frames.at(0);
    // With 1000 counts per g, pitch 30 maps gravity to forward 1000 sin 30 = 500 and down -1000
    // cos 30 = -866.
    EXPECT_NEAR(f.i16(0), 500, 1);    // nose up: forward axis feels half a g
    EXPECT_NEAR(f.i16(4), -866, 1);

    c.vehicle.pitchDeg = 0;
    c.vehicle.headingDeg = 90;
    make(c);
    out.clear();
    module->emit(100, out);
    f = parse(out).frames.at(0);
    // Heading east: magnetic north lies to port.
    EXPECT_NEAR(f.i16(18), 0, 1);
    EXPECT_LT(f.i16(20), -100);
    EXPECT_GT(f.i16(22), 300);  // and the field dips steeply here
}

TEST_F(Module, SilentModuleNeitherAnswersNorSends)
{
    ModuleConfig c = quiet();
    c.defaults.orientIntervalMs = 50;
    make(c);
    Faults f;
    f.silent = true;
    // A silent module also stops its 50 ms orientation stream.
    module->setFaults(f);
    EXPECT_TRUE(send(request(195)).frames.empty());
    EXPECT_TRUE(after(500).frames.empty());
    // The request that got no answer still counts as ignored.
    EXPECT_EQ(module->state().requestsIgnored, 1u);
    f.silent = false;
    module->setFaults(f);
    EXPECT_EQ(ask(195).payload.size(), 12u);
}

TEST_F(Module, FaultyFramesComeWhereAsked)
{
    make();
    Faults f;
    f.badSumEvery = 3;
    f.oversizeEvery = 4;
    module->setFaults(f);
    Bytes out;
    module->burst(12, out);  // frames 2 to 13 since power-up
    const Output o = parse(out);
    ASSERT_EQ(o.frames.size(), 12u);
    // Frame k since power-up has a bad sum when k % 3 == 0. Example: i = 1 is frame 3.
    for (std::size_t i = 0; i < o.frames.size(); ++i)
        EXPECT_EQ(o.frames[i].sumGood, (i + 2) % 3 != 0) << i;
    EXPECT_EQ(o.oversizeLengths.size(), 3u);  // before frames 4, 8 and 12
    for (int length : o.oversizeLengths)
        EXPECT_GT(length, 80);
    // The bytes left after each skipped oversize header are counted as junk.
    EXPECT_GT(o.junk, 0u);
}

TEST_F(Module, BurstsRepeatAtTheirInterval)
{
    make();
    Faults f;
    f.burstSize = 5;
    f.burstIntervalMs = 200;
    module->setFaults(f);
    const Output o = after(1000);
    // 5 frames every 200 ms for 1000 ms gives 25.
    EXPECT_EQ(o.frames.size(), 25u);
}

TEST_F(Module, PeriodicMessagesComeOnTheirOwn)
{
    ModuleConfig c = quiet();
    // 113 every 250 ms gives 4 in a second; 73 every 500 ms gives 2.
    c.periodic = {{113, 250}, {73, 500}};
    make(c);
    const Output o = after(1000);
    int rmc = 0, stat = 0;
    for (const Frame& f : o.frames) {
        rmc += f.id == 113;
        stat += f.id == 73;
    }
    EXPECT_EQ(rmc, 4);
    EXPECT_EQ(stat, 2);
}
