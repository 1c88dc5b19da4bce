// Table tests of the frame cutter and the sentence and reply parsers.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "field_reader.h"
#include "frame_cutter.h"
#include "param_table.h"
#include "replies.h"
#include "sentences.h"
#include "test_util.h"

using namespace tarsel;
using tarsel::test::framed;
using tarsel::test::starOf;

namespace {

// Drives the I/O thread's own receive buffer and lists what came out:
// "orphan:<text>", "frame:<text>", "bad" per checksum mismatch.
struct CutAll : IFrameSink {
    std::vector<std::string> items;
    std::string rest;

    // Each callback appends one tagged string, so a whole run compares as a single list.
    void onOrphans(std::string_view text) override { items.push_back("orphan:" + std::string(text)); }
    void onBadChecksum() override { items.push_back("bad"); }
    void onFrame(FrameType type, std::string_view frame, std::size_t star) override
    {
        // The '*' of a sentence or reply, the length of a heading frame.
        EXPECT_EQ(star, type == FrameType::Heading ? frame.size() : frame.find('*')) << frame;
        items.push_back("frame:" + std::string(frame));
    }
};

// `chunk` bytes at a time, as reads of the port deliver them.
CutAll cutAll(const std::string& data, std::size_t chunk = std::string::npos)
{
    // A fresh splitter for each call, so no case inherits bytes held back by the one before.
    CutAll out;
    FrameSplitter splitter;
    for (std::size_t at = 0; at < data.size();) {
        // No more than the splitter has room for, so a chunk larger than its free space is fed
        // over several turns.
        const std::size_t n = std::min({chunk, data.size() - at, splitter.room()});
        data.copy(splitter.space(), n, at);
        at += n;
        splitter.added(n, out);
    }
    // held() is what the splitter still keeps because it may yet become a frame; the tables check
    // it as rest.
    out.rest = splitter.held();
    return out;
}

// Runs of orphans as one: how they are cut depends on how the bytes came.
std::vector<std::string> mergeOrphans(const std::vector<std::string>& items)
{
    std::vector<std::string> merged;
    for (const std::string& item : items) {
        // rfind(prefix, 0) == 0 tests that the string starts with "orphan:"; substr(7) drops that
        // seven-character tag before the text is joined.
        if (item.rfind("orphan:", 0) == 0 && !merged.empty() && merged.back().rfind("orphan:", 0) == 0)
            merged.back() += item.substr(7);
        else
            merged.push_back(item);
    }
    return merged;
}

// Brackets each item, so an empty item or a missing one still changes the compared string.
std::string show(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& x : v)
        s += "[" + x + "]";
    return s;
}

}  // namespace

