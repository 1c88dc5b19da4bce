/*
 * Tests the host's request encoder and two byte-at-a-time recognisers. One recogniser reads module
 * frames: CR, LF, '~', id, length, payload and a sum byte. The other reads NMEA sentences checked
 * by two hex digits. The helpers build frames and sums themselves, so each expectation stands
 * apart from the code under test. feedAll pushes every byte through a fresh recogniser and
 * collects each completed message as its id and a copy of its payload. Tables cover lengths, wrong
 * sums, restarts on CR or '$', and noise; single tests cover the CR's tick, long sentences, real
 * device logs and random bytes.
 */
#include "orbisk/module_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace orbisk;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A module frame with its sum, built here independently of the code under test.
Bytes frame(std::uint8_t id, const Bytes& payload, int sumError = 0)
{
    // The header is CR, LF, '~', id and a one-byte length, so every payload built here stays well
    // under 256 bytes.
    Bytes f = {13, 10, '~', id, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    // The sum runs over the header and payload, and only its low byte is appended. For example, id
    // 195 with an empty payload gives 13+10+126+195 = 344, so the sum byte is 88.
    const unsigned sum = std::accumulate(f.begin(), f.end(), 0u);
    // sumError shifts the sum byte. A negative value wraps as unsigned and is then cut to 8 bits,
    // so -1 gives (sum-1) mod 256.
    f.push_back(static_cast<std::uint8_t>(sum + static_cast<unsigned>(sumError)));
    return f;
}

// Concatenation takes the left side by value, so chains like a + b + c build one stream without
// changing their inputs.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A payload whose frame sum comes out as `want`, by the choice of its last byte.
Bytes payloadForSum(std::uint8_t id, std::size_t length, std::uint8_t want)
{
    // Length must be at least 1, because the last byte is adjusted below.
    Bytes p(length, 0x21);
    const Bytes f = frame(id, p);
    // The sum is linear mod 256, so moving the last payload byte by d moves the sum byte by d.
    // Example: if the sum came out 20 and want is 12, 0x21 becomes 0x19 and the sum becomes 12.
    p.back() = static_cast<std::uint8_t>(p.back() + (want - f.back()));
    return p;
}

struct Delivered {
    std::uint16_t id;
    Bytes payload;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of delivered messages.
    bool operator==(const Delivered&) const = default;
};

// Lets gtest print a mismatching message as its id and payload bytes instead of raw memory.
std::ostream& operator<<(std::ostream& os, const Delivered& d)
{
    os << "id " << d.id << " [";
    for (std::uint8_t b : d.payload)
        os << ' ' << static_cast<int>(b);
    return os << " ]";
}

template <typename Recogniser>
std::vector<Delivered> feedAll(const Bytes& bytes)
{
    // Each call uses a fresh recogniser, so no state carries over between cases.
    Recogniser r;
    std::vector<Delivered> out;
    for (std::uint8_t b : bytes)
        if (r.feed(b, 0)) {
            // The payload is copied at once, before the next byte is fed.
            const auto got = r.message().bytes();
            out.push_back({r.message().id, Bytes(got.begin(), got.end())});
        }
    return out;
}

}  // namespace

// --- the host's frame ------------------------------------------------------

TEST(RequestFrame, WmmRequestIsTwentyOneBytesEndingInTheSumOfTheFirstTwenty)
{
    const Bytes payload = {13, 12, 25, 0x00, 0x00, 0x2C, 0x42, 0x00, 0x00, 0xBA, 0x42, 0x00, 0x00, 0x7E, 0x43};
    // 15 payload bytes plus the 5-byte header and 1 sum byte give 21.
    const RequestFrame f = encodeRequest(85, payload);
    ASSERT_EQ(f.size, 21u);
    const auto bytes = f.view();
    EXPECT_EQ((Bytes{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]}), (Bytes{13, 10, '~', 85, 15}));
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin() + 5));
    const unsigned sum = std::accumulate(bytes.begin(), bytes.begin() + 20, 0u);
    // The last byte is the first 20 bytes summed mod 256, the same rule the frame helper uses.
    EXPECT_EQ(bytes[20], sum % 256);
}

