// The parameter table, the '#' commands built from it, and the log format.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "comm_log.h"
#include "commands.h"
#include "param_table.h"
#include "test_util.h"

using namespace tarsel;

// Each row needs a unique name, an address no higher than 0x3FF, non-empty help and a type from
// the listed set. The digits 0 to 7 give the bit of a flag row, as the "FA0.3" query for
// ID_fRunStop shows below. paramByName must return the table's own row, checked by address.
TEST(ParamTable, RowsNamesTypesAndAddresses)
{
    const auto& table = paramTable();
    ASSERT_EQ(table.size(), 81u);
    std::set<std::string> names;
    for (const ParamInfo& row : table) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_LE(row.address, 0x3FF) << row.name;
        EXPECT_NE(std::string(row.help), "") << row.name;
        EXPECT_NE(std::string("01234567BWISU").find(row.type), std::string::npos) << row.name;
        EXPECT_EQ(paramByName(row.name), &row);
    }
    struct Spot {
        int id;
        const char* name;
        char type;
        int address;
    };
    // These rows pin name, type and address at both ends of the table (ids 0 and 80) and for each
    // type letter, so a shifted or mistyped row fails under its own name.
    const Spot spots[] = {
        {0, "ID_fRunStop", '3', 0x0A0},          {17, "ID_cHDGrateIndex", 'B', 0x0AA},
        {28, "ID_wSLResetLevel", 'B', 0x243},    {34, "ID_fResetTiltFilter", '2', 0x033},
        {35, "ID_fResetMagFilter", '2', 0x033},  {42, "ID_iVariation", 'S', 0x0E4},
        {43, "ID_wTiltAlarmMax", 'U', 0x0E6},    {48, "ID_wSLDiffGain", 'W', 0x0B2},
        {54, "ID_wTiltScaleFactor", 'I', 0x240}, {64, "ID_iMagYZgain", 'I', 0x3FE},
        {70, "ID_cXDRcontentFlags", 'B', 0x0A1}, {80, "ID_cDacH", 'B', 0x23E},
    };
    for (const Spot& s : spots) {
        const ParamInfo* row = paramInfo(s.id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, s.name);
        EXPECT_EQ(row->type, s.type) << s.name;
        EXPECT_EQ(row->address, s.address) << s.name;
    }
    // An id outside 0 to 80, or an unknown name, gives nullptr.
    EXPECT_EQ(paramInfo(-1), nullptr);
    EXPECT_EQ(paramInfo(81), nullptr);
    EXPECT_EQ(paramByName("ID_fNoSuchThing"), nullptr);
    EXPECT_STREQ(paramInfo(ID_fRunStop)->help, "1 = RUN mode, 0 = SAMPLE mode");
}

// The stored 16-bit value is widened by row type. 'W' reads it unsigned, so -1 becomes 65535,
// while 'I' and 'U' keep the sign.
TEST(ParamTable, Widening)
{
    EXPECT_EQ(widenParamValue(*paramInfo(ID_wSLDiffGain), -1), 65535);  // 'W'
    EXPECT_EQ(widenParamValue(*paramInfo(ID_iMagXoffset), -1), -1);     // 'I'
    EXPECT_EQ(widenParamValue(*paramInfo(ID_wTiltAlarmMax), -1), -1);   // 'U' is sign-extended
    EXPECT_EQ(widenParamValue(*paramInfo(ID_cHDGrateIndex), 200), 200);
    EXPECT_EQ(widenParamValue(*paramInfo(ID_fRunStop), 1), 1);
}

TEST(Commands, ConstantQueries)
{
    // Each constant must already end in a correct checksum tail: cutting it at '*' and framing the
    // body again with test::framed must give the same bytes.
    for (std::string_view q : {kVersionQuery, kHdgQuery, kHdtQuery, kXdrQuery, kHprQuery, kCcdQuery, kRcdQuery}) {
        const std::string body(q.substr(0, q.find('*')));
        EXPECT_EQ(test::framed(body), q);
    }
    EXPECT_EQ(kHdgQuery.substr(0, 10), "$KVXCQ,HDG");
    EXPECT_EQ(kCcdQuery.substr(0, 9), "$ZIZU,CCD");
}

