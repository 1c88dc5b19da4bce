// The device model on a manual clock: rates, SAMPLE mode, restarts, modes,
// filters and the status byte, without waiting for real time.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "line_helpers.h"
#include "platform/clock.h"
#include "rates.h"
#include "tarsel_sim/device.h"

using namespace tarsel_sim;
using tarsel_test::bodyOf;
using tarsel_test::decodeSentence;
using tarsel_test::withChecksum;

namespace {

// Runs one CompassDevice on a manual clock that starts at 100000 ms. Everything the device sends
// is appended to out, and complete lines are taken from out as the tests ask for them.
class Harness {
public:
    explicit Harness(DeviceConfig config = {}) : device(clock, config)
    {
        // A quiet, noiseless compass unless a test says otherwise.
        for (int i = 0; i < kSentenceTypeCount; ++i)
            device.setParameter(rateParameter(static_cast<SentenceType>(i)), 0);
        // powerOn comes last, so the device starts up with every rate at 0 and no noise.
        device.setNoise({0, 0});
        device.powerOn();
    }

    // Moves the clock to `t`, stopping at every event on the way.
    void runUntil(std::int64_t t)
    {
        // Each event at or before t is polled at its own time, so periodic output is produced one
        // period at a time rather than lumped at t.
        for (;;) {
            const std::int64_t next = device.nextEventMs();
            if (next > t)
                break;
            // max keeps the clock from moving backwards when the next event is already due.
            clock.set(std::max(next, clock.nowMs()));
            out += device.poll();
        }
        // The final poll delivers anything due exactly at t.
        clock.set(t);
        out += device.poll();
    }
    void runFor(std::int64_t ms) { runUntil(clock.nowMs() + ms); }

    // Sends a line with its checksum and returns the '#' reply.
    std::string command(const std::string& body)
    {
        // Receives and polls without moving the clock. Every other complete line in out is
        // consumed and dropped.
        device.receive(withChecksum(body));
        out += device.poll();
        return takeLineStartingWith("#");
    }

    // A line ends at '\n' or at a '\r' not followed by '\n'. The heading-only ASCII output ends in
    // a lone '\r', while "\r\n" stays one line. An unfinished tail stays in out for the next call.
    std::vector<std::string> takeLines()
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] == '\n' || (out[i] == '\r' && (i + 1 >= out.size() || out[i + 1] != '\n'))) {
                lines.push_back(out.substr(start, i + 1 - start));
                start = i + 1;
            }
        out.erase(0, start);
        return lines;
    }

    // Returns the body of the first matching line; all the other lines taken are lost.
    std::string takeLineStartingWith(const std::string& prefix)
    {
        for (const std::string& l : takeLines())
            if (l.rfind(prefix, 0) == 0)
                return bodyOf(l);
        return {};
    }

    // Consumes every complete line, not only the ones it counts.
    int count(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& l : takeLines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

    // Declared before device because members are built in declaration order and device's
    // constructor takes the clock.
    platform::ManualClock clock {100000};
    CompassDevice device;
    std::string out;
};

int statusOf(const std::string& writeReply)
{
    // Starts at -1, a value none of the expected statuses use.
    int status = -1;
    tarsel_test::decodeWriteReply(writeReply, status);
    return status;
}

TEST(DeviceRates, EveryIndexOfTheTable)
{
    // Sentences per minute for each rate index 0 to 24. Over 120 s twice this many are expected,
    // with one either way for where the run starts.
    const int perMinute[kRateIndexCount] = {0,   1,   2,    3,   6,   12, 20, 30, 60, 120, 180, 300, 413,
                                            600, 825, 1200, 206, 118, 59, 31, 15, 8,  4,   2,   1};
    for (int index = 0; index < kRateIndexCount; ++index) {
        Harness h;
        h.device.setParameter(ID_cHDGrateIndex, index);
        h.runFor(120000);
        EXPECT_NEAR(h.count("$HCHDG"), 2 * perMinute[index], 1) << "rate index " << index;
    }
}