TEST(RequestFrame, LengthLimits)
{
    // The smallest request is the header plus the sum byte, 6 bytes.
    EXPECT_EQ(encodeRequest(195, {}).size, 6u);
    EXPECT_EQ(encodeRequest(195, {}).view().back(), (13 + 10 + '~' + 195) % 256);
    // 66 payload bytes give 5+66+1 = 72, the largest request accepted.
    EXPECT_EQ(encodeRequest(1, Bytes(66, 0xFF)).size, 72u);
    // One byte more is refused, and the refusal shows as a size of 0.
    EXPECT_EQ(encodeRequest(1, Bytes(67, 0)).size, 0u);
}

// --- module frames ---------------------------------------------------------

struct FrameCase {
    const char* name;
    Bytes input;
    std::vector<Delivered> expected;
};

// gtest prints the parameter by its name instead of dumping its bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameRecognition : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRecognition, DeliversExactlyTheGoodFrames)
{
    EXPECT_EQ(feedAll<FrameRecogniser>(GetParam().input), GetParam().expected);
}

// The naming lambda turns each case's name into its test name, so failures read as
// Table/FrameRecognition.Good and so on.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameRecognition,
    ::testing::Values(
        FrameCase{"Good", frame(112, {1, 2, 3, 4, 5, 6}), {{112, {1, 2, 3, 4, 5, 6}}}},
        FrameCase{"Empty", frame(86, {}), {{86, {}}}},
        FrameCase{"LengthEightyIsAccepted", frame(126, Bytes(80, 7)), {{126, Bytes(80, 7)}}},
        // Abandoned at the length byte: none of its 81 bytes counts, the next frame does.
        FrameCase{"LengthEightyOneAbandoned", Bytes{13, 10, '~', 126, 81} + Bytes(81, 7) + frame(72, {0, 0}),
                  {{72, {0, 0}}}},
        FrameCase{"LengthTwoHundredAbandoned", Bytes{13, 10, '~', 126, 200} + frame(72, {1, 0}), {{72, {1, 0}}}},
        FrameCase{"SumOffByOneDropped", frame(84, {1, 2, 3}, +1) + frame(84, {1, 2, 3}), {{84, {1, 2, 3}}}},
        FrameCase{"SumOffByMinusOneDropped", frame(84, {1, 2, 3}, -1), {}},
        // The wrong sum byte is a CR: it starts the next frame at once.
        FrameCase{"BadSumThatIsACrStartsTheNextFrame",
                  [] {
                      // The payload is chosen so that the correct sum byte is 12.
                      const Bytes p = payloadForSum(84, 3, 12);
                      Bytes bad = frame(84, p);
                      bad.back() = 13;  // the right sum is 12: off by one
                      const Bytes next = frame(127, {100, 0});
                      // The next frame goes in without its leading CR, so it is only found if the
                      // wrong sum byte 13 is itself taken as a CR.
                      return bad + Bytes(next.begin() + 1, next.end());
                  }(),
                  {{127, {100, 0}}}},
        // A good frame whose sum is 13 is delivered, and that CR starts the next one.
        FrameCase{"GoodSumThatIsACrAlsoStartsTheNextFrame",
                  [] {
                      // The payload is chosen so that the good frame's sum byte is 13, a CR.
                      const Bytes p = payloadForSum(80, 7, 13);
                      const Bytes next = frame(84, {0, 9, 0});
                      // The next frame again lacks its own CR and relies on the sum byte to start
                      // it.
                      return frame(80, p) + Bytes(next.begin() + 1, next.end());
                  }(),
                  {{80, payloadForSum(80, 7, 13)}, {84, {0, 9, 0}}}},
        FrameCase{"CrWhereLfBelongsRestarts", Bytes{13} + frame(73, {1, 2, 3, 4, 5, 6}), {{73, {1, 2, 3, 4, 5, 6}}}},
        FrameCase{"WrongMarkAbandons", Bytes{13, 10, '#', 73, 0, 0} + frame(73, {}), {{73, {}}}},
        FrameCase{"NoiseBetweenFrames", text("junk\n~~") + frame(71, {1}) + Bytes{0, 255, 10} + frame(71, {2}),
                  {{71, {1}}, {71, {2}}}},
        FrameCase{"PayloadMayHoldFrameBytes", frame(126, {13, 10, '~', 13, 13}), {{126, {13, 10, '~', 13, 13}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame cut short swallows the start of the next one as payload, so
// neither is delivered; the frame after that is.
TEST(FrameRecogniser, CutFrameCostsTheNextButNotTheOneAfter)
{
    // The length says 6 but only 1, 2 follow, so 13, 10, '~', 112 of the next frame fill the
    // payload. Its 6 then stands as the sum, but the true sum is 531 mod 256 = 19, so it is
    // dropped. The zeros and the second sum byte (11) are noise, and frame 72 is found.
    const Bytes input = Bytes{13, 10, '~', 112, 6, 1, 2} + frame(112, {0, 0, 0, 0, 0, 0}) + frame(72, {0, 0});
    EXPECT_EQ(feedAll<FrameRecogniser>(input), (std::vector<Delivered>{{72, {0, 0}}}));
}

TEST(FrameRecogniser, TickIsWhenTheCrArrived)
{
    FrameRecogniser r;
    const Bytes f = frame(72, {0, 0});
    std::uint32_t tick = 1000;
    bool done = false;
    // The tick rises with each byte: the CR gets 1000 and the sum byte 1005.
    for (std::uint8_t b : f)
        done = r.feed(b, tick++);
    ASSERT_TRUE(done);
    // The delivered tick is the CR's, not that of the byte that completed the frame.
    EXPECT_EQ(r.message().tick, 1000u);
}

// --- NMEA sentences ----------------------------------------------------------

struct SentenceCase {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
};

void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.name; }

class SentenceRecognition : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(SentenceRecognition, DeliversExactlyTheCheckedSentences)
{
    std::vector<Delivered> expected;
    for (const std::string& s : GetParam().expected)
        expected.push_back({msg::NMEA, text(s)});
    // The delivered payload is the sentence text without CR LF.
    EXPECT_EQ(feedAll<NmeaRecogniser>(text(GetParam().input)), expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SentenceRecognition,
    ::testing::Values(
        SentenceCase{"UpperCaseDigits", "$HCHDG,101.1,,,7.1,W*3C\r\n", {"$HCHDG,101.1,,,7.1,W*3C"}},
        SentenceCase{"LowerCaseDigits", "$HCHDG,101.1,,,7.1,W*3c\r\n", {"$HCHDG,101.1,,,7.1,W*3c"}},
        SentenceCase{"WrongDigits", "$HCHDG,101.1,,,7.1,W*3D\r\n", {}},
        SentenceCase{"NotHex", "$HCHDG,101.1,,,7.1,W*3G\r\n", {}},
        SentenceCase{"ControlCharacterBeforeStar", "$HCHDG,101.1,,\t,7.1,W*35\r\n", {}},
        SentenceCase{"ByteAbove127", "$HCHDG,101.1,,,7.1,\xC0W*FC\r\n", {}},
        SentenceCase{"DollarRestarts", "$HCHD$HCHDT,45.0,T*18\r\n", {"$HCHDT,45.0,T*18"}},
        SentenceCase{"DollarInTheCheckDigitsRestarts", "$HCHDT,45.0,T*1$HCHDT,45.0,T*18", {"$HCHDT,45.0,T*18"}},
        SentenceCase{"NoCrLfNeeded", "$HCHDT,45.0,T*18$HCHDT,45.0,T*18", {"$HCHDT,45.0,T*18", "$HCHDT,45.0,T*18"}},
        SentenceCase{"EmptyBody", "$*00", {"$*00"}},
        SentenceCase{"NoiseAround", "xx\r\n*12$HCHDT,45.0,T*18\r\nyy", {"$HCHDT,45.0,T*18"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NmeaRecogniser, LongSentenceKeepsEightyCharactersButChecksThemAll)
{
    std::string body = "PXXX,";
    // "PXXX," plus whole blocks of ten digits stops at 125 characters, well past the 80 that are
    // kept.
    while (body.size() < 120)
        body += "0123456789";
    std::uint8_t x = 0;
    for (char c : body)
        x ^= static_cast<std::uint8_t>(c);
    char digits[3];
    // Two upper-case hex digits and a NUL fit the 3-byte buffer.
    std::snprintf(digits, sizeof digits, "%02X", x);
    const std::string sentence = "$" + body + "*" + digits;

    const auto got = feedAll<NmeaRecogniser>(text(sentence + "\r\n"));
    ASSERT_EQ(got.size(), 1u);
    // The first 80 characters ('$' and 79 body characters) are kept, and the check digits are
    // appended after a '*'.
    EXPECT_EQ(std::string(got[0].payload.begin(), got[0].payload.end()), sentence.substr(0, 80) + "*" + digits);

    // One character changed past the kept part still fails the check.
    std::string spoiled = sentence;
    // Index 100 lies past the kept 80 characters, yet flipping its low bit changes the XOR. No CR
    // LF follows, since a sentence ends at its digits.
    spoiled[100] ^= 1;
    EXPECT_TRUE(feedAll<NmeaRecogniser>(text(spoiled)).empty());
}

// Sentences copied from real devices: every one of them is checked good and
// comes out as its own text.
TEST(NmeaRecogniser, RealDeviceLogsComeThroughWhole)
{
    for (const char* file : {"gpsd_bundg_zeus_9.hdg_xdr.nmea", "gpsd_pypilot.nmea", "gpsd_tnt-revolution.nmea"}) {
        // SHARED_DATA_DIR comes from the build. The file is read as binary so its CR LF pairs
        // reach the recogniser unchanged.
        std::ifstream in(std::string(SHARED_DATA_DIR) + "/nmea/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::stringstream all;
        all << in.rdbuf();
        std::vector<Delivered> expected;
        std::istringstream lines(all.str());
        for (std::string line; std::getline(lines, line);) {
            // getline strips only the LF, so a trailing CR is removed to match the delivered text.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                expected.push_back({msg::NMEA, text(line)});
        }
        EXPECT_EQ(feedAll<NmeaRecogniser>(text(all.str())), expected) << file;
    }
}

// Random bytes: nothing breaks, and whatever comes out is well formed.
TEST(Recognisers, RandomBytesYieldOnlyWellFormedMessages)
{
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(8);
    Bytes noise(200000);
    for (auto& b : noise) {
        // Values 0 to 4 of 16 pick a significant byte, about 31% of the stream, and the rest are
        // random bytes.
        const unsigned r = random() % 16;
        // Plenty of the bytes that matter, so frames and sentences get started.
        b = r == 0 ? 13 : r == 1 ? 10 : r == 2 ? '~' : r == 3 ? '$' : r == 4 ? '*' : static_cast<std::uint8_t>(random());
    }
    FrameRecogniser frames;
    NmeaRecogniser sentences;
    // Both recognisers see every byte, as they do in the link.
    for (std::uint8_t b : noise) {
        if (frames.feed(b, 0)) {
            const ModuleMessage& m = frames.message();
            EXPECT_LE(m.length, kMaxFramePayload);
        }
        if (sentences.feed(b, 0)) {
            const ModuleMessage& m = sentences.message();
            ASSERT_GE(m.length, 4u);
            EXPECT_EQ(m.payload[0], '$');
            EXPECT_EQ(m.payload[m.length - 3u], '*');
            // The limit is the kept body plus the '*' and two digits.
            EXPECT_LE(m.length, kMaxSentenceBody + 3);
        }
    }
}
