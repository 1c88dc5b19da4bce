// The host's requests byte for byte, the answers read back into values, and
// the list of decoded lines.

#include "orbisk/requests.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "orbisk/message_list.h"
#include "orbisk/module_frame.h"

using namespace orbisk;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the request's payload into a vector so EXPECT_EQ can compare it with a case's expected
// bytes and hex can print it.
Bytes bytesOf(const Request& r) { return Bytes(r.bytes().begin(), r.bytes().end()); }

// Writes each byte as two upper-case hex digits and a space, so {0x1C, 0x07} gives "1C 07 "; it is
// used only to show the bytes actually built when a case fails.
std::string hex(const Bytes& b)
{
    std::string s;
    // Four chars hold the two digits, the space and the null that snprintf always writes.
    char buf[4];
    for (std::uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

// Builds an answer as the readers receive it: the ID, a length equal to the payload size, and the
// payload copied into the front of the fixed payload array; the payload must fit that array, since
// std::copy does not check its end.
ModuleMessage message(std::uint16_t id, const Bytes& payload)
{
    ModuleMessage m;
    m.id = id;
    m.length = static_cast<std::uint16_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.payload.begin());
    return m;
}

}  // namespace

// Every request the window and the dialogs send: ID and payload as the
// module reads them. Angles: 10 degrees is 1820 counts (0x071C), -3.5 is
// -637 (0xFD83), 20 is 3640 (0x0E38).
TEST(Requests, EachBuilderGivesTheLayoutsBytes)
{
    // A name to tag failures, the built request, and the ID and payload bytes the module expects
    // for it.
    struct Case {
        const char* name;
        Request request;
        std::uint8_t id;
        Bytes payload;
    };
    // After the two flag bytes, the defaults payload carries these five values in this order, each
    // as two little-endian bytes; -1820 goes out as 0xE4 0xF8.
    const StartupValues all{-637, 1820, 3640, -1820, 145};
    // Multi-byte values are little-endian. writeOffsets takes azimuth, roll, pitch, which lands at
    // bytes 1, 3 and 5 after the flag byte. Reads send a zeroed payload the length of the matching
    // write, except the interval read, which sends 0xFFFF. The WMM year goes as one byte counted
    // from 2000: 2026 is 26, and 1999 becomes 0. Its three floats follow as little-endian IEEE
    // single precision.
    const Case cases[] = {
        {"version", request::version(), 195, {}},
        {"reset", request::resetModule(), 66, {}},
        {"self test", request::selfTest(), 72, {}},
        {"read offsets", request::readOffsets(), 80, {0, 0, 0, 0, 0, 0, 0}},
        {"write all offsets", request::writeOffsets({true, true, true}, 1820, -637, 3640), 80,
         {7, 0x1C, 0x07, 0x83, 0xFD, 0x38, 0x0E}},
        // Only the pitch is loaded; all three are sent all the same.
        {"write pitch offset", request::writeOffsets({false, false, true}, 1820, -637, 3640), 80,
         {4, 0x1C, 0x07, 0x83, 0xFD, 0x38, 0x0E}},
        {"write azimuth offset", request::writeOffsets({true, false, false}, 1, 2, 3), 80, {1, 1, 0, 2, 0, 3, 0}},
        {"write roll offset", request::writeOffsets({false, true, false}, 0, -1, 0), 80, {2, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"read declination", request::readDeclination(), 84, {0, 0, 0}},
        {"write declination west", request::writeDeclination(degreesToSignedCounts(-3.5)), 84, {1, 0x83, 0xFD}},
        {"write declination east", request::writeDeclination(1820), 84, {1, 0x1C, 0x07}},
        {"read interval", request::readOrientInterval(), 127, {0xFF, 0xFF}},
        {"write interval 145 ms", request::writeOrientInterval(145), 127, {145, 0}},
        {"write interval 1000 ms", request::writeOrientInterval(1000), 127, {0xE8, 0x03}},
        {"orientation off", request::writeOrientInterval(0), 127, {0, 0}},
        {"read start-up defaults", request::readStartupDefaults(), 102, Bytes(12, 0)},
        {"write every default", request::writeStartupDefaults({true, true, true, true, true}, all), 102,
         {0x1F, 0, 0x83, 0xFD, 0x1C, 0x07, 0x38, 0x0E, 0xE4, 0xF8, 145, 0}},
        // Declination is bit 0, azimuth 1, roll 2, pitch 3, interval 4;
        // fields whose bit is clear go as 0.
        {"write declination default", request::writeStartupDefaults({true, false, false, false, false}, all), 102,
         {0x01, 0, 0x83, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"write azimuth default", request::writeStartupDefaults({false, true, false, false, false}, all), 102,
         {0x02, 0, 0, 0, 0x1C, 0x07, 0, 0, 0, 0, 0, 0}},
        {"write roll default", request::writeStartupDefaults({false, false, true, false, false}, all), 102,
         {0x04, 0, 0, 0, 0, 0, 0, 0, 0xE4, 0xF8, 0, 0}},
        {"write pitch default", request::writeStartupDefaults({false, false, false, true, false}, all), 102,
         {0x08, 0, 0, 0, 0, 0, 0x38, 0x0E, 0, 0, 0, 0}},
        {"write interval default", request::writeStartupDefaults({false, false, false, false, true}, all), 102,
         {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 145, 0}},
        {"compensation start", request::compensation(CompensationCommand::Start), 114, {1}},
        {"compensation status", request::compensation(CompensationCommand::Status), 114, {2}},
        {"compensation abort", request::compensation(CompensationCommand::Abort), 114, {3}},
        {"compensation revert", request::compensation(CompensationCommand::Revert), 114, {4}},
        {"compensation parameters", request::compensationParameters(), 103, {}},
        // 2.5 = 0x40200000, -93.25 = 0xC2BA8000, 100 = 0x42C80000.
        {"world magnetic model", request::worldMagneticModel({31, 12, 2026, 2.5, -93.25, 100}), 85,
         {31, 12, 26, 0x00, 0x00, 0x20, 0x40, 0x00, 0x80, 0xBA, 0xC2, 0x00, 0x00, 0xC8, 0x42}},
        {"world magnetic model before 2000", request::worldMagneticModel({1, 1, 1999, 0, 0, 0}), 85,
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // EXPECT rather than ASSERT, so that every case is checked and reported even after one fails.
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.id, c.id) << c.name;
        EXPECT_EQ(bytesOf(c.request), c.payload) << c.name << ": " << hex(bytesOf(c.request));
    }
}

// OffsetFlags takes azimuth, roll, pitch for bits 0 to 2, matching the flag byte in the offset
// cases above.
TEST(Requests, FlagBitsPackAsTheModuleReadsThem)
{
    // A default-built flag set has every bit clear, so it packs to 0 and any() is false.
    EXPECT_EQ((OffsetFlags{}.bits()), 0);
    EXPECT_EQ((OffsetFlags{true, false, false}.bits()), 1);
    EXPECT_EQ((OffsetFlags{false, true, false}.bits()), 2);
    EXPECT_EQ((OffsetFlags{false, false, true}.bits()), 4);
    EXPECT_EQ((OffsetFlags{true, true, true}.bits()), 7);
    EXPECT_EQ((DefaultsFlags{}.bits()), 0);
    EXPECT_FALSE(DefaultsFlags{}.any());
    EXPECT_EQ((DefaultsFlags{true, false, false, false, false}.bits()), 0x01);
    EXPECT_EQ((DefaultsFlags{false, true, false, false, false}.bits()), 0x02);
    EXPECT_EQ((DefaultsFlags{false, false, true, false, false}.bits()), 0x04);
    EXPECT_EQ((DefaultsFlags{false, false, false, true, false}.bits()), 0x08);
    EXPECT_EQ((DefaultsFlags{false, false, false, false, true}.bits()), 0x10);
}

// The WMM request is the largest: 15 bytes make a 21-byte frame whose last
// byte is the 8-bit sum of the 20 before it.
TEST(Requests, WorldMagneticModelFrameIsTwentyOneBytes)
{
    // Day, month, year, then three floats that fill the twelve payload bytes after the date.
    const Request r = request::worldMagneticModel({2, 7, 2025, 38, -144, 21000});
    // The frame wraps the ID and payload; reading it back checks the header, the length and the
    // checksum position together.
    const RequestFrame f = encodeRequest(r.id, r.bytes());
    // ASSERT, because the checks below index up to byte 20 and would read past the frame if it
    // were shorter.
    ASSERT_EQ(f.size, 21u);
    // The frame opens with CR, LF and '~', then the ID (85) and the payload length (15): five
    // header bytes, fifteen payload bytes and one checksum byte make 21.
    EXPECT_EQ(f.bytes[0], 13);
    EXPECT_EQ(f.bytes[1], 10);
    EXPECT_EQ(f.bytes[2], '~');
    EXPECT_EQ(f.bytes[3], 85);
    EXPECT_EQ(f.bytes[4], 15);
    // The sum runs in unsigned int and the cast keeps its low byte, which is the 8-bit sum the
    // frame's last byte must equal.
    EXPECT_EQ(f.bytes[20], static_cast<std::uint8_t>(std::accumulate(f.bytes.begin(), f.bytes.begin() + 20, 0u)));
}

TEST(Answers, AreReadFromTheirLayouts)
{
    // Twelve bytes: 0x05, 0x01 read little-endian give 0x0105, and 0xFD read as a signed byte
    // gives -3.
    const auto version = readVersion(message(195, {2, 0, 14, 0, 0x05, 0x01, 42, 0, 0, 0, 0xFD, 1}));
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (VersionRecord{2, 14, 0x0105, 42, -3, 1}));

    // Byte 0 is the flag byte and is not part of the values; the three signed shorts follow in
    // azimuth, roll, pitch order.
    const auto offsets = readOffsets(message(80, {7, 0x1C, 0x07, 0x83, 0xFD, 0x38, 0x0E}));
    ASSERT_TRUE(offsets);
    EXPECT_EQ(offsets->azimuth, 1820);
    EXPECT_EQ(offsets->roll, -637);
    EXPECT_EQ(offsets->pitch, 3640);

    // The reader returns an optional, and comparing it with a plain value fails when it is empty;
    // byte 0 is skipped and bytes 1-2 give -637.
    EXPECT_EQ(readDeclination(message(84, {1, 0x83, 0xFD})), -637);
    EXPECT_EQ(readOrientInterval(message(127, {145, 0})), 145);

    // The result comes from byte 0; the five values come from bytes 2 to 11 in the same order
    // writeStartupDefaults puts them.
    const auto defaults = readStartupDefaults(message(102, {1, 0, 0x83, 0xFD, 0x1C, 0x07, 0x38, 0x0E, 0xE4, 0xF8, 145, 0}));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->result, 1);
    EXPECT_EQ(defaults->values, (StartupValues{-637, 1820, 3640, -1820, 145}));

    // Roll, pitch, then azimuth; azimuth must compare equal to 49152, so it is read without sign
    // extension, unlike roll's 0xF8E4, which reads as -1820.
    const auto orientation = readOrientation(message(112, {0xE4, 0xF8, 0x1C, 0x07, 0x00, 0xC0}));
    ASSERT_TRUE(orientation);
    EXPECT_EQ(orientation->roll, -1820);
    EXPECT_EQ(orientation->pitch, 1820);
    EXPECT_EQ(orientation->azimuth, 0xC000);  // 270 degrees

    // State is byte 0, byte 1 is not read into any field, the eight bins are bytes 2-9, the
    // computation is byte 10 and the quality is read from bytes 11-12.
    const auto comp = readCompensation(message(114, {1, 0, 1, 2, 3, 4, 5, 6, 7, 16, 40, 12, 0}));
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->state, 1);
    EXPECT_EQ(comp->bins, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 16}));
    EXPECT_EQ(comp->computation, 40);
    EXPECT_EQ(comp->quality, 12);

    // The state is byte 0, the declination is bytes 1-2, and the source name is the text from byte
    // 3 up to its terminating zero.
    const auto wmm = readWmm(message(85, {1, 0x83, 0xFD, 'W', 'M', 'M', 0}));
    ASSERT_TRUE(wmm);
    EXPECT_EQ(wmm->state, 1);
    EXPECT_EQ(wmm->declination, -637);
    EXPECT_EQ(wmm->source, "WMM");
}

