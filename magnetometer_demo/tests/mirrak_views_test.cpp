// What the magnetometer demo's views make of the Mirrak's records.

#include <gtest/gtest.h>

#include "mirrak/mirrak_views.h"

using namespace mirrak;

namespace {
// The worked example: x = -12345, y = 1000, z = 2 counts.
const char* const kExample = "-12,345   01,000   00,002  \r";
}  // namespace

TEST(CompassModel, CountsAndMilligaussOfTheSameRecords)
{
    // Heading for the example record: x < 0, so 180 − atan(1000 / −12345) = 184.63, which rounds
    // to 185. In milligauss, −12345 counts is −823.0, shown as "-823"; 2 counts is 0.13, shown as
    // "0.1"; and −15 counts is −1.0, shown as "-1".
    const struct {
        const char* record;
        Units units;
        const char* x;
        const char* y;
        const char* z;
        const char* heading;
    } cases[] = {
        {kExample, Units::Counts, "-12345", "1000", "2", "185.0"},
        {kExample, Units::Milligauss, "-823", "66.7", "0.1", "185.0"},
        {" 01,000   01,000   00,000  \r", Units::Counts, "1000", "1000", "0", "315.0"},
        {" 01,000   01,000   00,000  \r", Units::Milligauss, "66.7", "66.7", "0.0", "315.0"},
        {" 01,000  -01,000  -00,015  \r", Units::Milligauss, "66.7", "-66.7", "-1", "45.0"},
        {" 00,000   00,500   00,000  \r", Units::Counts, "0", "500", "0", "270.0"},
    };
    for (const auto& c : cases) {
        CompassModel model;
        const auto r = model.takeRecord(c.record, c.units);
        ASSERT_TRUE(r) << c.record;
        EXPECT_EQ(r->x, c.x) << c.record;
        EXPECT_EQ(r->y, c.y) << c.record;
        EXPECT_EQ(r->z, c.z) << c.record;
        EXPECT_EQ(r->headingText, c.heading) << c.record;
        // The data text is the record without its last two characters, the blank and the CR.
        EXPECT_EQ(r->data, std::string(c.record).substr(0, std::string(c.record).size() - 2)) << c.record;
    }
}

TEST(CompassModel, RecordsItCannotUseAreSkippedAndCounted)
{
    const char* const cases[] = {
        " 01,000   01,000   00,0\r",        // short
        " 01,0o0   01,000   00,000  \r",    // a letter in the units
        " 0x,000   01,000   00,000  \r",    // and in the thousands
        " 99,000   01,000   00,000  \r",    // beyond 16 bits
        "-33,000   01,000   00,000  \r",
        " 01,000   01,000   00,000  ",      // no CR
        "\r",
    };
    for (const char* record : cases) {
        // A fresh model for each case, so the count is exactly that case's one skip.
        CompassModel model;
        EXPECT_FALSE(model.takeRecord(record, Units::Counts)) << record;
        EXPECT_EQ(model.skipped(), 1) << record;
    }
    // The edges of the 16-bit range are values.
    CompassModel model;
    EXPECT_TRUE(model.takeRecord(" 32,767  -32,768   00,000  \r", Units::Counts));
}

TEST(FieldCheck, TheEarthAloneOrSomethingNear)
{
    // (−3000, 2000, −2000) gives √17000000 = 4123.1 counts, which is 274.9 mG. 15000 counts on one
    // axis is 1000 mG, outside the plausible range.
    const struct {
        Counts counts;
        const char* text;
        bool plausible;
    } cases[] = {
        {{3000, 0, 6750}, "492.4 mG", true},   // the simulator's default field: 0.2 G and 0.45 G
        {{0, 0, 0}, "0.0 mG", false},
        {{15000, 0, 0}, "1000.0 mG", false},  // a magnet close by
        {{-3000, 2000, -2000}, "274.9 mG", true},
    };
    for (const auto& c : cases) {
        const FieldCheck f = CheckField(c.counts);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.plausible, c.plausible) << c.text;
    }
}

TEST(MirrakChartModes, BothUnitsPlotAllFourChannels)
{
    demo_views::ChartModel counts(ChartModeFor(Units::Counts));
    // The counts magnitude is √(12345² + 1000² + 2²) = 12385.4, shown whole as "12385".
    const auto c = counts.takeLine(kExample, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fed, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(c->boxes, (std::array<std::string, 4>{"-12345", "1000", "2", "12385"}));
    EXPECT_EQ(counts.mode().units, "Counts");
    EXPECT_EQ(counts.upper(), 15000);
    // Each menu's checked caption matches the default range.
    EXPECT_EQ(counts.upperMenu().captions[std::size_t(counts.upperMenu().checked)], "15000");
    EXPECT_EQ(counts.lowerMenu().captions[std::size_t(counts.lowerMenu().checked)], "-15000");

    demo_views::ChartModel mg(ChartModeFor(Units::Milligauss));
    const auto m = mg.takeLine(kExample, 0);
    ASSERT_TRUE(m);
    // The milligauss magnitude comes from the rounded axes: √(823² + 66.7² + 0.1²) = 825.7.
    EXPECT_EQ(m->boxes, (std::array<std::string, 4>{"-823", "66.7", "0.1", "825.7"}));
    EXPECT_EQ(mg.lower(), -1000);
    EXPECT_EQ(mg.upperMenu().captions[9], "");  // blank, hidden
    EXPECT_EQ(mg.upperMenu().captions[std::size_t(mg.upperMenu().checked)], "1000");

    // The chart refuses and counts the same out-of-range line that the compass does.
    EXPECT_FALSE(mg.takeLine(" 99,000   01,000   00,000  \r", 0));
    EXPECT_EQ(mg.skipped(), 1);
}