TEST(DeviceRates, EachTypeOnItsOwnTimerAndLatePollsLoseNothing)
{
    Harness punctual, late;
    for (Harness* h : {&punctual, &late}) {
        h->device.setParameter(ID_cHPRrateIndex, 15);    // 1200
        h->device.setParameter(ID_cCCDrateIndex, 14);    // 825
        h->device.setParameter(ID_cASCIIrateIndex, 12);  // 413
        h->device.setParameter(ID_cRCDrateIndex, 16);    // 206
    }
    // punctual polls at every event, while late polls blindly every 300 ms, 200 × 300 = 60000 ms
    // in all. The same counts from both show that a late poll catches up on missed periods.
    punctual.runFor(60000);
    for (int i = 0; i < 200; ++i) {
        late.clock.advance(300);
        late.out += late.device.poll();
    }
    for (Harness* h : {&punctual, &late}) {
        int hpr = 0, ccd = 0, ascii = 0, rcd = 0;
        for (const std::string& l : h->takeLines()) {
            hpr += l.rfind("$PKVXHPR", 0) == 0;
            ccd += l.rfind("$PKVXCCD", 0) == 0;
            rcd += l.rfind("$PKVXRCD", 0) == 0;
            // The heading-only ASCII lines are the ones that end in '\r' and hold no '$'.
            ascii += l.back() == '\r' && l.find('$') == std::string::npos;
        }
        EXPECT_NEAR(hpr, 1200, 1);
        EXPECT_NEAR(ccd, 825, 1);
        EXPECT_NEAR(ascii, 413, 1);
        EXPECT_NEAR(rcd, 206, 1);
    }
}

TEST(DeviceRates, ARateWrittenOnTheLineStartsAtOnce)
{
    Harness h;
    // Row 0xAD holds the HPR rate. Index 13 is 600 a minute, so about 100 sentences arrive in 10
    // s. The first write reply carries the power-on status 0x40.
    EXPECT_EQ(h.command("#BAD=13"), "#!0040");
    h.runFor(10000);
    EXPECT_NEAR(h.count("$PKVXHPR"), 100, 1);
    EXPECT_EQ(h.command("#BAD=0"), "#!0000");
    h.runFor(10000);
    EXPECT_EQ(h.count("$PKVXHPR"), 0);
    EXPECT_EQ(h.command("#BAD=25"), "#!1700") << "index 25 is no rate";
}

TEST(DeviceSampleMode, AnswersAfterTheSamplingTime)
{
    Harness h;
    h.device.setParameter(ID_cHDGrateIndex, 11);
    // Clearing the run bit enters SAMPLE mode.
    ASSERT_EQ(h.command("#FA0.3=0"), "#!0040");
    h.runFor(5000);
    EXPECT_EQ(h.count("$"), 0) << "SAMPLE mode sends nothing by itself";

    for (int count : {10, 1, 40}) {
        ASSERT_EQ(h.command("#BA7=" + std::to_string(count)), "#!0000");
        const int ignore = h.device.parameter(ID_cSampleIgnoreCount);
        // A query is answered after the ignored samples plus the counted ones, each one
        // measurement period, plus 20 ms. The check brackets that moment between floor - 1 and
        // ceil.
        const double delay = (ignore + count) * kMeasurementPeriodMs + 20;
        const std::int64_t start = h.clock.nowMs();
        h.device.receive(withChecksum("$ZIZU,HPR"));
        h.runUntil(start + static_cast<std::int64_t>(std::floor(delay)) - 1);
        EXPECT_EQ(h.count("$PKVXHPR"), 0) << count << " samples";
        h.runUntil(start + static_cast<std::int64_t>(std::ceil(delay)));
        EXPECT_EQ(h.count("$PKVXHPR"), 1) << count << " samples";
        EXPECT_LT(delay, 73 * count + 700) << "within the host's wait";
    }

    // Two queries: the second is sampled after the first.
    const std::int64_t start = h.clock.nowMs();
    // The 2 here is the ignore count read in the loop above. The second query is sampled only
    // after the first has been answered, so it is answered at twice the delay.
    const double delay = (2 + 40) * kMeasurementPeriodMs + 20;
    h.device.receive(withChecksum("$ZIZU,CCD") + withChecksum("$KVXCQ,HDT"));
    h.runUntil(start + static_cast<std::int64_t>(std::ceil(delay)));
    EXPECT_EQ(h.count("$"), 1);
    h.runUntil(start + static_cast<std::int64_t>(std::ceil(2 * delay)) - 2);
    EXPECT_EQ(h.count("$"), 0);
    h.runUntil(start + static_cast<std::int64_t>(std::ceil(2 * delay)));
    EXPECT_EQ(h.count("$HCHDT"), 1);
    // '#' commands do not wait for sampling.
    EXPECT_EQ(h.command("#BAA?"), "#BAA,11");
}