TEST(FrameCutter, Table)
{
    // framed adds the checksum and line end, so hdt and reply are complete valid frames.
    const std::string hdt = framed("$HCHDT,123.4,T");
    const std::string reply = framed("#!0000");
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> items;
        std::string rest;
    };
    // Each case gives the input, the expected frames, checksum faults and orphans in order, and
    // the bytes still held at the end.
    const Case cases[] = {
        {"sentence", hdt, {"frame:" + hdt}, ""},
        {"reply", reply, {"frame:" + reply}, ""},
        {"two sentences", hdt + hdt, {"frame:" + hdt, "frame:" + hdt}, ""},
        {"garbage before a sentence is one orphan run", "xx\r\nzz" + hdt, {"orphan:xx\r\nzz", "frame:" + hdt}, ""},
        {"heading 6", "123.4\r", {"frame:123.4\r"}, ""},
        {"heading 5", "12.3\r", {"frame:12.3\r"}, ""},
        {"heading 4", "1.2\r", {"frame:1.2\r"}, ""},
        {"no heading", "---.-\r", {"frame:---.-\r"}, ""},
        {"no heading takes any sixth character", "---.-X", {"frame:---.-X"}, ""},
        {"garbage before a heading frame", "ab123.4\r", {"orphan:ab", "frame:123.4\r"}, ""},
        {"LF after a heading frame is an orphan of the next", "123.4\r\n" + hdt,
         {"frame:123.4\r", "orphan:\n", "frame:" + hdt}, ""},
        {"a tail that may still become a heading is kept", "xx12", {}, "xx12"},
        {"incomplete sentence waits", "$HCHDT,12", {}, "$HCHDT,12"},
        {"incomplete tail waits", "$HCHDT,123.4,T*2", {}, "$HCHDT,123.4,T*2"},
        {"orphans before an incomplete sentence go at once", "zz$HCHDT,12", {"orphan:zz"}, "$HCHDT,12"},
        {"bad checksum: counted, its characters orphans of the next frame", "$HCHDT,123.4,T*00\r\n" + hdt,
         {"bad", "orphan:$HCHDT,123.4,T*00\r\n", "frame:" + hdt}, ""},
        {"lower-case checksum digits do not match", "$HCHDG,1.0,,,,*4f\r\n", {"bad"}, "$HCHDG,1.0,,,,*4f\r\n"},
        {"no LF four places after the '*': rejected, not counted bad",
         framed("$HCHDT,123.4,T", "\rX") + hdt, {"orphan:" + framed("$HCHDT,123.4,T", "\rX"), "frame:" + hdt}, ""},
        {"LF-only ending is not a frame", framed("$HCHDT,123.4,T", "\n") + hdt,
         {"orphan:" + framed("$HCHDT,123.4,T", "\n"), "frame:" + hdt}, ""},
        // The checksum runs to the first '*', which is the sentence's: both go.
        {"a stray start character takes the next sentence with it", "#?" + hdt + hdt, {"bad", "orphan:#?" + hdt, "frame:" + hdt}, ""},
        {"nothing", "", {}, ""},
    };
    // Each case runs twice, once fed whole and once a byte at a time, and the two must agree.
    for (const Case& c : cases) {
        const CutAll got = cutAll(c.input);
        EXPECT_EQ(show(got.items), show(c.items)) << c.name;
        EXPECT_EQ(got.rest, c.rest) << c.name;
        // Byte by byte: the same frames, checksum faults, orphans and rest.
        const CutAll slow = cutAll(c.input, 1);
        // A byte at a time, orphans can come out in several pieces, so both sides are merged
        // before they are compared.
        EXPECT_EQ(show(mergeOrphans(slow.items)), show(mergeOrphans(c.items))) << c.name << " (byte by byte)";
        EXPECT_EQ(slow.rest, c.rest) << c.name << " (byte by byte)";
    }
}

TEST(FrameCutter, AFullBufferWithNothingCompleteGoesAsOrphans)
{
    const std::string hdt = framed("$HCHDT,123.4,T");
    // A sentence start that never ends fills the buffer: all of it goes,
    // and the next sentence is taken again.
    const std::string endless = "$HCHDT," + std::string(FrameSplitter::kCapacity - 7, '9');
    // endless is exactly kCapacity bytes, so the buffer fills with no frame complete; all of it
    // goes as one orphan run, and the sentence after it is still found.
    const CutAll got = cutAll(endless + hdt);
    EXPECT_EQ(show(got.items), show({"orphan:" + endless, "frame:" + hdt}));
    EXPECT_EQ(got.rest, "");
}

TEST(FrameCutter, NeverReadsPastTheData)
{
    // Every prefix of a stream: no frame may claim bytes it has not seen.
    const std::string stream = "x" + framed("$PKVXHPR,1.0,N,2.0,N,3.0,N") + "123.4\r---.-?" + framed("#!0040");
    // n runs from 0 to the full size, so every cut point, including the empty stream, is checked.
    for (std::size_t n = 0; n <= stream.size(); ++n) {
        const CutStep s = cutFrame(std::string_view(stream.data(), n));
        if (s.kind == CutStep::Kind::Frame) {
            EXPECT_LE(s.start + s.length, n);
        }
        // NeedMore is the one result that may point past the data; every other result must have
        // its star inside the n bytes seen.
        if (s.kind != CutStep::Kind::NeedMore) {
            EXPECT_LT(s.star, n);
        }
    }
}

TEST(FrameCutter, HeadingFrameValues)
{
    // Heading frames give tenths of a degree with the point removed; the no-heading text "---.-"
    // gives 9999.
    EXPECT_EQ(headingFrameValue("123.4\r"), 1234);
    EXPECT_EQ(headingFrameValue("12.3\r"), 123);
    EXPECT_EQ(headingFrameValue("1.2\r"), 12);
    EXPECT_EQ(headingFrameValue("---.-\r"), 9999);
}

