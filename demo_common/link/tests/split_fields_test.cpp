// Taking lines apart: fields, numbers, the identification and the version.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "demo_link/serial_helpers.h"

using namespace demo_link;

namespace {

// One row of the table: the raw line, the three fields expected back and the field count expected.
// The count is at least 1 and at most 3, as the rows show.
struct SplitCase {
    const char* line;
    const char* f1;
    const char* f2;
    const char* f3;
    int count;
};

// The data part is the line less its last two characters. So "1,2,3" is read as "1,2", and
// "10,20\n" is read as "10,2". With only one or no comma left in the data part, fewer fields are
// counted.
const SplitCase kSplitCases[] = {
    // The formats the compasses send.
    {"123.4,-5.6,7.8\r\n", "123.4", "-5.6", "7.8", 3},
    {"-1234,567,-3210\r\n", "-1234", "567", "-3210", 3},
    {"359.9\r\n", "359.9", "", "", 1},          // Corvane heading: one field
    {"-812,455\r\n", "-812", "455", "", 2},     // Corvane magnetometer
    {"1,2,3,4\r\n", "1", "2", "3,4", 3},        // field 3 runs to the end
    // Empty fields stay empty.
    {",,\r\n", "", "", "", 3},
    {"1,,3\r\n", "1", "", "3", 3},
    // The last two characters are the CR LF whatever they are.
    {"1,2,3", "1", "2", "", 2},
    {"10,20\n", "10", "2", "", 2},
    // Too short for a data part: nothing, and no fault.
    {"\r\n", "", "", "", 1},
    {"\n", "", "", "", 1},
    {"", "", "", "", 1},
    // A comma inside the CR LF positions does not count.
    {"5,\r", "5", "", "", 1},
};

}  // namespace

TEST(SplitFields, Table)
{
    // Each row's line goes through SplitFields, and every failure message carries the row's line
    // so the failing row can be found.
    for (const SplitCase& c : kSplitCases) {
        const Fields f = SplitFields(c.line);
        EXPECT_EQ(f.field[0], c.f1) << "line \"" << c.line << "\"";
        EXPECT_EQ(f.field[1], c.f2) << "line \"" << c.line << "\"";
        EXPECT_EQ(f.field[2], c.f3) << "line \"" << c.line << "\"";
        EXPECT_EQ(f.count, c.count) << "line \"" << c.line << "\"";
    }
}

// Lines shorter than two characters have an empty data part.
TEST(DataPart, DropsTheLastTwoCharacters)
{
    EXPECT_EQ(DataPart("123.4\r\n"), "123.4");
    EXPECT_EQ(DataPart("x"), "");
    EXPECT_EQ(DataPart(""), "");
}

// LenientNumber reads as much as it can. It skips blanks anywhere ("1 2 3" gives 123) and stops at
// the first character it can't use ("12abc" gives 12). It takes "D" as an exponent marker ("2D2"
// gives 200) and drops an incomplete exponent ("1e" gives 1). Nothing readable gives 0, and an
// overflow gives HUGE_VAL.
TEST(LenientNumber, Table)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"123.4", 123.4}, {"-5.6", -5.6},     {"+7", 7},          {"  42 ", 42},     {"1 2 3", 123},
        {"- 3", -3},      {"12abc", 12},      {"abc", 0},         {"", 0},           {"-", 0},
        {".5", 0.5},      {"5.", 5},          {".", 0},           {"1e3", 1000},     {"1.5E-2", 0.015},
        {"2D2", 200},     {"1e", 1},          {"1e+", 1},         {"3.2.1", 3.2},    {"0x10", 0},
        {"\t9\n", 9},     {"--1", 0},         {"1,5", 1},         {"1e999", HUGE_VAL},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LenientNumber(c.text), c.value) << "text \"" << c.text << "\"";
}

// StrictNumber accepts only a whole decimal number, with blanks allowed around it. Anything else,
// including inf, nan, hex or a comma, gives no value.
TEST(StrictNumber, Table)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"123.4", 123.4}, {"-5.6", -5.6}, {" 7 ", 7.0},          {"+2", 2.0},        {".5", 0.5},
        {"1e3", 1000.0},  {"", {}},       {" ", {}},             {"12abc", {}},      {"1 2", {}},
        {"inf", {}},      {"nan", {}},    {"-", {}},             {"0x10", {}},       {"1,5", {}},
    };
    for (const auto& c : cases) {
        const auto got = StrictNumber(c.text);
        // ASSERT rather than EXPECT, so that a mismatch in having a value stops the test before
        // *c.value is read.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << "text \"" << c.text << "\"";
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << "text \"" << c.text << "\"";
        }
    }
}

// The result is the text between the first "(" and the first ")" after it. There is no result when
// either is missing.
TEST(TextInParentheses, Table)
{
    EXPECT_EQ(TextInParentheses("Kessom Wendry Electronic Compass (2.13)\r\n"), "2.13");
    EXPECT_EQ(TextInParentheses("a (1) (2)"), "1");
    EXPECT_EQ(TextInParentheses("()"), "");
    EXPECT_EQ(TextInParentheses("x) (y)"), "y");  // the ")" before "(" is not the end
    EXPECT_EQ(TextInParentheses("no version"), std::nullopt);
    EXPECT_EQ(TextInParentheses("open (only"), std::nullopt);
}

// The fixed seed makes the 20000 random lines the same on every run.
TEST(SplitFields, NoiseNeverReadsOutsideTheLine)
{
    // What a wrong line speed delivers: any bytes, any length.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(0, 30), byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string line(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : line)
            c = static_cast<char>(byte(random));
        const Fields f = SplitFields(line);
        std::size_t total = 0;
        for (const std::string& field : f.field)
            total += field.size();
        // The fields plus the commas between them (count - 1) must fit in the data part. For
        // "1,,3\r\n" that is 2 + 2 = 4, the data part's length.
        EXPECT_LE(total + static_cast<std::size_t>(f.count - 1), DataPart(line).size());
        (void)LenientNumber(line);
        (void)StrictNumber(line);
        (void)TextInParentheses(line);
    }
}