TEST(DeviceSampleMode, TheAnswerIsTheMeanOfTheSamples)
{
    Harness h;
    h.device.setParameter(ID_fRunStop, 0);
    h.device.setNoise({30, 0.5});
    h.device.setMotion(MotionScript::still({45, 0, 0}));
    h.device.setParameter(ID_cSampleModeCount, 100);
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(10000);
    const auto v = decodeSentence(h.takeLineStartingWith("$PKVXHPR"));
    ASSERT_TRUE(v.ok);
    // 30 counts of noise on 5000 counts of horizontal field, averaged over 100.
    EXPECT_NEAR(v.heading, 450, 3);
}

TEST(DeviceRestart, ForceResetIsSilentThenReportsATimerReset)
{
    DeviceConfig config;
    config.restartSilenceMs = 400;
    Harness h(config);
    h.device.setParameter(ID_cHDGrateIndex, 13);
    ASSERT_EQ(h.command("#BAA?"), "#BAA,13");
    // Row 0xA4 holds the baud index; 3 takes effect only at restart, moving the line from 19200 to
    // 9600.
    ASSERT_EQ(h.command("#BA4=3"), "#!0040");
    EXPECT_EQ(h.device.lineBaud(), 19200) << "a new baud rate waits for the restart";
    ASSERT_EQ(h.command("#F33.4=1"), "#!0000");  // calibration mode: not stored

    EXPECT_EQ(h.command("#F33.6=1"), "#!0000") << "the write is acknowledged first";
    EXPECT_TRUE(h.device.restarting());
    h.runFor(100);
    EXPECT_EQ(h.command("#BAA?"), "") << "a restarting compass hears nothing";
    // 100 + 250 = 350 ms, still inside the 400 ms silence; the next 100 ms ends it.
    h.runFor(250);
    EXPECT_EQ(h.count("$"), 0) << "and says nothing";
    h.runFor(100);
    EXPECT_FALSE(h.device.restarting());
    EXPECT_EQ(h.device.lineBaud(), 9600);
    EXPECT_EQ(h.command("#F33.6?"), "#0") << "the reset bit clears itself";
    EXPECT_EQ(h.command("#F33.4?"), "#0") << "calibration mode does not survive a restart";
    EXPECT_EQ(h.command("#BAA?"), "#BAA,13") << "stored settings survive";
    // The first status after the restart carries 0x80 once.
    EXPECT_EQ(h.command("#BAB=0"), "#!0080");
    EXPECT_EQ(h.command("#BAB=0"), "#!0000");
    h.runFor(1000);
    // Index 13 is 600 a minute, so about 10 in one second.
    EXPECT_NEAR(h.count("$HCHDG"), 10, 1);
}