TEST(Fields, DecimalAndIntegerConversions)
{
    struct Case {
        const char* field;
        int integer;
        int decimal;
        bool point;
    };
    // integerValue stops at the point or the first non-digit; decimalValue gives tenths and adds a
    // zero when no fraction digit follows. "65535" wraps to -1 in 16 bits, and "-0.5" gives 0 and
    // -5.
    const Case cases[] = {
        {"", 0, 0, false},         {"123.4", 123, 1234, true}, {"12.", 12, 120, true},   {"-0.5", 0, -5, true},
        {"+7", 7, 7, false},       {"-32768", -32768, -32768, false}, {"65535", -1, -1, false}, {"12abc", 12, 12, false},
        {"abc", 0, 0, false},      {".5", 0, 5, true},
    };
    for (const Case& c : cases) {
        // Reset for each case because decimalValue only ever sets point to true.
        bool point = false;
        EXPECT_EQ(integerValue(c.field), c.integer) << c.field;
        EXPECT_EQ(decimalValue(c.field, point), c.decimal) << c.field;
        EXPECT_EQ(point, c.point) << c.field;
    }
}

TEST(Fields, ReaderStopsAtTheFrame)
{
    // A '#' reply's first character ends a field; a '$' sentence's address is no field.
    std::string reply = "#42*00\r\n";
    FieldReader r(reply, starOf(reply));
    EXPECT_EQ(r.field(), std::optional<std::string_view>("42"));
    EXPECT_EQ(r.field(), std::nullopt);

    // A '$' sentence's address before the first comma is not a field, so the first field is "7";
    // field() keeps returning nullopt once the frame is used up.
    std::string sentence = "$PKVXCCD,7*00\r\n";
    FieldReader s(sentence, starOf(sentence));
    EXPECT_EQ(s.field(), std::optional<std::string_view>("7"));
    EXPECT_EQ(s.field(), std::nullopt);
    EXPECT_EQ(s.field(), std::nullopt);

    std::string longField = "$X,12345678,1*00\r\n";
    FieldReader l(longField, starOf(longField));
    EXPECT_EQ(l.field(), std::optional<std::string_view>("1"));
    EXPECT_EQ(l.field(), std::nullopt) << "more than 7 characters";
}

