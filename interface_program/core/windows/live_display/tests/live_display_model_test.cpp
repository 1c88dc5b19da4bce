// The live display's rules: conversion, the labels one HPR sentence gives,
// the alarms, and the HPR output switched on while the window is open.

#include <gtest/gtest.h>

#include "core/testing/link_fixture.h"
#include "core/windows/live_display/live_display_model.h"

namespace vantor {
namespace {

using tarsel::TUNE_SUCCESS;
using tarsel::TUNE_TIMEOUT;

// A unit reporting decimal degrees in tenths: radix 1, degree units and anglesX10. The other units
// in the tests change one field of it.
UnitState degrees()
{
    UnitState u;
    u.radix = 1;
    u.angleUnits = kAngleDegrees;
    u.anglesX10 = true;
    return u;
}

TEST(LiveDisplayModel, Conversions)
{
    UnitState mils = degrees();
    mils.angleUnits = kAngleMils;
    UnitState whole = degrees();
    whole.anglesX10 = false;
    UnitState hex = degrees();
    hex.radix = 0;
    struct Case {
        std::int16_t raw;
        const UnitState unit;
        const char* shown;
        const char* point;
    };
    // The boundary rows: 225 gives 22.5, which is still N, while 226 gives NE. 3376 wraps to N.
    // −15 and 3601 are outside 0 to 360 and get no point. 900 with radix 0 stays 900.0, so it also
    // has no point.
    const Case cases[] = {
        {3597, degrees(), "359.7", "N"}, {102, degrees(), "10.2", "N"},  {1600, mils, "90.0", "E"},
        {90, whole, "90.0", "E"},        {900, hex, "900.0", ""},       {1, mils, "0.1", "N"},
        {225, degrees(), "22.5", "N"},   {226, degrees(), "22.6", "NE"}, {3375, degrees(), "337.5", "NW"},
        {3376, degrees(), "337.6", "N"}, {-15, degrees(), "-1.5", ""},   {3600, degrees(), "360.0", "N"},
        {3601, degrees(), "360.1", ""},  {4800, mils, "270.0", "W"},    {2000, degrees(), "200.0", "S"},
    };
    for (const Case& c : cases) {
        const double d = LiveDisplayModel::toDegrees(c.raw, c.unit);
        EXPECT_EQ(LiveDisplayModel::format(d), c.shown) << c.raw;
        EXPECT_EQ(LiveDisplayModel::compassPoint(d), c.point) << c.raw;
    }
}

// 359.4 lies below 359.5 and still gets the half degree (359.9), while 359.5 and 359.7 are passed
// as they are.
TEST(LiveDisplayModel, IndicatorHeading)
{
    EXPECT_DOUBLE_EQ(LiveDisplayModel::indicatorHeading(359.7), 359.7);
    EXPECT_DOUBLE_EQ(LiveDisplayModel::indicatorHeading(359.5), 359.5);
    EXPECT_DOUBLE_EQ(LiveDisplayModel::indicatorHeading(10.2), 10.7);
    EXPECT_DOUBLE_EQ(LiveDisplayModel::indicatorHeading(359.4), 359.9);
    // Through the update: the heading label and what the card is given.
    LiveDisplayModel m;
    // Statuses 'N' are not alarms, so each update carries a heading with its indicator value.
    LiveUpdate u = m.update({3597, 'N', 0, 'N', 0, 'N'}, degrees());
    ASSERT_TRUE(u.heading && u.heading->indicator);
    EXPECT_DOUBLE_EQ(*u.heading->indicator, 359.7);
    u = m.update({102, 'N', 0, 'N', 0, 'N'}, degrees());
    EXPECT_DOUBLE_EQ(*u.heading->indicator, 10.7);
    EXPECT_EQ(u.heading->value, "10.2");
}

TEST(LiveDisplayModel, StatusesAndAlarms)
{
    using C = LabelColour;
    struct Case {
        const char* name;
        HprData data;
        bool heading;             // the heading labels change
        C headingColour;
        const char* headingValue;
        const char* point;
        bool tilt;                // the tilt labels change
        C tiltColour;
        bool tiltAlarm;
    };
    // One model through the rows: each row follows the one before.
    const Case rows[] = {
        {"normal", {900, 'N', 12, 'N', -34, 'N'}, true, C::Normal, "90.0", "E", true, C::Normal, false},
        {"pitch alarm: heading emptied in its own colour", {900, 'M', 300, 'L', -34, 'N'}, true, C::Warning, "", "",
         true, C::Alarm, true},
        {"pitch alarm again: tilt not repainted", {900, 'N', 300, 'L', -34, 'N'}, true, C::Normal, "", "", false,
         C::Alarm, true},
        {"roll warning", {900, 'N', 12, 'N', -34, 'O'}, true, C::Normal, "90.0", "E", true, C::Warning, false},
        {"heading alarm", {900, 'P', 12, 'N', -34, 'N'}, true, C::Alarm, "***", "", true, C::Normal, false},
        {"heading alarm again: not repainted", {910, 'L', 12, 'N', -34, 'N'}, false, C::Alarm, "", "", true, C::Normal,
         false},
        {"unknown status counts as normal", {910, 'X', 12, 'Q', -34, 'N'}, true, C::Normal, "91.0", "E", true,
         C::Normal, false},
    };
    LiveDisplayModel m;
    for (const Case& r : rows) {
        const LiveUpdate u = m.update(r.data, degrees());
        ASSERT_EQ(u.heading.has_value(), r.heading) << r.name;
        if (r.heading) {
            EXPECT_EQ(u.heading->colour, r.headingColour) << r.name;
            EXPECT_EQ(u.heading->value, r.headingValue) << r.name;
            EXPECT_EQ(u.heading->point, r.point) << r.name;
            // The indicator is present exactly when the heading value is a number, neither empty
            // nor "***".
            EXPECT_EQ(u.heading->indicator.has_value(), std::string(r.headingValue) != "" &&
                                                              std::string(r.headingValue) != "***")
                << r.name;
        }
        ASSERT_EQ(u.tilt.has_value(), r.tilt) << r.name;
        if (r.tilt) {
            EXPECT_EQ(u.tilt->colour, r.tiltColour) << r.name;
            EXPECT_EQ(u.tilt->alarm, r.tiltAlarm) << r.name;
        }
    }
}

// The bound is inclusive: data at 10 000 ms is missed at 12 000 ms (2000 later) but not at 11 999.
// A new arrival starts the count again.
TEST(LiveDisplayModel, NoDataAfterTwoSeconds)
{
    LiveDisplayModel m;
    m.dataArrived(10'000);
    EXPECT_FALSE(m.noData(11'999));
    EXPECT_TRUE(m.noData(12'000));
    m.dataArrived(12'500);
    EXPECT_FALSE(m.noData(12'600));
}

// Mixes the gtest fixture with LinkFixture, so m_link, fake(), unit() and m_boxes are members of
// each test.
class HprRateTest : public ::testing::Test, public test::LinkFixture {};

TEST_F(HprRateTest, SwitchedOnWhenOffAndOffAgainAtClosing)
{
    // Counts rates notifications, to check that switching on tells observers exactly once in each
    // case.
    struct Counter final : RatesObserver {
        void ratesChanged() override { ++n; }
        int n = 0;
    } told;
    struct Case {
        const char* name;
        std::int32_t rateAtOpen;
        std::vector<std::string> openCalls;
        long rateWhileOpen;
        std::vector<std::string> closeCalls;
        long rateAfter;
    };
    // "off": the rate is read as 0, 300 is written, and closing writes 0. "already on": only the
    // read happens, 600 is kept, and closing writes nothing.
    const Case cases[] = {
        {"off", 0, {"GetNmeaRate 3", "PutNmeaRate 3 300"}, 300, {"PutNmeaRate 3 0"}, 0},
        {"already on", 600, {"GetNmeaRate 3"}, 600, {}, 600},
    };
    for (const Case& c : cases) {
        // Each case reconnects and sets the fake's HPR rate before a new model switches on.
        ASSERT_TRUE(connect());
        m_link.addRatesObserver(&told);
        told.n = 0;
        fake().rates[tarsel::NMEA_HPR] = c.rateAtOpen;
        fake().calls.clear();
        LiveDisplayModel m;
        m.switchOnHpr(m_link, 0);
        EXPECT_EQ(fake().calls, c.openCalls) << c.name;
        EXPECT_EQ(unit().rate(NmeaType::HPR), c.rateWhileOpen) << c.name;
        EXPECT_EQ(told.n, 1) << c.name << ": the monitor and the tune window hear of it";
        fake().calls.clear();
        m.restoreHpr(m_link, 0);
        EXPECT_EQ(fake().calls, c.closeCalls) << c.name;
        EXPECT_EQ(unit().rate(NmeaType::HPR), c.rateAfter) << c.name;
        EXPECT_EQ(fake().rates[tarsel::NMEA_HPR], c.rateAfter) << c.name;
        m_link.removeRatesObserver(&told);
    }
    // Neither case may raise a message box.
    EXPECT_EQ(m_boxes.count(), 0u);
}

TEST_F(HprRateTest, ARateChosenMeanwhileIsKept)
{
    ASSERT_TRUE(connect());
    fake().rates[tarsel::NMEA_HPR] = 0;
    LiveDisplayModel m;
    m.switchOnHpr(m_link, 0);
    // The tune window sets 600 while the display is open.
    ASSERT_TRUE(m_link.changeRate(0, NmeaType::HPR, TextId::WriteHprRateFailed, 600));
    m.ratesChanged(unit());
    fake().calls.clear();
    m.restoreHpr(m_link, 0);
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_EQ(fake().rates[tarsel::NMEA_HPR], 600);
}

TEST_F(HprRateTest, AnUnreadableRateIsLeftAlone)
{
    ASSERT_TRUE(connect());
    // Both reads time out: the read is tried twice, one box reports the timeout, rateAtOpen stays
    // absent, and closing sends nothing.
    fake().parameterResults[tarsel::ID_cHPRrateIndex] = {TUNE_TIMEOUT, TUNE_TIMEOUT};
    fake().calls.clear();
    LiveDisplayModel m;
    m.switchOnHpr(m_link, 0);
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"GetNmeaRate 3", "GetNmeaRate 3"})) << "one retry, no write";
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Error reading HPR Rate\nError:  Timeout");
    EXPECT_FALSE(m.rateAtOpen());
    fake().calls.clear();
    m.restoreHpr(m_link, 0);
    EXPECT_TRUE(fake().calls.empty());
}

TEST_F(HprRateTest, AFailedSwitchOnIsToldAndNotUndone)
{
    ASSERT_TRUE(connect());
    fake().rates[tarsel::NMEA_HPR] = 0;
    // The read succeeds and the write is refused as write-protected, so the stored rate stays 0
    // and closing has nothing to undo.
    fake().parameterResults[tarsel::ID_cHPRrateIndex] = {TUNE_SUCCESS, tarsel::TUNE_WR_PROT};
    LiveDisplayModel m;
    m.switchOnHpr(m_link, 0);
    EXPECT_EQ(m_boxes.last().text, "Error writing HPR Rate\nError:  Write Protection Error");
    EXPECT_EQ(unit().rate(NmeaType::HPR), 0);
    fake().calls.clear();
    m.restoreHpr(m_link, 0);
    EXPECT_TRUE(fake().calls.empty());

    // The compass gone while open: closing fails honestly and changes nothing stored.
    fake().parameterResults[tarsel::ID_cHPRrateIndex] = {};
    m.switchOnHpr(m_link, 0);
    ASSERT_TRUE(m.switchedOn());
    m_link.takeDown();
    m.restoreHpr(m_link, 0);
    EXPECT_EQ(unit().rate(NmeaType::HPR), 300) << "the write did not happen";
}

}  // namespace
}  // namespace vantor