TEST(DeviceRestart, RomDefaultsAndAnUnreadableStore)
{
    Harness h;
    // Setting bit 1 of 0xA0 makes a Timer restart load ROM defaults, yet the stored copy still
    // holds 11.
    ASSERT_EQ(h.command("#BAA=11"), "#!0040");
    ASSERT_EQ(h.command("#FA0.1=1"), "#!0000");
    h.device.restart(ResetCause::Timer);
    h.runFor(1000);
    EXPECT_EQ(h.command("#BAA?"), "#BAA,8") << "ROM default";
    EXPECT_EQ(h.command("#FA0.1?"), "#1") << "the choice itself stays";
    EXPECT_EQ(h.device.storedMemory().rawValue(ID_cHDGrateIndex), 11);

    ASSERT_EQ(h.command("#FA0.1=0"), "#!0080");
    Faults f;
    f.eepromReadError = true;
    h.device.setFaults(f);
    h.device.restart(ResetCause::PowerOn);
    h.runFor(1000);
    EXPECT_EQ(h.command("#BAA?"), "#BAA,8");
    // 0x60 combines 0x20 for the unreadable store with 0x40 for the power-on.
    EXPECT_EQ(h.command("#BAB=0"), "#!0060") << "EEPROM error and power-on reset";
    h.device.setFaults({});
    h.device.restart(ResetCause::PowerOn);
    h.runFor(1000);
    EXPECT_EQ(h.command("#BAA?"), "#BAA,11") << "the store was only unreadable";
}

TEST(DeviceModes, CalibrationModeSendsOnlyCcdAtFullRate)
{
    Harness h;
    h.device.setParameter(ID_cHDGrateIndex, 13);
    h.device.setParameter(ID_fRunStop, 0);
    ASSERT_EQ(h.command("#F33.4=1"), "#!0040");
    h.runFor(8000);
    const auto lines = h.takeLines();
    int ccd = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("$PKVXCCD", 0), 0u) << l;
        ccd += l.rfind("$PKVXCCD", 0) == 0;
    }
    // 110 CCD sentences in 8000 ms is one for each measurement period of about 73 ms.
    EXPECT_NEAR(ccd, 110, 1);
    ASSERT_EQ(h.command("#F33.4=0"), "#!0000");
    h.runFor(2000);
    EXPECT_EQ(h.count("$"), 0) << "back in SAMPLE mode";
}

TEST(DeviceModes, HeadingOnlyOutput)
{
    Harness h;
    h.device.setMotion(MotionScript::still({123.44, 0, 0}));
    h.device.setParameter(ID_cASCIIrateIndex, 11);
    h.runFor(250);
    auto lines = h.takeLines();
    ASSERT_FALSE(lines.empty());
    // 123.44 is sent with one decimal. At 60° pitch the same heading is replaced by dashes.
    EXPECT_EQ(lines.back(), "123.4\r");
    h.device.setMotion(MotionScript::still({123.44, 60, 0}));
    h.runFor(250);
    lines = h.takeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "---.-\r");
}

TEST(DeviceModes, UnitsAndRadixChangeWhatIsSent)
{
    Harness h;
    h.device.setMotion(MotionScript::still({90, -2.5, 0}));
    h.runFor(200);
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(10);
    EXPECT_EQ(h.takeLineStartingWith("$PKVXHPR"), "$PKVXHPR,90.0,N,-2.5,N,0.0,N");
    ASSERT_EQ(h.command("#FA0.4=0"), "#!0040");
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(10);
    // In mils, 90° is 1600 and -2.5° is -44.4, sent as -44.
    EXPECT_EQ(h.takeLineStartingWith("$PKVXHPR"), "$PKVXHPR,1600,N,-44,N,0,N");
    ASSERT_EQ(h.command("#FA0.5=0"), "#!0000");
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(10);
    // In hex, 1600 is 0640, and -44 as 16 bits is FFD4.
    EXPECT_EQ(h.takeLineStartingWith("$PKVXHPR"), "$PKVXHPR,0640,N,FFD4,N,0000,N");
}

