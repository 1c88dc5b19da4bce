/*
 * Checks how decodeMessage turns each module message into a display name and one line of text,
 * using payloads built byte by byte in little-endian order. One parameterized test runs a table of
 * cases that fixes the exact text for the shown IDs and for their edge values. Further tests cut
 * each layout one byte short to get a hex dump of what arrived, match minimumPayload to each
 * layout, bound a too-large length by the buffer, and confirm that other IDs decode to nothing.
 * Every message fills the bytes past its payload with 'Z', so a read beyond the stated length
 * would show up in the text. Last, the angle conversions are checked for truncation toward zero
 * and wrap at a full circle.
 */
#include "orbisk/message_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbisk;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian payload building for the table below.
class P {
public:
    // Keeps the low eight bits of v, so u8(-3) stores 253.
    P& u8(int v)
    {
        m_b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Low byte, then high byte. Values above 0x7FFF, such as 49152 or 32768, pass as their bit
    // pattern.
    P& i16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Low 16-bit half first, so i32(45296), which is 0xB0F0, gives the bytes 0xF0, 0xB0, 0x00,
    // 0x00.
    P& i32(std::int32_t v) { return i16(v & 0xFFFF).i16((v >> 16) & 0xFFFF); }
    // Packs the float's bit pattern through i32, so its bytes come out little-endian on any host.
    P& f32(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return i32(static_cast<std::int32_t>(bits));
    }
    // Writes the raw characters with no terminator; cases add u8(0) where they want one.
    P& str(const std::string& s)
    {
        for (char c : s)
            u8(static_cast<unsigned char>(c));
        return *this;
    }
    P& zeros(int n)
    {
        for (int i = 0; i < n; ++i)
            u8(0);
        return *this;
    }
    // The implicit conversion lets a P() chain stand wherever a Bytes is expected.
    operator Bytes() const { return m_b; }

private:
    Bytes m_b;
};

// A message whose buffer past the payload is filled with 'Z', so a read past
// the end shows in the text.
ModuleMessage message(std::uint16_t id, const Bytes& payload)
{
    ModuleMessage m;
    m.id = id;
    // length is taken from the payload's size, so a case controls it only through the bytes it
    // builds.
    m.length = static_cast<std::uint16_t>(payload.size());
    // The fill comes before the copy, so only the bytes past the payload keep the 'Z'.
    m.payload.fill('Z');
    std::copy(payload.begin(), payload.end(), m.payload.begin());
    return m;
}

// name also becomes the generated test name, so it must be unique and use only letters, digits and
// underscores.
struct LineCase {
    const char* name;
    std::uint16_t id;
    Bytes payload;
    const char* expectedName;
    const char* expectedText;
};

// gtest prints a failing case by its name instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Some cases pin limits. DGPSCT firmware text stops at 20 characters, at a NUL or at the payload's
// end. DBUG shows at most eight shorts and drops an odd trailing byte, and here four of five
// floats appear. DORIENT adds raw vectors at 18 bytes but not at 17. DVRSN axis codes 0 and -4
// show as "?".
class DisplayText : public ::testing::TestWithParam<LineCase> {};

TEST_P(DisplayText, IsExact)
{
    const LineCase& c = GetParam();
    // The optional must hold a line; then both the name and the full text must match exactly.
    const auto line = decodeMessage(message(c.id, c.payload));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->name, c.expectedName);
    EXPECT_EQ(line->text, c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    EveryId, DisplayText,
    ::testing::Values(
        LineCase{"DVRSN", 195, P().i16(2).i16(5).i16(0x0105).i32(42).u8(-3).u8(1), "DVRSN",
                 "Vrsn=2.05  Opts=0x0105  Ser.#=42  Up=-Z  Fwd=X"},
        LineCase{"DVRSN_OddAxes", 195, P().i16(1).i16(10).i16(0).i32(-1).u8(0).u8(-4), "DVRSN",
                 "Vrsn=1.10  Opts=0x0000  Ser.#=-1  Up=?  Fwd=?"},
        LineCase{"DPOWER", 68, P().str("NAV MODULE READY").u8(0).str("after"), "DPOWER", "NAV MODULE READY"},
        LineCase{"DPOWER_NoNul", 68, P().str("ABC"), "DPOWER", "ABC"},
        LineCase{"DZDR", 86, P().u8(1).u8(2), "DZDR", ""},
        LineCase{"DPOSN", 87,
                 P().u8(5).i32(12345).i32(-2500).f32(44.5f).f32(-93.25f).i16(260).i16(49152).i16(4).i16(1234),
                 "DPOSN", "rate=5  N=12.3  E=-2.5  Lat=44.50000  Lon=-93.25000  alt=260  Hdg=270.0  epe=4  steps=1234"},
        LineCase{"DINICAL", 80, P().u8(0).i16(-637).i16(182).i16(0), "DINICAL",
                 "body offset=-3.5  roll offset=1.0  pitch offset=0.0"},
        LineCase{"DINIP", 82, P().u8(0).f32(1).f32(2), "DINIP", ""},
        LineCase{"DINIA", 83, P().u8(0).i16(1500), "DINIA", "altitude=1500"},
        LineCase{"DIMVAR", 84, P().u8(0).i16(-1092), "DIMVAR", "magnetic declination=-6.0"},
        LineCase{"DFCTRY_On", 74, P().u8(1), "DFCTRY", "Factory mode on"},
        LineCase{"DFCTRY_Off", 74, P().u8(0), "DFCTRY", "Factory mode off"},
        LineCase{"DCCTBL_FlagOnly", 101, P().u8(1), "DCCTBL", "Success"},
        LineCase{"DCCTBL_WithData", 101, P().u8(0).u8(7).u8(1).u8(2).u8(3), "DCCTBL",
                 "Fail  Page 7  <3 bytes of data>"},
        LineCase{"DCCTBL_PageOnly", 101, P().u8(1).u8(12), "DCCTBL", "Success  Page 12  <0 bytes of data>"},
        LineCase{"DSTAT", 73, P().i16(215).i16(8192).i16(-20), "DSTAT", "Temp=21.5  Hdg=45.0  Alt=-20"},
        LineCase{"DRAWD", 100, P().i16(10).i16(-20).i16(-1000).zeros(12).i16(150).i16(-30).i16(480).zeros(12)
                                   .i16(215).i16(260).i16(32768),
                 "DRAWD", "Acc=(10, -20, -1000)  Mag=(150, -30, 480)  Temp=21.5  Alt=260  Hdg=180.0"},
        LineCase{"DGPVT", 95, P().u8(2).f32(44.98f).f32(-93.27f).i16(3).i16(9).i16(7).i16(260).i32(45296), "DGPVT",
                 "Precise  UTC=12:34:56  Lat=44.98000  Lon=-93.27000  EPE=3  HDOP=0.9  SatCnt=7  Alt=260"},
        LineCase{"DGPVT_Coarse", 95, P().u8(1).f32(0).f32(0).i16(30).i16(25).i16(4).i16(0).i32(0), "DGPVT",
                 "Coarse  UTC=0:00:00  Lat=0.00000  Lon=0.00000  EPE=30  HDOP=2.5  SatCnt=4  Alt=0"},
        LineCase{"DGPVT_Invalid", 95, P().u8(3).f32(0).f32(0).i16(0).i16(0).i16(0).i16(0).i32(86399), "DGPVT",
                 "Invalid  UTC=23:59:59  Lat=0.00000  Lon=0.00000  EPE=0  HDOP=0.0  SatCnt=0  Alt=0"},
        LineCase{"DOBSR", 89, P().u8(200).f32(1.5f).f32(2.25f).i16(10).i16(-5).i16(3), "DOBSR",
                 "Req=200  Lat=1.50000  Lon=2.25000  EPE=10  Alt=-5  EVE=3"},
        LineCase{"DGPSCT_Active", 94, P().u8(1).u8(0).u8(1).u8(50).str("GPS 3.10").u8(0), "DGPSCT",
                 "Status=1  Error=0  Active  DutyCycle=50%  FirmVer=GPS 3.10"},
        LineCase{"DGPSCT_Sleeping", 94, P().u8(2).u8(1).u8(0).u8(10), "DGPSCT",
                 "Status=2  Error=1  Sleeping  DutyCycle=10%"},
        LineCase{"DGPSCT_StatusZero", 94, P().u8(0).u8(2).u8(1).u8(50).u8(0), "DGPSCT", "Status=0  Error=2"},
        LineCase{"DGPSCT_FirmwareCutAtTwenty", 94, P().u8(0).u8(0).u8(0).u8(0).str("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                 "DGPSCT", "Status=0  Error=0  FirmVer=ABCDEFGHIJKLMNOPQRST"},
        LineCase{"DGPSCT_FirmwareEndsWithThePayload", 94, P().u8(0).u8(0).u8(0).u8(0).str("V12"), "DGPSCT",
                 "Status=0  Error=0  FirmVer=V12"},
        LineCase{"DPED", 78, P().u8(1).u8(0), "DPED", "Running on, Side/Back off"},
        LineCase{"DPED_Other", 78, P().u8(0).u8(1), "DPED", "Running off, Side/Back on"},
        LineCase{"DBUG_Floats", 126, P().u8(1).str("F").f32(1.5f).f32(-0.25f).f32(1e7f).f32(3.0f).f32(9.0f), "DBUG",
                 "Type=F  1.5  -0.25  1E+07  3"},
        LineCase{"DBUG_Shorts", 126, P().u8(0).str("S").i16(1).i16(-1).i16(300).u8(9), "DBUG",
                 "Type=S  1(0001)  -1(FFFF)  300(012C)"},
        LineCase{"DBUG_AtMostEightShorts", 126, P().u8(0).str("T").i16(1).i16(2).i16(3).i16(4).i16(5).i16(6).i16(7)
                                                   .i16(8).i16(9),
                 "DBUG", "Type=T  1(0001)  2(0002)  3(0003)  4(0004)  5(0005)  6(0006)  7(0007)  8(0008)"},
        LineCase{"DBUG_NoValues", 126, P().u8(1).str("E").u8(1).u8(2).u8(3), "DBUG", "Type=E"},
        LineCase{"DTEST_Passed", 72, P().i16(0), "DTEST", "All passed"},
        LineCase{"DTEST_Failed", 72, P().i16(0x0105), "DTEST", "Results=0x0105"},
        LineCase{"DBAUD", 71, P().u8(2), "DBAUD", "19200"},
        LineCase{"DBAUD_First", 71, P().u8(0), "DBAUD", "4800"},
        LineCase{"DBAUD_Unknown", 71, P().u8(4), "DBAUD", "???"},
        LineCase{"DSDFLT", 102, P().u8(1).u8(0).i16(910).i16(0).i16(-182).i16(364).i16(100), "DSDFLT",
                 "Result=0x01  MagDecl=5.0  BOffset=0.0  POffset=-1.0  ROffset=2.0  DORIENTIntrvl=100"},
        LineCase{"DMCALP", 103, P().i16(128).i16(300).i16(-200).i16(0).i16(1800).i16(5000).i16(-1092).i16(0).i16(36),
                 "DMCALP", "N=128  A=300  B=-200  C=0  F0=1800  F1=5000  MagDecl=-6.0  MagOffset=0.0  RMS=36"},
        LineCase{"DSVCAL_Success", 105, P().u8(1), "DSVCAL", "Success"},
        LineCase{"DSVCAL_Failure", 105, P().u8(0), "DSVCAL", "Failure"},
        LineCase{"DORIENT", 112, P().i16(910).i16(-364).i16(49152), "DORIENT", "Roll=5.0  Pitch=-2.0  Azimuth=270.0"},
        LineCase{"DORIENT_Raw", 112, P().i16(0).i16(0).i16(0).i16(1).i16(2).i16(3).i16(-4).i16(5).i16(-6), "DORIENT",
                 "Roll=0.0  Pitch=0.0  Azimuth=0.0  RFUAcc=1,2,3  RFUMag=-4,5,-6"},
        LineCase{"DORIENT_SeventeenBytesNoRaw", 112, P().i16(0).i16(0).i16(0).zeros(11), "DORIENT",
                 "Roll=0.0  Pitch=0.0  Azimuth=0.0"},
        LineCase{"DORRATE", 127, P().i16(100), "DORRATE", "DORIENT interval=100 msec"},
        LineCase{"DRMC", 113, P().i32(3723).str("A").f32(10.5f).f32(-20.25f).i16(5).f32(12.5f).i16(16384).u8(13)
                                  .u8(12).u8(5),
                 "DRMC", "Stat=A  12/13/05  1:02:03  Lat=10.50000  Lon=-20.25000  EPE=5  Azim=90.0  Speed=12.5"},
        LineCase{"DMCAL_Collecting", 114, P().u8(1).u8(0).u8(16).u8(16).u8(3).zeros(4).u8(1).u8(0).i16(0), "DMCAL",
                 "State=get data  Status=0  Bins=16,16,3,0,0,0,0,1  Comp=0  Qual=0"},
        LineCase{"DMCAL_OldBetter", 114, P().u8(0).u8(6).u8(16).u8(16).u8(16).u8(16).u8(16).u8(16).u8(16).u8(16)
                                         .u8(100).i16(12),
                 "DMCAL", "State=off  Status=6  Bins=16,16,16,16,16,16,16,16  Comp=100  Qual=12"},
        LineCase{"DMCAL_Compute", 114, P().u8(2).u8(0).zeros(8).u8(40).i16(0), "DMCAL",
                 "State=compute  Status=0  Bins=0,0,0,0,0,0,0,0  Comp=40  Qual=0"},
        LineCase{"DMCAL_Abort", 114, P().u8(3).u8(0).zeros(8).u8(0).i16(0), "DMCAL",
                 "State=abort  Status=0  Bins=0,0,0,0,0,0,0,0  Comp=0  Qual=0"},
        LineCase{"DMCAL_UnknownState", 114, P().u8(9).u8(0).zeros(8).u8(0).i16(-1), "DMCAL",
                 "State=???  Status=0  Bins=0,0,0,0,0,0,0,0  Comp=0  Qual=-1"},
        LineCase{"DWMM", 85, P().u8(1).i16(91).str("WMM-2025").u8(0), "DWMM",
                 "state=1  MagDecl=0.499878  Source=WMM-2025"},
        LineCase{"DWMM_SourceEndsWithThePayload", 85, P().u8(0).i16(-91).str("WMM"), "DWMM",
                 "state=0  MagDecl=-0.499878  Source=WMM"},
        LineCase{"NMEA", 32, P().str("$HCHDT,45.0,T*18"), "NMEA", "$HCHDT,45.0,T*18"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each layout cut one byte short: the line says so and shows what came.
TEST(DisplayText, ShortPayloadsNeverReadPastTheMessage)
{
    // IDs whose layout needs at least one byte. Each gets a payload one byte short, filled with
    // 0xA0, 0xA1 and so on, so the dump shows the byte order.
    for (std::uint16_t id : {195, 87, 80, 83, 84, 74, 101, 73, 100, 95, 89, 94, 78, 126, 72, 71, 102, 103, 105,
                             112, 127, 113, 114, 85}) {
        // minimumPayload is the number of bytes the layout reads; the next line requires it to be
        // positive for these IDs.
        const std::size_t need = minimumPayload(id);
        ASSERT_GT(need, 0u) << id;
        Bytes payload(need - 1);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<std::uint8_t>(0xA0 + i);
        const auto line = decodeMessage(message(id, payload));
        ASSERT_TRUE(line.has_value()) << id;
        // Expected form: for DTEST (72, need 2) the single byte 0xA0 gives "Short payload (1 of 2
        // bytes): A0".
        std::string expected = "Short payload (" + std::to_string(need - 1) + " of " + std::to_string(need) +
                               " bytes):";
        for (std::uint8_t b : payload) {
            // Four characters hold the space, two hex digits and the NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            expected += hex;
        }
        EXPECT_EQ(line->text, expected) << line->name;
        // A full payload gives the real text instead.
        payload.push_back(0);
        EXPECT_EQ(decodeMessage(message(id, payload))->text.rfind("Short payload", 0), std::string::npos) << id;
    }
}

TEST(DisplayText, MinimumLengthsFollowTheLayouts)
{
    // The furthest byte each layout reads, plus one.
    const std::pair<std::uint16_t, std::size_t> layouts[] = {
        {195, 12}, {87, 25}, {80, 7}, {83, 3}, {84, 3}, {73, 6}, {100, 42}, {95, 21}, {89, 15}, {94, 4},
        {102, 12}, {103, 18}, {112, 6}, {113, 24}, {114, 13}, {85, 3}, {126, 2}, {72, 2}, {127, 2}, {78, 2},
        {68, 0}, {86, 0}, {82, 0}, {32, 0}};
    for (const auto& [id, length] : layouts)
        EXPECT_EQ(minimumPayload(id), length) << id;
}

TEST(DisplayText, LengthBeyondTheBufferIsBoundedByIt)
{
    // The buffer is filled with kCapacity 'A' characters and no NUL, and length is then set to
    // 200.
    ModuleMessage m = message(68, Bytes(ModuleMessage::kCapacity, 'A'));
    m.length = 200;
    // The DPOWER text stops at the buffer's end, giving exactly kCapacity characters.
    EXPECT_EQ(decodeMessage(m)->text, std::string(ModuleMessage::kCapacity, 'A'));
}

TEST(DisplayText, OtherIdsAreNotShown)
{
    // These IDs yield no line, even with a 20-byte payload.
    for (std::uint16_t id : {0, 66, 79, 200, 255, 1000})
        EXPECT_FALSE(decodeMessage(message(id, Bytes(20, 1))).has_value()) << id;
    // messageName gives nullptr for an unshown ID and the display name for a shown one.
    EXPECT_EQ(messageName(66), nullptr);
    EXPECT_STREQ(messageName(112), "DORIENT");
}

TEST(AngleCounts, TypedDegreesTruncateTowardZeroAndWrap)
{
    // -3.5 × 65536/360 = -637.16, cut toward zero to -637; the cast compares the result as a
    // signed 16-bit value.
    EXPECT_EQ(static_cast<std::int16_t>(degreesToCounts(-3.5)), -637);
    EXPECT_EQ(degreesToCounts(3.5), 637);
    // -0.004 × 65536/360 = -0.73, truncated to 0 rather than rounded to -1.
    EXPECT_EQ(degreesToCounts(-0.004), 0);
    // 180 × 65536/360 = 32768 exactly, so the value must not be held as a signed 16-bit number
    // here.
    EXPECT_EQ(degreesToCounts(180.0), 0x8000);
    // 359.99 gives 65534.18, truncated to 65534, just short of wrapping to 0.
    EXPECT_EQ(degreesToCounts(359.99), 65534);
    // The same formula is applied to signed and unsigned counts: -8192 signed is -45.0, while
    // 49152 unsigned is 270.0.
    EXPECT_DOUBLE_EQ(countsToDegrees(static_cast<std::int16_t>(-8192)), -45.0);
    EXPECT_DOUBLE_EQ(countsToDegrees(static_cast<std::uint16_t>(49152)), 270.0);
}

}  // namespace