TEST(Sentences, Classification)
{
    // A known sentence needs both its talker and its type followed by a comma: "$SDHDG," with
    // another talker, "$HCHDGX" without the comma, the two-character "$P" and any '#' reply all
    // come out Unknown.
    const std::pair<const char*, SentenceType> cases[] = {
        {"$HCHDG,", SentenceType::HDG},   {"$HCHDT,", SentenceType::HDT},   {"$HCXDR,", SentenceType::XDR},
        {"$PKVXHPR,", SentenceType::HPR}, {"$PKVXCCD,", SentenceType::CCD}, {"$PKVXRCD,", SentenceType::RCD},
        {"$SDHDG,", SentenceType::Unknown}, {"$HCHDGX", SentenceType::Unknown}, {"$PTNTHTM,", SentenceType::Unknown},
        {"$APXDR,", SentenceType::Unknown}, {"$P", SentenceType::Unknown},     {"#!0", SentenceType::Unknown},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(classifySentence(text), type) << text;
}

TEST(Sentences, Hdg)
{
    struct Case {
        std::string body;
        bool ok;
        HdgData want;
        bool point;
    };
    // East deviation and variation are positive and west negative, both in tenths; an empty
    // heading sets noHeading, and "1234" without a point is taken as it stands. An over-long field
    // or too few fields rejects the sentence.
    const Case cases[] = {
        {"$HCHDG,123.4,0.0,E,5.5,W", true, {1234, 0, -55, 0}, true},
        {"$HCHDG,123.4,1.5,W,5.5,E", true, {1234, -15, 55, 0}, true},
        {"$HCHDG,123.4,,,,", true, {1234, 0, 0, 0}, true},
        {"$HCHDG,,,,,", true, {0, 0, 0, 1}, false},
        {"$HCHDG,1234,,,,", true, {1234, 0, 0, 0}, false},
        {"$HCHDG,123.4,0.0,E,12345678,W", false, {}, false},
        {"$HCHDG,5.5,W", false, {}, false},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const auto got = parseHdg(f, starOf(f));
        ASSERT_EQ(got.has_value(), c.ok) << c.body;
        if (!got)
            continue;
        EXPECT_EQ(got->value.heading, c.want.heading) << c.body;
        EXPECT_EQ(got->value.deviation, c.want.deviation) << c.body;
        EXPECT_EQ(got->value.variation, c.want.variation) << c.body;
        EXPECT_EQ(got->value.noHeading, c.want.noHeading) << c.body;
        EXPECT_EQ(got->decimalPoint, c.point) << c.body;
    }
}

TEST(Sentences, Hdt)
{
    struct Case {
        std::string body;
        bool ok;
        int heading;
        int noHeading;
    };
    // The field after the heading must be T; "3599" has no point and is kept as it is.
    const Case cases[] = {
        {"$HCHDT,123.4,T", true, 1234, 0},   {"$HCHDT,,T", true, 0, 1},       {"$HCHDT,3599,T", true, 3599, 0},
        {"$HCHDT,123.4,M", false, 0, 0},     {"$HCHDT,123.4T", false, 0, 0},  {"$HCHDT,T", false, 0, 0},
        {"$HCHDT,12345678,T", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const auto got = parseHdt(f, starOf(f));
        ASSERT_EQ(got.has_value(), c.ok) << c.body;
        if (got) {
            EXPECT_EQ(got->value.heading, c.heading) << c.body;
            EXPECT_EQ(got->value.noHeading, c.noHeading) << c.body;
        }
    }
}

TEST(Sentences, Xdr)
{
    struct Case {
        std::string body;
        bool ok;
        XdrData want;
    };
    // present has one bit per value: pitch 0x01, roll 0x02, MAGX to MAGZ up to 0x1F, MAGT 0x20.
    // Angles with a point are in tenths (1.5 gives 15), and magnetic values are taken as integers.
    // "$HCXDR,X" parses with nothing present.
    const Case cases[] = {
        {"$HCXDR,A,171,D,PITCH,A,-37,D,ROLL,G,367,,MAGX,G,2420,,MAGY,G,-8984,,MAGZ", true,
         {171, -37, 367, 2420, -8984, 0, 0x1F}},
        {"$HCXDR,A,1.5,D,PITCH,A,-2.5,D,ROLL", true, {15, -25, 0, 0, 0, 0, 0x03}},
        {"$HCXDR,G,9000,,MAGT", true, {0, 0, 0, 0, 0, 9000, 0x20}},
        {"$HCXDR,A,123456789,D,PITCH", false, {}},
        {"$HCXDR,X", true, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const auto got = parseXdr(f, starOf(f));
        ASSERT_EQ(got.has_value(), c.ok) << c.body;
        if (!got)
            continue;
        const XdrData& v = got->value;
        EXPECT_EQ(v.present, c.want.present) << c.body;
        EXPECT_EQ(v.pitch, c.want.pitch) << c.body;
        EXPECT_EQ(v.roll, c.want.roll) << c.body;
        EXPECT_EQ(v.magX, c.want.magX) << c.body;
        EXPECT_EQ(v.magY, c.want.magY) << c.body;
        EXPECT_EQ(v.magZ, c.want.magZ) << c.body;
        EXPECT_EQ(v.magT, c.want.magT) << c.body;
    }

    // Only pitch and roll: the magnetic values stay as they were.
    XdrData latest{1, 2, 3, 4, 5, 6, 0x3F};
    const std::string f = framed("$HCXDR,A,1.5,D,PITCH,A,-2.5,D,ROLL");
    // mergeXdr overwrites only the values whose bits the new sentence carries, and present becomes
    // the new sentence's mask, 0x03, even though the magnetic values are kept.
    mergeXdr(latest, parseXdr(f, starOf(f))->value);
    EXPECT_EQ(latest.pitch, 15);
    EXPECT_EQ(latest.roll, -25);
    EXPECT_EQ(latest.magX, 3);
    EXPECT_EQ(latest.magT, 6);
    EXPECT_EQ(latest.present, 0x03);
}

TEST(Sentences, HprCcdRcd)
{
    {
        const std::string f = framed("$PKVXHPR,123.4,N,-1.2,O,0.5,P");
        const auto got = parseHpr(f, starOf(f));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value.heading, 1234);
        EXPECT_EQ(got->value.pitch, -12);
        EXPECT_EQ(got->value.roll, 5);
        // The status fields are kept as their letters.
        EXPECT_EQ(got->value.headingStatus, 'N');
        EXPECT_EQ(got->value.pitchStatus, 'O');
        EXPECT_EQ(got->value.rollStatus, 'P');
        const std::string shortHpr = framed("$PKVXHPR,123.4,N,-1.2,O");
        EXPECT_FALSE(parseHpr(shortHpr, starOf(shortHpr)));
    }
    {
        const std::string f = framed("$PKVXCCD,100,-200,300,400,-500,600,123.4");
        const auto got = parseCcd(f, starOf(f));
        ASSERT_TRUE(got);
        const CcdData& c = got->value;
        EXPECT_EQ(c.tanP, 100);
        EXPECT_EQ(c.tanR, -200);
        EXPECT_EQ(c.magX, 300);
        EXPECT_EQ(c.magY, 400);
        EXPECT_EQ(c.magZ, -500);
        EXPECT_EQ(c.magT, 600);
        EXPECT_EQ(c.heading, 1234);
        EXPECT_EQ(c.noHeading, 0);
        EXPECT_TRUE(got->decimalPoint);

        // An empty heading field still parses, with noHeading set and heading 0.
        const std::string empty = framed("$PKVXCCD,100,-200,300,400,-500,600,");
        const auto none = parseCcd(empty, starOf(empty));
        ASSERT_TRUE(none);
        EXPECT_EQ(none->value.noHeading, 1);
        EXPECT_EQ(none->value.heading, 0);

        const std::string six = framed("$PKVXCCD,-200,300,400,-500,600,1.0");
        EXPECT_FALSE(parseCcd(six, starOf(six))) << "one field short";
    }
    {
        const std::string f = framed("$PKVXRCD,1,-2,3,-4,5,-6,7,-8,9,-10");
        const auto got = parseRcd(f, starOf(f));
        ASSERT_TRUE(got);
        const RcdData& r = got->value;
        EXPECT_EQ(r.tiltAp, 1);
        EXPECT_EQ(r.tiltAm, -2);
        EXPECT_EQ(r.tiltBm, -4);
        EXPECT_EQ(r.magA, 5);
        EXPECT_EQ(r.magC, 7);
        EXPECT_EQ(r.magCsr, -10);
        const std::string nine = framed("$PKVXRCD,1,-2,3,-4,5,-6,7,-8,9");
        EXPECT_FALSE(parseRcd(nine, starOf(nine)));
    }
}

TEST(Replies, Version)
{
    struct Case {
        std::string body;
        int result;
        std::string name, version;
        int rev;
        int status;  // -1: none
    };
    // The name runs to the first space and the revision is "Rev" with two decimals, so 2.05 gives
    // 205 and "Rev 2" gives 200; a trailing two-digit hex pair is the status byte. A missing name
    // or a missing "Rev" gives result 20.
    const Case cases[] = {
        {"#!TARSEL Rev 2.05   12/03/99 40", 11, "TARSEL", "Rev 2.05   12/03/99", 205, 0x40},
        {"#!TARSEL Rev 2.05 no date 00", 11, "TARSEL", "Rev 2.05 no", 205, 0x00},
        {"#!AB Rev 2", 11, "AB", "Rev 2", 200, -1},
        {"#! Rev 2.05   12/03/99 40", 20, "", "", 0, -1},
        {"#!TARSEL 2.05", 20, "", "", 0, -1},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const VersionReply v = parseVersionReply(f, starOf(f));
        EXPECT_EQ(v.result, c.result) << c.body;
        // Only a result of 11 comes with fields to check.
        if (v.result != 11)
            continue;
        EXPECT_EQ(v.name, c.name) << c.body;
        EXPECT_EQ(std::string(v.versionHead) + std::string(v.versionDate), c.version) << c.body;
        EXPECT_EQ(v.firmwareRev, c.rev) << c.body;
        EXPECT_EQ(v.status ? v.status->value : -1, c.status) << c.body;
    }
}

TEST(Replies, Write)
{
    struct Case {
        const char* body;
        int result;
        int status;  // -1: none
    };
    // "#!" is followed by a two-character code and two hex status digits; each code maps to its
    // own result, and one that is too short or has a lower-case digit gives no status. "#?" is not
    // a write reply.
    const Case cases[] = {
        {"#!0000", 11, 0x00}, {"#!0040", 11, 0x40}, {"#!0001", 11, 0x01}, {"#!1100", 13, 0x00},
        {"#!1200", 20, 0x00}, {"#!1300", 16, 0x00}, {"#!1400", 21, 0x00}, {"#!1500", 22, 0x00},
        {"#!1600", 18, 0x00}, {"#!1700", 23, 0x00}, {"#!1800", 19, 0x00}, {"#!1900", 20, 0x00},
        {"#?0000", 20, -1},   {"#!", 20, -1},       {"#!0", 11, -1},      {"#!00a0", 11, -1},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const WriteReply w = parseWriteReply(f, starOf(f));
        EXPECT_EQ(w.result, c.result) << c.body;
        EXPECT_EQ(w.status ? w.status->value : -1, c.status) << c.body;
    }
    StatusByte reset{0x40}, alert{0x01}, tenths{0x20};
    EXPECT_TRUE(reset.wasReset());
    EXPECT_FALSE(reset.alert());
    EXPECT_FALSE(alert.wasReset());
    EXPECT_TRUE(alert.alert());
    EXPECT_TRUE(tenths.anglesInTenths());
    EXPECT_TRUE(tenths.alert());
}

TEST(Replies, Query)
{
    struct Case {
        int id;
        const char* body;
        int result;
        int value;
        long widened;
    };
    // Flag rows take only 0 and 1. Rows read as unsigned keep their 16-bit pattern, so 65535 is
    // stored as -1 and widened back to 65535 for wSLDiffGain, while the signed iMagXoffset stays
    // -1. Angle rows are in tenths, and "45." gives 450.
    const Case cases[] = {
        {ID_fRunStop, "#1", 11, 1, 1},
        {ID_fRunStop, "#0", 11, 0, 0},
        {ID_fRunStop, "#2", 23, 0, 0},
        {ID_cHDGrateIndex, "#12", 11, 12, 12},
        {ID_cHDGrateIndex, "#,30", 11, 30, 30},
        {ID_wSLDiffGain, "#65535", 11, -1, 65535},
        {ID_iMagXoffset, "#65535", 11, -1, -1},
        {ID_iMagXoffset, "#-1234", 11, -1234, -1234},
        {ID_iVariation, "#-12.3", 11, -123, -123},
        {ID_wTiltAlarmMax, "#45.", 11, 450, 450},
        {ID_iMagXoffset, "#12345678", 23, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string f = framed(c.body);
        const ParamInfo& row = *paramInfo(c.id);
        const QueryReply q = parseQueryReply(row, f, starOf(f));
        EXPECT_EQ(q.result, c.result) << c.body;
        if (q.result != 11)
            continue;
        EXPECT_EQ(q.value, c.value) << c.body;
        EXPECT_EQ(widenParamValue(row, q.value), c.widened) << c.body;
    }
}

// Real device output: lines of other instruments are counted and dropped;
// the $HCXDR lines carry pitch, roll and MAGX/Y/Z in our marker layout.
TEST(RealDeviceLines, HcxdrParsesOthersAreUnknown)
{
    const char* files[] = {"gpsd_tnt-revolution.nmea", "gpsd_bundg_zeus_9.hdg_xdr.nmea", "gpsd_pypilot.nmea"};
    int xdr = 0, unknown = 0;
    for (const char* name : files) {
        // TARSEL_NMEA_DATA names the directory of these captured streams.
        std::ifstream in(std::string(TARSEL_NMEA_DATA) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::string line;
        while (std::getline(in, line)) {
            // The captures may end lines with CR LF or LF only; each line is reduced to its text
            // and framed again with CR LF, which the cutter requires.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            const std::string frame = line + "\r\n";
            const CutStep s = cutFrame(frame);
            ASSERT_EQ(s.kind, CutStep::Kind::Frame) << line;
            const SentenceType type = classifySentence(frame);
            if (type == SentenceType::XDR) {
                const auto got = parseXdr(frame, s.star);
                ASSERT_TRUE(got) << line;
                EXPECT_EQ(got->value.present, XDR_PITCH | XDR_ROLL | XDR_MAGX | XDR_MAGY | XDR_MAGZ) << line;
                ++xdr;
            } else {
                EXPECT_EQ(type, SentenceType::Unknown) << line;
                ++unknown;
            }
        }
    }
    // Ten $HCXDR lines across the three files; every other line must be dropped as Unknown.
    EXPECT_EQ(xdr, 10);
    EXPECT_GT(unknown, 1600);
}