double hprHeading(Harness& h)
{
    // The query is answered after 1 ms; the heading comes back in tenths and is returned in
    // degrees.
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(1);
    return decodeSentence(h.takeLineStartingWith("$PKVXHPR")).heading / 10.0;
}

TEST(DeviceFilters, MagneticTimeConstantDelaysTheHeading)
{
    Harness h;
    h.device.setMotion(MotionScript::still({0, 0, 0}));
    // A time constant of 10 spreads a heading step over many measurements. One period after the
    // step to 90, the heading is only between 2 and 15.
    h.device.setParameter(ID_cMagTC, 10);
    h.runFor(3000);
    EXPECT_NEAR(hprHeading(h), 0, 0.15);
    h.device.setMotion(MotionScript::still({90, 0, 0}));
    h.runFor(static_cast<std::int64_t>(kMeasurementPeriodMs) + 1);
    const double afterOne = hprHeading(h);
    EXPECT_GT(afterOne, 2);
    EXPECT_LT(afterOne, 15);
    h.runFor(6000);
    EXPECT_NEAR(hprHeading(h), 90, 0.2);

    // Resetting the filters makes the next measurement count in full.
    h.device.setMotion(MotionScript::still({200, 0, 0}));
    ASSERT_EQ(h.command("#F33.2=1"), "#!0040");
    h.runFor(static_cast<std::int64_t>(kMeasurementPeriodMs) + 1);
    EXPECT_NEAR(hprHeading(h), 200, 0.2);
    EXPECT_EQ(h.command("#F33.2?"), "#0") << "the bit clears itself";

    // Without separate time constants the tilt one serves the magnetics.
    ASSERT_EQ(h.command("#F242.2=0"), "#!0000");
    h.device.setMotion(MotionScript::still({300, 0, 0}));
    h.runFor(static_cast<std::int64_t>(kMeasurementPeriodMs) + 1);
    EXPECT_NEAR(hprHeading(h), 300, 0.2) << "ID_cTiltTC is 0";
}

TEST(DeviceFilters, FrozenTilt)
{
    Harness h;
    h.device.setMotion(MotionScript::still({30, 10, 0}));
    h.runFor(500);
    // Bit 7 of 0x2FE freezes the tilt at 10°, so the later 25° is not reported. The reply reads
    // 100 tenths.
    ASSERT_EQ(h.command("#F2FE.7=1"), "#!0040");
    h.runFor(200);
    h.device.setMotion(MotionScript::still({30, 25, 0}));
    h.runFor(500);
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(1);
    EXPECT_NEAR(decodeSentence(h.takeLineStartingWith("$PKVXHPR")).pitch, 100, 1);
    // Setting bit 1 of 0x242 lets the output pitch follow to 25°. The heading is still levelled
    // with the frozen 10°, which puts it more than 1° from 30.
    ASSERT_EQ(h.command("#F242.1=1"), "#!0000");  // do not freeze the outputs
    h.runFor(200);
    h.device.receive(withChecksum("$ZIZU,HPR"));
    h.runFor(1);
    const auto v = decodeSentence(h.takeLineStartingWith("$PKVXHPR"));
    EXPECT_NEAR(v.pitch, 250, 1);
    EXPECT_GT(std::abs(v.heading - 300), 10) << "the heading still levels with the frozen tilt";
    ASSERT_EQ(h.command("#F2FE.7=0"), "#!0000");
    h.runFor(200);
    EXPECT_NEAR(hprHeading(h), 30, 0.2);
}