TEST(Commands, QueriesAndWrites)
{
    struct Case {
        int id;
        bool write;
        int value;
        bool x10;
        std::string want;  // without the checksum tail
    };
    // The letter follows the row type: 'S' is sent as 'I', 'U' as 'W', and a flag row as 'F' with
    // ".bit". The address is unpadded hex, as in "I3FE" and "F33.2". Only the 'S' and 'U' rows
    // print tenths under x10: -123 gives "-12.3", -5 keeps its sign as "-0.5", and -32768 gives
    // "-3276.8". The 'W', 'I' and 'B' cases print whole numbers.
    const Case cases[] = {
        {ID_cHDGrateIndex, false, 0, true, "#BAA?"},
        {ID_fRunStop, false, 0, true, "#FA0.3?"},
        {ID_fRunStop, true, 1, true, "#FA0.3=1"},
        {ID_iVariation, true, -123, true, "#IE4=-12.3"},
        {ID_iVariation, true, 123, true, "#IE4=12.3"},
        {ID_iVariation, true, 123, false, "#IE4=123"},
        {ID_iVariation, true, 5, true, "#IE4=0.5"},
        {ID_iVariation, true, -5, true, "#IE4=-0.5"},
        {ID_iVariation, true, 0, true, "#IE4=0.0"},
        {ID_wTiltAlarmMax, true, 450, true, "#WE6=45.0"},
        {ID_wTiltAlarmMax, true, -1, false, "#WE6=-1"},
        {ID_wSLDiffGain, true, -1, true, "#WB2=65535"},
        {ID_iMagXoffset, true, -1, true, "#IC4=-1"},
        {ID_cHDGrateIndex, true, 11, true, "#BAA=11"},
        {ID_iMagYZgain, false, 0, true, "#I3FE?"},
        {ID_fResetTiltFilter, false, 0, true, "#F33.2?"},
        {ID_iVariation, true, -32768, true, "#IE4=-3276.8"},
    };
    for (const Case& c : cases) {
        char buf[kTransmitBufferSize];
        const ParamInfo& row = *paramInfo(c.id);
        // The value goes through std::int16_t, so every case must lie within -32768 to 32767.
        const std::size_t n = c.write ? buildParamWrite(row, static_cast<std::int16_t>(c.value), c.x10, buf, sizeof buf)
                                      : buildParamQuery(row, buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n), test::framed(c.want)) << c.want;
    }
    // The examples as the compass documentation writes them.
    char buf[kTransmitBufferSize];
    // These expected frames are written out in full rather than built by test::framed, so the
    // checksums do not come from the helper being compared.
    std::size_t n = buildParamQuery(*paramInfo(ID_cHDGrateIndex), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "#BAA?*7D\r\n");
    n = buildParamWrite(*paramInfo(ID_fRunStop), 1, true, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "#FA0.3=1*26\r\n");
    n = buildParamWrite(*paramInfo(ID_iVariation), -123, true, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "#IE4=-12.3*36\r\n");
    // A 6-byte buffer cannot hold the 10-byte frame "#BAA?*7D\r\n", so the builder reports 0
    // bytes.
    EXPECT_EQ(buildParamQuery(*paramInfo(ID_cHDGrateIndex), buf, 6), 0u) << "too small a buffer";
}

