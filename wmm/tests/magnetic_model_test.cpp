/*
 * Tests the World Magnetic Model loader and evaluator against the coefficient file named by
 * WMM_FILE. A fresh model is loaded for each fixture test, and each test checks one property of
 * evaluate() or the header: coverage, published declinations, linear drift over time, plausible
 * size and direction, and finite limits at the poles. decimalYear is checked with worked calendar
 * dates. parse() is fed copies of the file's text edited in memory and must refuse each one with a
 * reason naming its fault.
 */
#include "wmm/magnetic_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace wmm;

namespace {

class Wmm2025 : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Failing here ends the test, so no test evaluates an empty model.
        ASSERT_TRUE(model.load(WMM_FILE, error)) << error;
    }
    MagneticModel model;
};

std::string coefficientText()
{
    // An unreadable file yields an empty string, which the broken-file test rejects before
    // building its cases.
    std::ifstream in(WMM_FILE);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(Wmm2025, HeaderIsRead)
{
    EXPECT_DOUBLE_EQ(model.epoch(), 2025.0);
    EXPECT_EQ(model.name(), "WMM-2025");
    // Coverage is inclusive at both ends: 2025.0 and 2030.0 are covered, 2024.99 and 2030.01 are
    // not.
    EXPECT_TRUE(model.covers(2025.0));
    EXPECT_TRUE(model.covers(2030.0));
    EXPECT_FALSE(model.covers(2024.99));
    EXPECT_FALSE(model.covers(2030.01));
}

// The model's published check values, to the hundredth of a degree.
TEST_F(Wmm2025, DeclinationMatchesThePublishedCheckValues)
{
    struct Check {
        double year, heightKm, lat, lon, declination;
    };
    const Check checks[] = {
        {2025.0, 28, 89, -121, -99.77},
        {2025.0, 65, 43, 93, 0.50},
        {2025.5, 69, 38, -144, 12.93},
    };
    for (const Check& c : checks) {
        const MagneticField f = model.evaluate({c.lat, c.lon, c.heightKm}, c.year);
        EXPECT_NEAR(f.declinationDeg(), c.declination, 0.01)
            << c.year << " " << c.heightKm << " km " << c.lat << "," << c.lon;
    }
}

TEST_F(Wmm2025, SecularVariationMovesTheFieldLinearly)
{
    const GeodeticPoint where{38, -144, 69};
    // With coefficients linear in time, each component is linear too, so the mid-year value equals
    // the mean of the two ends; the inequality check below rules out a model with no drift at all.
    const MagneticField start = model.evaluate(where, 2025.0);
    const MagneticField middle = model.evaluate(where, 2025.5);
    const MagneticField end = model.evaluate(where, 2026.0);
    EXPECT_NE(start.north, end.north);
    EXPECT_NEAR(middle.north, (start.north + end.north) / 2, 1e-6);
    EXPECT_NEAR(middle.east, (start.east + end.east) / 2, 1e-6);
    EXPECT_NEAR(middle.down, (start.down + end.down) / 2, 1e-6);
}

TEST_F(Wmm2025, FieldHasTheEarthsSizeAndDirection)
{
    // Near Minneapolis: a strong downward field, declination a few degrees.
    const MagneticField f = model.evaluate({44.98, -93.27, 0.26}, 2025.0);
    EXPECT_GT(f.total(), 50000);
    EXPECT_LT(f.total(), 60000);
    EXPECT_GT(f.inclinationDeg(), 60);
    EXPECT_LT(std::abs(f.declinationDeg()), 10);
    // Southern hemisphere: the field points up.
    EXPECT_LT(model.evaluate({-45, 170, 0}, 2025.0).down, 0);
}

TEST_F(Wmm2025, PolesGiveTheLimitOfTheirNeighbourhood)
{
    for (double pole : {90.0, -90.0}) {
        const MagneticField at = model.evaluate({pole, 30, 0}, 2027.0);
        // A step of 1e-7 degrees toward the equator gives sin(theta) of about 1.7e-9, above the
        // 1e-10 pole threshold, so the neighbour takes the ordinary branch while the pole takes
        // the limit.
        const MagneticField near = model.evaluate({pole - std::copysign(1e-7, pole), 30, 0}, 2027.0);
        ASSERT_TRUE(std::isfinite(at.east));
        EXPECT_NEAR(at.north, near.north, 0.1) << pole;
        EXPECT_NEAR(at.east, near.east, 0.1) << pole;
        EXPECT_NEAR(at.down, near.down, 0.1) << pole;
    }
}

TEST(DecimalYear, CalendarDates)
{
    EXPECT_DOUBLE_EQ(decimalYear(2025, 1, 1), 2025.0);
    // July 2 is day 183 of 2025, giving 182/365; December 31, 2028 is day 366 of a leap year,
    // giving 365/366; February 29, 2028 is day 60, giving 59/366.
    EXPECT_DOUBLE_EQ(decimalYear(2025, 7, 2), 2025.0 + 182.0 / 365.0);
    EXPECT_DOUBLE_EQ(decimalYear(2028, 12, 31), 2028.0 + 365.0 / 366.0);
    EXPECT_DOUBLE_EQ(decimalYear(2028, 2, 29), 2028.0 + 59.0 / 366.0);
    for (auto [y, m, d] : {std::tuple{2025, 2, 29}, {2025, 13, 1}, {2025, 0, 1}, {2025, 4, 31}, {2025, 1, 0}})
        EXPECT_TRUE(std::isnan(decimalYear(y, m, d))) << y << "-" << m << "-" << d;
}

TEST(MagneticModelFile, BrokenFilesAreRefusedWithTheReason)
{
    const std::string good = coefficientText();
    ASSERT_FALSE(good.empty());
    auto without = [&](const std::string& line) {
        std::string s = good;
        const auto at = s.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        // Removes the first line containing the given text, together with its newline; the check
        // above it flags text that does not occur in the file.
        s.erase(at, s.find('\n', at) - at + 1);
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "header"},
        {"header only", "    2025.0            WMM-2025     11/13/2024\n", "9s"},
        {"no header", good.substr(good.find('\n') + 1), "header"},
        {"missing row", without("  5  3"), "coefficient 5,3 is missing"},
        {"unclosed", good.substr(0, good.find("9999")), "9s"},
        {"garbage row", good.substr(0, good.find("\n") + 1) + "  1  0  abc\n" + good.substr(good.find("\n") + 1),
         "line 2"},
        {"order above degree", good.substr(0, good.find("\n") + 1) + "  2  3  1 1 1 1\n", "out of range"},
        {"twice", good.substr(0, good.find("\n") + 1) + "  1  0  1 1 1 1\n" + good.substr(good.find("\n") + 1),
         "given twice"},
    };
    for (const Case& c : cases) {
        MagneticModel m;
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(m.parse(in, error)) << c.name;
        // parse() clears the loaded flag before reading, so a failure leaves the model unloaded.
        EXPECT_FALSE(m.loaded()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    MagneticModel m;
    std::string error;
    EXPECT_FALSE(m.load("/no/such/WMM.COF", error));
    // load() puts the file's path in front of any error, so the message names the path.
    EXPECT_NE(error.find("/no/such/WMM.COF"), std::string::npos) << error;
}