TEST(DeviceFilters, NonLinearHeadingFilter)
{
    Harness h;
    h.device.setMotion(MotionScript::still({100, 0, 0}));
    // 6554 / 65536 is about 0.1. A 5° change below the knee moves the heading 0.5°, while a 55°
    // step is passed in full.
    h.device.setParameter(ID_wSLKnee, 200);       // about 11°
    h.device.setParameter(ID_wSLDiffGain, 6554);  // a tenth per measurement
    h.runFor(1000);
    h.device.setMotion(MotionScript::still({105, 0, 0}));
    h.runFor(static_cast<std::int64_t>(kMeasurementPeriodMs) + 1);
    EXPECT_NEAR(hprHeading(h), 100.5, 0.15) << "small changes are smoothed";
    h.device.setMotion(MotionScript::still({160, 0, 0}));
    h.runFor(static_cast<std::int64_t>(kMeasurementPeriodMs) + 1);
    EXPECT_NEAR(hprHeading(h), 160, 0.15) << "large ones pass";
}

double worstHeadingError(Harness& h, double pitch)
{
    double worst = 0;
    for (double heading = 0; heading < 360; heading += 30) {
        h.device.setMotion(MotionScript::still({heading, pitch, 0}));
        h.runFor(100);
        // Wraps the error into -180..180. A reading of 359 for a true 0 gives fmod(899, 360) - 180
        // = -1.
        const double d = std::fmod(hprHeading(h) - heading + 540.0, 360.0) - 180.0;
        worst = std::max(worst, std::fabs(d));
    }
    return worst;
}

TEST(DeviceCalibration, ItsOwnCcdDataCalibratesItsHardIron)
{
    Harness h;
    h.device.setNoise({2, 0.03});
    // Hard-iron offsets of 1200 and -700 bend the heading by more than 10°.
    h.device.setUnitMagnetics({{1200, -700, 0}, {}});
    const double before = worstHeadingError(h, 0);
    EXPECT_GT(before, 10);

    // One turn in calibration mode, then the centre of the circle the CCD
    // values draw is the offset still to take out.
    h.device.setMotion(MotionScript::rotate(6, {0, 0, 0}));
    ASSERT_EQ(h.command("#F33.4=1"), "#!0040");
    h.runFor(61000);
    // Sentinels of ±2^20 lie outside any reading.
    int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20), readings = 0;
    for (const std::string& line : h.takeLines()) {
        const auto v = decodeSentence(bodyOf(line));
        if (line.rfind("$PKVXCCD", 0) != 0 || !v.ok)
            continue;
        ++readings;
        minX = std::min(minX, v.magX);
        maxX = std::max(maxX, v.magX);
        minY = std::min(minY, v.magY);
        maxY = std::max(maxY, v.magY);
    }
    EXPECT_NEAR(readings, 825 * 61 / 60, 2);
    const int x = (minX + maxX) / 2, y = (minY + maxY) / 2;
    EXPECT_NEAR(x, 1200, 10);
    EXPECT_NEAR(y, -700, 10);
    ASSERT_EQ(h.command("#F33.4=0"), "#!0000");
    // Rows 0xC4 and 0xC6 take the X and Y offsets. With the measured centre written there, the
    // error drops below 0.3°.
    ASSERT_EQ(h.command("#IC4=" + std::to_string(x)), "#!0000");
    ASSERT_EQ(h.command("#IC6=" + std::to_string(y)), "#!0000");
    EXPECT_LT(worstHeadingError(h, 0), 0.3);

    // A calibration gone wrong makes things worse than none.
    ASSERT_EQ(h.command("#IC4=" + std::to_string(-x)), "#!0000");
    EXPECT_GT(worstHeadingError(h, 0), before);
}

