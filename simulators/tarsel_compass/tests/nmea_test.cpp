// Checksums, sentence layouts and numbers on the line, as tables.

#include <gtest/gtest.h>

#include "nmea.h"
#include "numbers.h"

using namespace tarsel_sim;

namespace {

// One checksum check: a sentence body without its '*' or line ending, and the checksum byte
// expected for it, which also sets the two hex digits frame must append.
struct ChecksumCase {
    const char* body;
    unsigned expected;
};

// Commands the host builds, and lines copied from real devices' logs.
const ChecksumCase kChecksums[] = {
    {"#BAA?", 0x7D},
    {"#FA0.3?", 0x15},
    {"#FA0.3=1", 0x26},
    {"#IE4=-12.3", 0x36},
    {"#X?", 0x67},
    {"$HCXDR,A,171,D,PITCH,A,-37,D,ROLL,G,367,,MAGX,G,2420,,MAGY,G,-8984,,MAGZ", 0x41},
    {"$HCXDR,A,180,D,PITCH,A,-39,D,ROLL,G,389,,MAGX,G,2473,,MAGY,G,-9007,,MAGZ", 0x44},
    {"$SDHDG,229.8,,,1.3,E", 0x36},
    {"$APHDM,218.634,M", 0x39},
    {"$PTNTHTM,14223,N,169,N,-43,N,13641,2454", 0x15},
};

TEST(Checksum, MatchesHostCommandsAndRealDeviceLines)
{
    for (const auto& c : kChecksums) {
        EXPECT_EQ(checksum(c.body), c.expected) << c.body;
        char tail[8];
        // %02X gives two uppercase hex digits with a leading zero, so 0x15 becomes "*15\r\n";
        // those six characters and the terminator fit the eight-byte buffer.
        std::snprintf(tail, sizeof tail, "*%02X\r\n", c.expected);
        EXPECT_EQ(frame(c.body), std::string(c.body) + tail) << c.body;
    }
    // A line that already carries its '*' and digits must yield the bare body's value, 0x7D for
    // "#BAA?".
    EXPECT_EQ(checksum("#BAA?*7D"), 0x7D) << "stops at the '*'";
}

// Every field gets a distinct value, and sensorHeading differs from heading, so each expected
// layout shows which field it carries: HDG prints the 123.4 sensor heading, while HDT, HPR, CCD
// and ASCII print the 118.0 heading.
Reading sampleReading()
{
    Reading r;
    r.sensorHeading = 123.4;
    r.heading = 118.0;
    r.pitch = -2.5;
    r.roll = 1.2;
    r.magX = 2402;
    r.magY = -617;
    r.magZ = 8660;
    r.magT = 9100;
    r.tanP = -1430;
    r.tanR = -687;
    r.tilt = {7841, 8543, 8360, 8024};
    r.magSet = {2539, -701, 8712};
    r.magReset = {-2265, 533, -8608};
    return r;
}

// One layout check: the sentence type and its inputs, the body expected before framing, and a name
// for the failure message.
struct SentenceCase {
    const char* name;
    SentenceType type;
    Reading reading;
    OutputStyle style;
    const char* expected;
};

// Each style differs from the default in a single setting, so a failing case points at that
// setting; blank clears the heading and pitch flags and sets the three alarm letters that HPR
// prints.
std::vector<SentenceCase> sentenceCases()
{
    const Reading r = sampleReading();
    Reading blank = r;
    blank.headingValid = false;
    blank.pitchValid = false;
    blank.headingStatus = 'L';
    blank.pitchStatus = 'P';
    blank.rollStatus = 'O';
    OutputStyle plain;
    OutputStyle westVariation = plain;
    // 55 tenths is 5.5° west, printed as "5.5,W".
    westVariation.variationMils = tenthsToMils(55);
    OutputStyle eastDeviation = plain;
    // A negative deviation is east: -20 tenths prints as "2.0,E".
    eastDeviation.deviationMils = tenthsToMils(-20);
    OutputStyle pitchRoll = plain;
    // 0x03 keeps only pitch and roll; 0x3F adds MAGX, MAGY, MAGZ and MAGT, while the default style
    // gives every field but MAGT.
    pitchRoll.xdrContent = 0x03;
    OutputStyle allXdrHalfUnits = plain;
    allXdrHalfUnits.xdrContent = 0x3F;
    // At 8192 the magnetic fields come out halved: 2402 gives 1201 and -617 gives -309, so the
    // half rounds away from zero.
    allXdrHalfUnits.magUnits = 8192;
    OutputStyle noXdr = plain;
    // With nothing selected the body still keeps the comma after its address.
    noXdr.xdrContent = 0;
    OutputStyle tiltRef = plain;
    // With the tilt reference, the last six RCD fields replace the set and reset triples and end
    // with tanP and tanR (-1430, -687).
    tiltRef.sendTiltRef = true;
    OutputStyle mils = plain;
    // In mils 118.0° becomes 2098 (118 × 6400 / 360 = 2097.8, rounded), -2.5° becomes -44 and 1.2°
    // becomes 21; ASCII ignores this and stays in degrees.
    mils.numbers.degrees = false;
    OutputStyle hex = plain;
    // Hexadecimal keeps tenths of a degree as four-digit 16-bit two's complement: 1180 is 049C,
    // -25 is FFE7, 12 is 000C.
    hex.numbers.decimal = false;
    Reading north = r;
    // 359.96 rounds to 360.0, which has to wrap to 0.0.
    north.heading = 359.96;
    Reading small = r;
    // 5.0 shows that ASCII adds no leading zeros.
    small.heading = 5.0;

    return {
        {"HDG with west variation", SentenceType::HDG, r, westVariation, "$HCHDG,123.4,0.0,E,5.5,W"},
        {"HDG with east deviation", SentenceType::HDG, r, eastDeviation, "$HCHDG,123.4,2.0,E,0.0,E"},
        {"HDG without heading", SentenceType::HDG, blank, plain, "$HCHDG,,0.0,E,0.0,E"},
        {"HDT", SentenceType::HDT, r, plain, "$HCHDT,118.0,T"},
        {"HDT without heading", SentenceType::HDT, blank, plain, "$HCHDT,,T"},
        {"XDR default content", SentenceType::XDR, r, plain,
         "$HCXDR,A,-2.5,D,PITCH,A,1.2,D,ROLL,G,2402,,MAGX,G,-617,,MAGY,G,8660,,MAGZ"},
        {"XDR pitch and roll", SentenceType::XDR, r, pitchRoll, "$HCXDR,A,-2.5,D,PITCH,A,1.2,D,ROLL"},
        {"XDR everything at half units", SentenceType::XDR, r, allXdrHalfUnits,
         "$HCXDR,A,-2.5,D,PITCH,A,1.2,D,ROLL,G,1201,,MAGX,G,-309,,MAGY,G,4330,,MAGZ,G,4550,,MAGT"},
        {"XDR with blanked pitch", SentenceType::XDR, blank, pitchRoll, "$HCXDR,A,,D,PITCH,A,1.2,D,ROLL"},
        {"XDR with nothing chosen", SentenceType::XDR, r, noXdr, "$HCXDR,"},
        {"HPR", SentenceType::HPR, r, plain, "$PKVXHPR,118.0,N,-2.5,N,1.2,N"},
        {"HPR alarms", SentenceType::HPR, blank, plain, "$PKVXHPR,,L,,P,1.2,O"},
        {"CCD", SentenceType::CCD, r, plain, "$PKVXCCD,-1430,-687,2402,-617,8660,9100,118.0"},
        {"CCD without heading", SentenceType::CCD, blank, plain, "$PKVXCCD,-1430,-687,2402,-617,8660,9100,"},
        {"RCD raw magnetics", SentenceType::RCD, r, plain,
         "$PKVXRCD,7841,8543,8360,8024,2539,-701,8712,-2265,533,-8608"},
        {"RCD extended tilt", SentenceType::RCD, r, tiltRef,
         "$PKVXRCD,7841,8543,8360,8024,-702,336,16384,16384,-1430,-687"},
        {"ASCII", SentenceType::ASCII, r, plain, "118.0"},
        {"ASCII one digit", SentenceType::ASCII, small, plain, "5.0"},
        {"ASCII rounds to north", SentenceType::ASCII, north, plain, "0.0"},
        {"ASCII without heading", SentenceType::ASCII, blank, plain, "---.-"},
        {"ASCII stays in degrees", SentenceType::ASCII, r, mils, "118.0"},
        {"HPR in mils", SentenceType::HPR, r, mils, "$PKVXHPR,2098,N,-44,N,21,N"},
        {"HPR in hexadecimal", SentenceType::HPR, r, hex, "$PKVXHPR,049C,N,FFE7,N,000C,N"},
        {"CCD in hexadecimal", SentenceType::CCD, r, hex, "$PKVXCCD,FA6A,FD51,0962,FD97,21D4,238C,049C"},
    };
}

TEST(Sentences, LayoutsAsTheHostReadsThem)
{
    for (const SentenceCase& c : sentenceCases())
        EXPECT_EQ(sentenceBody(c.type, c.reading, c.style), c.expected) << c.name;
}

// The body is "#!", the name and version text joined by a space, then a comma and the status byte
// as two hex digits; firmware 705 rewrites the revision to 7.05.
TEST(Sentences, VersionLineCarriesStatusBeforeChecksum)
{
    EXPECT_EQ(versionBody(Identity {}, 0x40), "#!Tarsel Rev 2.05 SC 11/20/01,40");
    EXPECT_EQ(versionBody(withFirmwareRev(Identity {}, 705), 0x00), "#!Tarsel Rev 7.05 SC 11/20/01,00");
}

// An empty string means acceptable; the second case shows the free text between revision and date
// may be absent, and the rejections cover an empty name, a name holding Rev, a version not
// starting with Rev, no '/' date, and a '*', which the checksum would take as the body's end.
TEST(Identity, ProblemsAreNamed)
{
    EXPECT_EQ(identityProblem(Identity {}), "");
    EXPECT_EQ(identityProblem({"Tarsel", "Rev 2.05 11/20/01"}), "");
    EXPECT_NE(identityProblem({"", "Rev 2.05 SC 11/20/01"}), "");
    EXPECT_NE(identityProblem({"Tarsel Rev", "Rev 2.05 SC 11/20/01"}), "");
    EXPECT_NE(identityProblem({"Tarsel", "Version 2.05 SC 11/20/01"}), "");
    EXPECT_NE(identityProblem({"Tarsel", "Rev 2.05 without a date"}), "");
    EXPECT_NE(identityProblem({"Tar*sel", "Rev 2.05 SC 11/20/01"}), "");
}

struct AngleCase {
    const char* text;
    NumberStyle style;
    std::optional<int> units;
};

TEST(Numbers, AnglesFromTheLine)
{
    // NumberStyle's first flag picks decimal over hexadecimal, its second degrees over mils.
    const NumberStyle degrees {true, true}, mils {true, false}, hexDegrees {false, true};
    // Degree text yields tenths, with an optional sign and at most one fractional digit, so
    // "12.34" and a lone "." fail; mils take whole numbers only; hexadecimal reads four digits as
    // 16-bit two's complement, FF85 being -123, and also takes a minus sign; an empty units means
    // rejection.
    const AngleCase cases[] = {
        {"12.3", degrees, 123}, {"-12.3", degrees, -123}, {"-0.5", degrees, -5}, {"0.5", degrees, 5},
        {"12", degrees, 120},   {"12.", degrees, 120},    {".5", degrees, 5},    {"+7.5", degrees, 75},
        {"12.34", degrees, {}}, {"1a.3", degrees, {}},    {"", degrees, {}},     {".", degrees, {}},
        {"--1", degrees, {}},   {"1600", mils, 1600},     {"-44", mils, -44},    {"1.5", mils, {}},
        {"FF85", hexDegrees, -123}, {"7B", hexDegrees, 123}, {"-7B", hexDegrees, -123}, {"12345", hexDegrees, {}},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(parseAngleUnits(c.text, c.style), c.units) << '"' << c.text << '"';
}

TEST(Numbers, AnglesToTheLineAndUnitConversions)
{
    // Degrees print with one decimal, so -5 tenths is "-0.5" and 0 is "0.0".
    EXPECT_EQ(formatAngleUnits(123, {true, true}), "12.3");
    EXPECT_EQ(formatAngleUnits(-5, {true, true}), "-0.5");
    EXPECT_EQ(formatAngleUnits(0, {true, true}), "0.0");
    EXPECT_EQ(formatAngleUnits(-44, {true, false}), "-44");
    EXPECT_EQ(formatAngleUnits(-123, {false, true}), "FF85");
    // Headings that round to a full circle wrap to 0: 359.96° rounds to 3600 tenths, 359.99° to
    // 6400 mils, and -0.04° rounds to 0.
    EXPECT_EQ(headingUnits(359.96, true), 0);
    EXPECT_EQ(headingUnits(-0.04, true), 0);
    EXPECT_EQ(headingUnits(90, false), 1600);
    EXPECT_EQ(headingUnits(359.99, false), 0);
    // Tenths survive the trip through the firmware's mils.
    for (int tenths = -1800; tenths <= 1800; ++tenths)
        ASSERT_EQ(milsToTenths(tenthsToMils(tenths)), tenths) << tenths;
}

TEST(Numbers, IntegersInEachRadix)
{
    EXPECT_EQ(parseInteger("123", true), 123);
    EXPECT_EQ(parseInteger("-123", true), -123);
    EXPECT_EQ(parseInteger("+5", true), 5);
    EXPECT_EQ(parseInteger("12a", true), std::nullopt);
    // Eight decimal digits are refused, as are five hexadecimal ones below; both return nullopt.
    EXPECT_EQ(parseInteger("12345678", true), std::nullopt);
    EXPECT_EQ(parseInteger("-", true), std::nullopt);
    EXPECT_EQ(parseInteger("ffFF", false), 0xFFFF);
    EXPECT_EQ(parseInteger("0B", false), 11);
    EXPECT_EQ(parseInteger("1G", false), std::nullopt);
    EXPECT_EQ(parseInteger("10000", false), std::nullopt);
    // A width pads hexadecimal with zeros, and negative values print as two's complement in that
    // width: -1 in four digits is FFFF.
    EXPECT_EQ(formatInteger(-1, false, 4), "FFFF");
    EXPECT_EQ(formatInteger(8, false, 2), "08");
    EXPECT_EQ(formatInteger(-32768, true), "-32768");
}

}  // namespace
