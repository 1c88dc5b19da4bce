// The texts of a sentence's values: the monitor's panels and the capture lines.

#include <gtest/gtest.h>

#include "core/capture/sentence_fields.h"

namespace vantor {
namespace {

using Fields = std::vector<std::string>;

// A unit for which the angle rule gives tenths of a degree.
UnitState degreesX10()
{
    UnitState u;
    u.radix = 1;
    u.angleUnits = kAngleDegrees;
    u.anglesX10 = true;
    return u;
}

// Differs from degreesX10 only in reporting mils, so angles stay raw integers.
UnitState mils()
{
    UnitState u = degreesX10();
    u.angleUnits = kAngleMils;
    return u;
}

// Differs from degreesX10 only in turning tenths off, so angles stay raw integers.
UnitState wholeDegrees()
{
    UnitState u = degreesX10();
    u.anglesX10 = false;
    return u;
}

struct Row {
    const char* name;
    SentenceData data;
    UnitState unit;
    Fields panel;
    Fields capture;          // unsolicited
    Fields captureQueried;   // empty: as unsolicited
};

TEST(SentenceFields, PanelsAndCaptureLines)
{
    // For each row, the panel, the unsolicited capture and the queried capture are all expected.
    // HDG and HDT change between those three only when the unit does not report tenths of a
    // degree, while Ascii and RCD differ between panel and file.
    const Row rows[] = {
        {"HDG east deviation, west variation", HdgData{1234, 15, -32, 0}, degreesX10(),
         {"123.4", "1.5", "E", "3.2", "W"}, {"123.4", "1.5", "E", "3.2", "W"}, {}},
        {"HDG without heading", HdgData{0, 0, 0, 1}, degreesX10(), {"", "0.0", "E", "0.0", "E"},
         {"", "0.0", "E", "0.0", "E"}, {}},
        {"HDG in mils: queried follows the angle rule", HdgData{1600, -20, 0, 0}, mils(),
         {"160.0", "2.0", "W", "0.0", "E"}, {"160.0", "2.0", "W", "0.0", "E"}, {"1600", "20", "W", "0", "E"}},
        {"HDT", HdtData{3597, 0}, degreesX10(), {"359.7"}, {"359.7"}, {}},
        {"HDT queried in whole degrees", HdtData{90, 0}, wholeDegrees(), {"9.0"}, {"9.0"}, {"90"}},
        {"HDT without heading", HdtData{3597, 1}, degreesX10(), {""}, {""}, {}},
        {"XDR complete", XdrData{-52, 31, 100, -200, 300, 400, 63}, degreesX10(),
         {"-5.2", "3.1", "100", "-200", "300", "400"}, {"-5.2", "3.1", "100", "-200", "300", "400"}, {}},
        {"XDR without Mag T", XdrData{-52, 31, 100, -200, 300, 400, 31}, degreesX10(),
         {"-5.2", "3.1", "100", "-200", "300", ""}, {"-5.2", "3.1", "100", "-200", "300", ""}, {}},
        {"XDR with only pitch and roll", XdrData{-52, 31, 100, -200, 300, 400, 3}, degreesX10(),
         {"-5.2", "3.1", "", "", "", ""}, {"-5.2", "3.1", "", "", "", ""}, {}},
        {"XDR in mils", XdrData{-92, 55, 1, 2, 3, 4, 63}, mils(), {"-92", "55", "1", "2", "3", "4"},
         {"-92", "55", "1", "2", "3", "4"}, {}},
        {"HPR normal", HprData{905, 'N', -3, 'N', 125, 'N'}, degreesX10(), {"90.5", "N", "-0.3", "N", "12.5", "N"},
         {"90.5", "N", "-0.3", "N", "12.5", "N"}, {}},
        {"HPR pitch alarm", HprData{905, 'N', -300, 'L', 125, 'O'}, degreesX10(), {"90.5", "N", "", "L", "12.5", "O"},
         {"90.5", "N", "", "L", "12.5", "O"}, {}},
        {"HPR magnetic warning keeps the heading", HprData{905, 'M', 0, 'N', 0, 'N'}, degreesX10(),
         {"90.5", "M", "0.0", "N", "0.0", "N"}, {"90.5", "M", "0.0", "N", "0.0", "N"}, {}},
        {"HPR heading alarm, unprintable status", HprData{905, 'P', 0, 0, 0, 'N'}, degreesX10(),
         {"", "P", "", "", "0.0", "N"}, {"", "P", "", "", "0.0", "N"}, {}},
        {"CCD in degrees", CcdData{10, -20, 30, 40, 50, 60, 2705, 0}, degreesX10(),
         {"10", "-20", "30", "40", "50", "60", "270.5"}, {"10", "-20", "30", "40", "50", "60", "270.5"}, {}},
        {"CCD in mils shows the raw heading", CcdData{1, 2, 3, 4, 5, 6, 1600, 0}, mils(),
         {"1", "2", "3", "4", "5", "6", "1600"}, {"1", "2", "3", "4", "5", "6", "1600"}, {}},
        {"CCD without heading", CcdData{1, 2, 3, 4, 5, 6, 1600, 1}, degreesX10(), {"1", "2", "3", "4", "5", "6", ""},
         {"1", "2", "3", "4", "5", "6", ""}, {}},
        {"Ascii", AsciiData{1234}, degreesX10(), {"123.4"}, {"1234"}, {}},
        {"Ascii without heading", AsciiData{9999}, degreesX10(), {"---.-"}, {"9999"}, {}},
        {"RCD: tilts first in the file, magnetics second in the panel", RcdData{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         degreesX10(), {"1", "2", "5", "6", "7", "3", "4", "8", "9", "10"},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {}},
    };
    // Each row checks all three outputs; a row with an empty captureQueried expects the queried
    // capture to equal the unsolicited one.
    for (const Row& r : rows) {
        EXPECT_EQ(panelFields(r.data, r.unit), r.panel) << r.name;
        EXPECT_EQ(captureFields(r.data, r.unit, false), r.capture) << r.name;
        EXPECT_EQ(captureFields(r.data, r.unit, true), r.captureQueried.empty() ? r.capture : r.captureQueried)
            << r.name;
    }
}

TEST(SentenceFields, AngleRuleAndTenths)
{
    EXPECT_EQ(tenthsText(0), "0.0");
    EXPECT_EQ(tenthsText(-5), "-0.5");
    // The smallest int16 shows that the sign is written once, ahead of the magnitude.
    EXPECT_EQ(tenthsText(-32768), "-3276.8");
    EXPECT_EQ(tenthsText(3599), "359.9");
    UnitState hex = degreesX10();
    hex.radix = 0;
    // Radix 0 alone is enough to show the raw integer, even in degrees with tenths.
    EXPECT_EQ(angleText(1234, hex), "1234") << "a hexadecimal radix shows the integer";
    EXPECT_EQ(angleText(1234, degreesX10()), "123.4");
    EXPECT_EQ(angleText(1234, wholeDegrees()), "1234");
    EXPECT_EQ(angleText(1234, mils()), "1234");
}

TEST(SentenceFields, CaptureLineEndsWithTheStamp)
{
    // The empty middle field shows up as two tabs in a row.
    EXPECT_EQ(captureLine({"1", "", "3"}, "3/5/24 2:07:09 PM"), "1\t\t3\t3/5/24 2:07:09 PM\r\n");
}

TEST(SentenceFields, Severities)
{
    EXPECT_EQ(severityOf('N'), Severity::Normal);
    EXPECT_EQ(severityOf('M'), Severity::Warning);
    EXPECT_EQ(severityOf('O'), Severity::Warning);
    EXPECT_EQ(severityOf('L'), Severity::Alarm);
    EXPECT_EQ(severityOf('P'), Severity::Alarm);
    EXPECT_EQ(severityOf('X'), Severity::Normal) << "any other character counts as normal";
}

}  // namespace
}  // namespace vantor