TEST(DeviceRcd, SendTiltRefSwitchesTheContent)
{
    Harness h;
    h.device.setMotion(MotionScript::still({0, 5, 0}));
    h.runFor(200);
    h.device.receive(withChecksum("$ZIZU,RCD"));
    h.runFor(1);
    const auto raw = decodeSentence(h.takeLineStartingWith("$PKVXRCD"));
    ASSERT_EQ(raw.rcd.size(), 10u);
    // Bit 7 of 0x35 switches the RCD content. Fields 0 to 3 stay, 4 and 6 become the difference
    // and sum of the first two, and 8 is tan(pitch) × 32768.
    ASSERT_EQ(h.command("#F35.7=1"), "#!0040");
    h.device.receive(withChecksum("$ZIZU,RCD"));
    h.runFor(1);
    const auto extended = decodeSentence(h.takeLineStartingWith("$PKVXRCD"));
    ASSERT_EQ(extended.rcd.size(), 10u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(extended.rcd[i], raw.rcd[i]) << "the electrodes stay";
    EXPECT_EQ(extended.rcd[4], raw.rcd[0] - raw.rcd[1]);
    EXPECT_EQ(extended.rcd[6], raw.rcd[0] + raw.rcd[1]);
    EXPECT_NEAR(extended.rcd[8], std::tan(5 * M_PI / 180) * 32768, 40) << "tanP";
    // Raw magnetics: set and reset readings straddle the bridge offset.
    const double x = 5000 * std::cos(5 * M_PI / 180) - 10000 * std::sin(60 * M_PI / 180) * std::sin(5 * M_PI / 180);
    EXPECT_NEAR((raw.rcd[4] - raw.rcd[7]) / 2.0, x, 1) << "X field, facing north, nose up";
}

TEST(DeviceStatus, AlertsAndResetsReachTheNextStatus)
{
    Harness h;
    // The power-on bit 0x40 is reported on the first status only.
    EXPECT_EQ(statusOf(h.command("#BAB=0")), 0x40) << "power-on";
    EXPECT_EQ(statusOf(h.command("#BAB=0")), 0x00) << "reported once";

    h.device.receive("#BAB=0*00\r\n");
    h.runFor(10);
    EXPECT_EQ(h.takeLines().size(), 0u) << "a line with a wrong checksum is not obeyed";
    h.device.receive(withChecksum("$GPGGA,1,2,3"));
    h.device.receive(withChecksum("$KVXCQ,ABC"));
    h.device.receive("#" + std::string(200, 'B') + "\r\n");
    h.device.raiseAlert(0x01);
    // Each of the three bad lines and the raised alert adds its own bit. The line with the wrong
    // checksum adds none, since it is not obeyed.
    EXPECT_EQ(statusOf(h.command("#BAB=0")), 0x08 | 0x10 | 0x04 | 0x01);

    h.device.noteFramingError();
    const std::string version = h.command("#X?");
    const auto v = tarsel_test::decodeVersion(version);
    ASSERT_TRUE(v.ok) << version;
    EXPECT_EQ(v.status, 0x02) << "the version line carries the status too";
    // A reported status is cleared, so the framing bit 0x02 does not repeat.
    EXPECT_EQ(statusOf(h.command("#BAB=0")), 0x00);
    EXPECT_EQ(statusOf(h.command("#BAB=99")), 0x00) << "refusals carry it as well";
    EXPECT_EQ(h.command("#BAB?"), "#BAB,0");
}

TEST(DeviceStatus, NoPowerOnReportWhenNotWanted)
{
    DeviceConfig config;
    config.reportPowerOn = false;
    Harness h(config);
    EXPECT_EQ(statusOf(h.command("#BAB=0")), 0x00);
}

TEST(DeviceParameters, HostUnitsAndBothCopies)
{
    Harness h;
    // setParameter takes host units: -123 tenths is stored as -219 mils in both the working and
    // the stored memory. With the degrees flag cleared, parameter returns mils.
    h.device.setParameter(ID_iVariation, -123);
    EXPECT_EQ(h.device.parameter(ID_iVariation), -123);
    EXPECT_EQ(h.device.memory().rawValue(ID_iVariation), -219);
    EXPECT_EQ(h.device.storedMemory().rawValue(ID_iVariation), -219);
    EXPECT_EQ(h.command("#IE4?"), "#IE4,-12.3");
    h.device.setParameter(ID_fAnglesInDegrees, 0);
    EXPECT_EQ(h.device.parameter(ID_iVariation), -219);
    EXPECT_EQ(h.device.parameter(ID_wUnitSerialNum), 1001);
}

}  // namespace