// Each payload is one byte shorter than its reader's layout, so each reader turns down a short
// answer rather than read past its length.
TEST(Answers, TooShortOrAnotherIdGivesNothing)
{
    EXPECT_FALSE(readVersion(message(195, Bytes(11, 0))));
    // The length is right but the ID belongs to the offsets answer, so the version reader gives
    // nothing.
    EXPECT_FALSE(readVersion(message(80, Bytes(12, 0))));
    EXPECT_FALSE(readOffsets(message(80, Bytes(6, 0))));
    EXPECT_FALSE(readDeclination(message(84, Bytes(2, 0))));
    EXPECT_FALSE(readOrientInterval(message(127, Bytes(1, 0))));
    EXPECT_FALSE(readStartupDefaults(message(102, Bytes(11, 0))));
    EXPECT_FALSE(readOrientation(message(112, Bytes(5, 0))));
    EXPECT_FALSE(readCompensation(message(114, Bytes(12, 0))));
    EXPECT_FALSE(readWmm(message(85, Bytes(2, 0))));
}

// The list holds at most fifty lines; at(0) is the oldest and newest() is the last added.
TEST(MessageListRing, KeepsTheLastFiftyOldestFirst)
{
    MessageList list;
    EXPECT_TRUE(list.empty());
    for (int i = 1; i <= 50; ++i)
        list.add({"N", std::to_string(i)});
    EXPECT_EQ(list.size(), 50u);
    EXPECT_EQ(list.at(0).text, "1");
    EXPECT_EQ(list.newest().text, "50");
    // Line 51 overwrites line 1; 52 overwrites 2.
    list.add({"N", "51"});
    list.add({"N", "52"});
    // After two more adds the size stays 50 and indexing starts two lines later, so at(i) holds
    // line i + 3.
    EXPECT_EQ(list.size(), 50u);
    EXPECT_EQ(list.at(0).text, "3");
    EXPECT_EQ(list.at(49).text, "52");
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(list.at(i).text, std::to_string(i + 3));
    // After clear, the next add is at(0) again, so the ring's start and count both reset.
    list.clear();
    EXPECT_TRUE(list.empty());
    list.add({"N", "x"});
    EXPECT_EQ(list.at(0).text, "x");
}

// ID 126 is the debug answer: byte 0 picks shorts (0) or floats (1), byte 1 is the type letter,
// and the values follow as little-endian data, 0x3FC00000 being 1.5; other IDs, such as the
// orientation answer 112, give no text.
TEST(LogText, OnlyDebugMessagesWriteTheirText)
{
    // Shorts as "%d(%04X)", floats as "%.6G".
    EXPECT_EQ(logTextOf(message(126, {0, 'A', 0xFF, 0xFF, 2, 0})), "Type=A  -1(FFFF)  2(0002)");
    EXPECT_EQ(logTextOf(message(126, {1, 'f', 0x00, 0x00, 0xC0, 0x3F})), "Type=f  1.5");
    EXPECT_FALSE(logTextOf(message(112, Bytes(6, 0))));
    EXPECT_FALSE(logTextOf(message(32, {'$'})));
}
