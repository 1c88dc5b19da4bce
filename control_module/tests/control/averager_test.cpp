// The statistics of an averaging run, channel by channel: rounding of the
// average (negative values and odd counts included), six standard
// deviations, and values that would not fit in 16 bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "averager.h"

namespace tarsel {
namespace {

ChannelSums sumsOf(const std::vector<int>& values)
{
    ChannelSums s;
    for (int v : values) {
        s.max = std::max<std::int16_t>(s.max, static_cast<std::int16_t>(v));
        s.min = std::min<std::int16_t>(s.min, static_cast<std::int16_t>(v));
        s.sum += v;
        s.sumOfSquares += static_cast<std::int64_t>(v) * v;
    }
    return s;
}

TEST(ChannelStats, RoundsTheAverageToTheNearestValueOnBothSidesOfZero)
{
    struct Case {
        std::vector<int> values;
        int avg;
    };
    const std::vector<Case> cases = {
        {{1, 2}, 2},                  // 1.5: halves go away from zero
        {{-1, -2}, -2},               // −1.5
        {{-1, -2, -2, -2, -2, -2, -2, -2, -2, -2}, -2},  // −1.9, not −1 as truncation gives
        {{0, 0, 1}, 0},               // 0.33 with an odd count
        {{0, 1, 1}, 1},               // 0.67
        {{-32768, -32768}, -32768},
        {{32767, 32767, 32767}, 32767},
    };
    for (const Case& c : cases) {
        const sStat s = channelStats(sumsOf(c.values), static_cast<int>(c.values.size()));
        EXPECT_EQ(s.avg, c.avg) << "values starting " << c.values.front();
    }
}

TEST(ChannelStats, SixSigmaIsRoundedAndHeldToSixteenBits)
{
    EXPECT_EQ(channelStats(sumsOf({1, 2, 3, 4}), 4).sixStdDev, 8);  // 6 × 1.291
    EXPECT_EQ(channelStats(sumsOf({7, 7, 7}), 3).sixStdDev, 0);
    EXPECT_EQ(channelStats(sumsOf({-32768, 32767}), 2).sixStdDev, 32767);  // 6 × 46340
    const sStat s = channelStats(sumsOf({5, -5}), 2);
    EXPECT_EQ(s.max, 5);
    EXPECT_EQ(s.min, -5);
}

TEST(ChannelStats, AChannelWithoutValuesKeepsItsStartingExtremes)
{
    const sStat s = channelStats(ChannelSums{}, 10);
    EXPECT_EQ(s.avg, 0);
    EXPECT_EQ(s.max, -32768);
    EXPECT_EQ(s.min, 32767);
    EXPECT_EQ(s.sixStdDev, 0);
}

TEST(Averager, SkipsThreeSentencesCompletesOnceAndHandsTheResultsOverOnce)
{
    CAverager a;
    a.start(kRunRcd, 2);
    EXPECT_TRUE(a.averaging(SentenceType::RCD));
    EXPECT_FALSE(a.averaging(SentenceType::CCD));
    RcdData r;
    for (int i = 0; i < 3; ++i) {
        r.tiltAp = 1000;  // skipped
        EXPECT_FALSE(a.add(r));
    }
    r.tiltAp = 10;
    EXPECT_FALSE(a.add(r));
    r.tiltAp = 20;
    EXPECT_TRUE(a.add(r)) << "the second counted sentence completes a run of 2";
    int type = 0;
    std::array<sStat, kAverageChannels> results{};
    ASSERT_TRUE(a.takeCompleted(type, results));
    EXPECT_EQ(type, NMEA_RCD);
    EXPECT_EQ(results[0].avg, 15);
    EXPECT_EQ(results[0].max, 20);
    EXPECT_FALSE(a.averaging(SentenceType::RCD)) << "prepared, no longer taking sentences";
    EXPECT_FALSE(a.takeCompleted(type, results));
    a.finishPrepared(type);
    EXPECT_EQ(a.runType(), kRunIdle);

    // An RCD sentence that reaches a run which has just become a CCD run is not counted.
    a.start(kRunCcd, 2);
    EXPECT_FALSE(a.add(r));
}

TEST(Averager, ANewRunOvertakesTheNotificationOfTheOldOne)
{
    CAverager a;
    a.start(kRunCcd, 2);
    CcdData c;
    for (int i = 0; i < 5; ++i)
        a.add(c);
    a.start(kRunCcd, 10);  // the host starts again before it handled the old run's notification
    int type = 0;
    std::array<sStat, kAverageChannels> results{};
    EXPECT_FALSE(a.takeCompleted(type, results));
    EXPECT_EQ(a.runType(), kRunCcd);
}

// Headings average on the circle; the other channels keep their arithmetic.
// Away from north the heading's figures are the plain ones (900, 910: 42).
struct HeadingCase {
    const char* name;
    int circle;
    std::vector<std::int16_t> headings;
    std::int16_t avg, max, min, sixStdDev;
};

class HeadingAverages : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingAverages, AreTakenOnTheCircle)
{
    const HeadingCase& c = GetParam();
    CAverager a;
    const int n = static_cast<int>(c.headings.size());
    a.start(kRunCcd, n, c.circle);
    CcdData ccd;
    for (int i = 0; i < kAverageSkipped; ++i)
        a.add(ccd);
    bool done = false;
    for (std::int16_t h : c.headings) {
        ccd.heading = h;
        ccd.magX = h;  // a plain channel beside it
        done = a.add(ccd);
    }
    ASSERT_TRUE(done);
    int type = 0;
    std::array<sStat, kAverageChannels> r{};
    ASSERT_TRUE(a.takeCompleted(type, r));
    const sStat& h = r[kCcdHeadingChannel];
    EXPECT_EQ(h.avg, c.avg);
    EXPECT_EQ(h.max, c.max);
    EXPECT_EQ(h.min, c.min);
    EXPECT_EQ(h.sixStdDev, c.sixStdDev);
    // magX saw the same numbers and keeps plain arithmetic.
    ChannelSums plain;
    for (std::int16_t v : c.headings) {
        plain.max = std::max(plain.max, v);
        plain.min = std::min(plain.min, v);
        plain.sum += v;
        plain.sumOfSquares += static_cast<std::int64_t>(v) * v;
    }
    const sStat x = channelStats(plain, n);
    EXPECT_EQ(r[2].avg, x.avg);
    EXPECT_EQ(r[2].sixStdDev, x.sixStdDev);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingAverages,
    ::testing::Values(
        // Wandering across north averages to north, with the spread it really has.
        HeadingCase {"AcrossNorth", 3600, {3595, 5, 3598, 2, 0, 3599, 1}, 0, 5, 3595, 19},
        HeadingCase {"JustWestOfNorth", 3600, {3590, 3598, 3594}, 3594, 3598, 3590, 24},
        HeadingCase {"Constant", 3600, {1234, 1234, 1234}, 1234, 1234, 1234, 0},
        HeadingCase {"Mils", 6400, {6390, 10, 6398, 2}, 0, 10, 6390, 50},
        HeadingCase {"AwayFromNorth", 3600, {900, 910}, 905, 910, 900, 42}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarsel
