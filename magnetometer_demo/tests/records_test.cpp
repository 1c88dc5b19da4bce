// The magnetometer's records, milligauss and heading, as tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "mirrak/records.h"

using namespace mirrak;

TEST(ParseRecord, Table)
{
    // Here " 99,999" parses, because ParseRecord has no 16-bit limit; UsableRecord adds that limit
    // for the views.
    const struct {
        const char* line;
        std::optional<Counts> counts;
    } cases[] = {
        // One literal per nine-character group. The worked example: −12345, 1000, 2 counts.
        {"-12,345  " " 01,000  " " 00,002  " "\r", Counts{-12345, 1000, 2}},
        {"-12,345  " " 01,000  " " 00,002", Counts{-12345, 1000, 2}},  // exactly 25 characters
        {" 00,000  " " 00,000  " " 00,000  " "\r", Counts{0, 0, 0}},
        {"-29,999  " "-01,500  " "-00,001  " "\r", Counts{-29999, -1500, -1}},
        {" 99,999  " " 99,999  " " 99,999  " "\r", Counts{99999, 99999, 99999}},
        // Leading blanks in the thousands; any sign but "-" is positive.
        {"  1,234  " "   ,005  " "   ,000  " "\r", Counts{1234, 5, 0}},
        {"+12,345  " "x01,000  " "?00,002  " "\r", Counts{12345, 1000, 2}},
        // The columns that are not read may hold anything.
        {"-12;345xx" " 01.000yy" " 00 002zz" "\r", Counts{-12345, 1000, 2}},
        // Too short, or not digits where digits belong: dropped.
        {"-12,345  " " 01,000  " " 00,00", std::nullopt},
        {"-12,345  " " 01,000  " "  00,002 " "\r", std::nullopt},  // Z one column late
        {"", std::nullopt},
        {"\r", std::nullopt},
        {"OK\r", std::nullopt},
        {"-12,3a5  " " 01,000  " " 00,002  " "\r", std::nullopt},
        {"-1 ,345  " " 01,000  " " 00,002  " "\r", std::nullopt},  // a blank after a digit
        {"-12,345  " " 01,000  " " 00,0-2  " "\r", std::nullopt},
        {"-12,345  " " 01,000  " " 0x,002  " "\r", std::nullopt},
        {"Mirrak MR3 S/N 0412 F/W: 1.14\r", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRecord(c.line), c.counts) << "record \"" << c.line << "\"";
}

TEST(Milligauss, Table)
{
    // 7 counts is 0.467 mG, shown as "0.5"; 99999 counts is exactly 6666.6 mG.
    const struct {
        int count;
        const char* text;
    } cases[] = {
        {12345, "823.0"}, {1000, "66.7"}, {0, "0.0"},       {2, "0.1"},      {7, "0.5"},
        {15000, "1000.0"}, {30000, "2000.0"}, {99999, "6666.6"}, {-1000, "-66.7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToMilligauss(c.count), c.text) << c.count << " counts";
}

TEST(Milligauss, TheWorkedExampleInTheValueBoxes)
{
    // AxisMilligauss returns the rounded value, so exact comparisons with −823.0, 66.7 and 0.1
    // hold.
    const auto record = ParseRecordAxes("-12,345  " " 01,000  " " 00,002  " "\r");
    ASSERT_TRUE(record.has_value());
    EXPECT_DOUBLE_EQ(AxisMilligauss(record->x), -823.0);
    EXPECT_DOUBLE_EQ(AxisMilligauss(record->y), 66.7);
    EXPECT_DOUBLE_EQ(AxisMilligauss(record->z), 0.1);
    EXPECT_EQ(MilligaussText(AxisMilligauss(record->x)), "-823");
    EXPECT_EQ(MilligaussText(AxisMilligauss(record->y)), "66.7");

    // −999 counts is −66.6 mG; "-00,000" is −0.0 and prints without a sign.
    const auto minus = ParseRecordAxes("-00,000  " "-01,000  " "-00,999  " "\r");
    ASSERT_TRUE(minus.has_value());
    EXPECT_EQ(MilligaussText(AxisMilligauss(minus->x)), "0.0");  // no "-0"
    EXPECT_EQ(MilligaussText(AxisMilligauss(minus->y)), "-66.7");
    EXPECT_EQ(MilligaussText(AxisMilligauss(minus->z)), "-66.6");
}

TEST(HeadingFromXY, Table)
{
    // Some worked cases. (12, 7): atan(7/12) = 30.26°, and 360 − 30.26 = 329.74, which rounds to
    // 330. (−3, 250): 180 + 89.31 = 269.31, which rounds to 269. (1000, −1) gives 0.06, which
    // rounds to 0.
    const struct {
        double x, y;
        int heading;
    } cases[] = {
        {1000, 1000, 315},  {1000, -1000, 45},   {-1000, 1000, 225}, {-1000, -1000, 135},
        {0, 1000, 270},     {0, -1000, 90},      {0, 0, 90},         {-1000, 0, 180},
        {1000, 0, 0},       {1000, -1, 0},       {1732, 1000, 330},  {1000, -1732, 60},
        {-1732, -1000, 150}, {-1000, 1732, 240}, {1000, 1, 360},     // just left of north rounds up
        {12, 7, 330},       {-3, 250, 269},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadingFromXY(c.x, c.y), c.heading) << "x " << c.x << ", y " << c.y;
}

TEST(RoundHalfEven, Table)
{
    // Below zero the floor decides: −0.5 has floor −1, which is odd, so it goes up to 0, while
    // −1.5 has floor −2, which is even, so it stays at −2.
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {44.5, 44}, {45.5, 46}, {358.5, 358}, {359.5, 360},
        {0.49, 0}, {0.51, 1}, {315.0, 315}, {-0.5, 0}, {-1.5, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(FirmwareFromReply, Table)
{
    // Four characters are taken after ": ", so "F/W: 2.00 extra" gives "2.00".
    const struct {
        const char* reply;
        std::optional<std::string> version;
    } cases[] = {
        {"Mirrak MR3 S/N 0412 F/W: 1.14\r", "1.14"},
        {"F/W: 2.00 extra\r", "2.00"},
        {"a: 1.1\r", "1.1"},              // cut short: what there is
        {"a:\r", ""},
        {"x: 2.00: 3.00\r", "2.00"},      // the first ":" counts
        {"F/W 1.14\r", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareFromReply(c.reply), c.version) << "reply \"" << c.reply << "\"";
}

TEST(ParseRecord, NoiseNeverReadsOutsideTheLine)
{
    // What a wrong line speed delivers: any bytes, any length. Under the
    // sanitizers an out-of-bounds read would stop the test.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 40), byte(0, 255);
    // The seed is fixed, so any failing line comes back on every run.
    for (int i = 0; i < 20000; ++i) {
        std::string line(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : line)
            c = static_cast<char>(byte(random));
        const auto counts = ParseRecord(line);
        // Two thousands digits and three units digits cap any parsed magnitude at 99999.
        if (counts) {
            EXPECT_GE(line.size(), kRecordMinLength);
            EXPECT_LE(std::abs(counts->x), 99999);
        }
        (void)FirmwareFromReply(line);
    }
}