namespace {

// Log time stamps in a fixed zone so the expected texts are plain.
class UtcZone {
public:
    // Saves any TZ value, sets UTC and calls tzset so the C library rereads the zone. The
    // ManualClock time then prints the same on any machine.
    UtcZone()
    {
        if (const char* tz = std::getenv("TZ"))
            m_old = tz, m_had = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone()
    {
        // m_had tells an unset TZ from a set one, so the old value is restored or TZ is removed
        // again.
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

}  // namespace

TEST(CommLog, LineFormats)
{
    UtcZone utc;
    // The clock reads 47,045,067 ms. In UTC that prints as 13:04:05.067, and every line carries
    // the same stamp because the clock is never advanced.
    platform::ManualClock clock(((13 * 60 + 4) * 60 + 5) * 1000 + 67);  // 13:04:05.067
    CommLog log(clock);
    log.write(LOG_START);
    log.write(LOG_SEND, "#BAA?*7D\r\n");
    log.write(LOG_RECV, "#12*07\r\n");
    // A line ending in a bare CR is still stored with CR LF.
    log.write(LOG_RECV, "123.4\r");
    // Each error bit adds its own phrase in the order shown, and a zero mask leaves just "Error:".
    // A timeout is also logged as an error line.
    log.write(LOG_ERROR, {}, ERR_RX_OVERFLOW | ERR_OVERRUN | ERR_FRAMING | ERR_BREAK | ERR_TX_FULL);
    log.write(LOG_ERROR, {}, 0);
    log.write(LOG_IGNORE, "xy");
    log.write(LOG_TIMEOUT);
    log.write(LOG_END);
    const std::string t = "13:04:05.067";
    EXPECT_EQ(log.text(), t + " *** Start of Session ***\r\n" + t + " Send:\t#BAA?*7D\r\n" + t +
                              " Recv:\t#12*07\r\n" + t + " Recv:\t123.4\r\n" + t +
                              " Error: Receive Buffer Overflow UART Overrun Bad Framing Break Detected Transmit "
                              "Buffer Full\r\n" +
                              t + " Error:\r\n" + t + " Ignore:\txy\r\n" + t + " Error: Timeout\r\n" + t +
                              " **** End of Session ****\r\n");
    log.write(LOG_START);
    EXPECT_EQ(log.text(), t + " *** Start of Session ***\r\n") << "a start empties the log";
    // take() returns the text and leaves the log empty.
    EXPECT_EQ(log.take(), t + " *** Start of Session ***\r\n");
    EXPECT_EQ(log.text(), "");
}

// The write made after the text passes 4000 characters must drop everything up to the end of the
// first received line whose "Recv:\t" label starts at offset 2000 or later.
TEST(CommLog, TrimsThroughTheFirstReceivedLineAfter2000)
{
    platform::ManualClock clock;
    CommLog log(clock);
    // 36-character send lines, then received lines, until past 4000 characters.
    std::size_t firstRecvAfter2000End = 0;
    int i = 0;
    while (log.text().size() <= 4000) {
        if (i++ % 3 == 2) {
            log.write(LOG_RECV, "$HCHDT,123.4,T*23\r\n");
            // rfind finds the label of the line just written. Only the first label at 2000 or
            // beyond sets the cut point.
            const std::size_t at = log.text().rfind("Recv:\t");
            if (firstRecvAfter2000End == 0 && at >= 2000)
                firstRecvAfter2000End = log.text().size();
        } else {
            log.write(LOG_SEND, "$KVXCQ,HDT*23\r\n");
        }
    }
    ASSERT_GT(firstRecvAfter2000End, 0u);
    const std::string before = log.text();
    log.write(LOG_SEND, "$KVXCQ,HDG*30\r\n");
    // Only the surviving old text is compared, since the new send line follows it.
    EXPECT_EQ(log.text().substr(0, before.size() - firstRecvAfter2000End), before.substr(firstRecvAfter2000End));
    EXPECT_LT(log.text().size(), 4000u);
}

TEST(CommLog, StaysBoundedWithoutReceivedLines)
{
    platform::ManualClock clock;
    CommLog log(clock);
    for (int i = 0; i < 5000; ++i) {
        log.write(LOG_SEND, "#BAA?*7D\r\n");
        log.write(LOG_TIMEOUT);
        // With no received line to cut at, the size is checked after each of the 10,000 writes.
        ASSERT_LE(log.text().size(), CommLog::kHardLimit + 100);
    }
    EXPECT_GT(log.text().size(), 4000u) << "only the received-line rule cuts below the hard limit";
}
