// The '#' command grammar and its effect on the memory, as tables.

#include <gtest/gtest.h>

#include "command.h"
#include "numbers.h"

using namespace tarsel_sim;

namespace {

// Runs one command body on `memory`: the query reply, "ok" for an accepted
// write, or "error N".
std::string run(CompassMemory& memory, const std::string& body, const ProtectedRows& guarded = {})
{
    // Parse errors return before the memory is touched, so a malformed body never reaches
    // runWrite.
    const ParsedCommand parsed = parseCommand(body);
    if (parsed.error != CommandError::None)
        return "error " + std::to_string(static_cast<int>(parsed.error));
    // Version queries get a fixed marker rather than a reply, because the tables only check that
    // they parse.
    if (parsed.command.kind == Command::Kind::Version)
        return "version";
    // Only writes receive the protected rows; a query ignores them.
    const CommandOutcome o = parsed.command.kind == Command::Kind::Query ? runQuery(parsed.command, memory)
                                                                          : runWrite(parsed.command, memory, guarded);
    // The number printed is the CommandError value, so the tables below depend on that
    // enumeration's numbering.
    if (o.error != CommandError::None)
        return "error " + std::to_string(static_cast<int>(o.error));
    // An accepted write becomes "ok"; the reply text of writes is not checked here.
    return parsed.command.kind == Command::Kind::Query ? o.reply : "ok";
}

// A command body without '#' or checksum, and the string run returns for it.
struct Case {
    const char* body;
    const char* expected;
};

TEST(Commands, QueriesOfEveryKindOfRow)
{
    CompassMemory memory;
    // 184 is 0xB8, the whole default byte at 0xA0. "B0AA" is answered as "BAA", so a leading zero
    // is dropped from the row name in the reply.
    const Case cases[] = {
        {"X?", "version"},
        {"BAA?", "#BAA,8"},           // HDG rate index
        {"FA0.3?", "#1"},             // RUN mode
        {"FA1.5?", "#0"},             // XDR without total field
        {"BA0?", "#BA0,184"},         // the flags of 0xA0 as one byte
        {"BA1?", "#BA1,95"},
        {"WB2?", "#WB2,65535"},       // unsigned word
        {"IB2?", "#IB2,-1"},          // the same 16 bits read signed
        {"I3DA?", "#I3DA,32767"},     // vertical reference not set
        {"WE6?", "#WE6,50.0"},        // alarm level, an angle row
        {"IE4?", "#IE4,0.0"},
        {"b0AA?", "error 2"},         // letters are upper case
        {"B0AA?", "#BAA,8"},          // leading zeros are fine
        {"Baa?", "#BAA,8"},           // hex digits of either case
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(memory, c.body), c.expected) << c.body;
}

TEST(Commands, EveryRefusal)
{
    CompassMemory memory;
    // A copy taken before any command, compared at the end to show that no refused write leaves a
    // trace.
    const CompassMemory before = memory;
    // The table holds refusals only; each body must give the error number shown. The numbers are
    // grouped by kind: 2 for a malformed body, 3 and 4 for a row or bit that cannot be named, and
    // 7 for a value out of range or in the wrong form.
    const Case cases[] = {
        {"BC4?", "error 1"},       {"BC5?", "error 1"},      {"WAA?", "error 1"},       {"FC4.0?", "error 1"},
        {"WAA=1", "error 1"},      {"", "error 2"},          {"Q12?", "error 2"},       {"BAA", "error 2"},
        {"BAA=", "error 2"},       {"B?", "error 2"},        {"BAA?x", "error 2"},      {"FA0.x?", "error 2"},
        {"X", "error 2"},          {"X?1", "error 2"},       {"SE4?", "error 2"},       {"B100?", "error 3"},
        {"WC5?", "error 3"},       {"B400?", "error 3"},     {"B000?", "error 3"},      {"FA0?", "error 4"},
        {"FA0.0?", "error 4"},     {"FA0.8?", "error 4"},    {"FAA.0?", "error 4"},     {"FA0.3=2", "error 4"},
        {"FA0.3=01", "error 4"},   {"BAA=12345678", "error 5"}, {"BAA=25", "error 7"},  {"BAA=-1", "error 7"},
        {"BAA=abc", "error 7"},    {"BAA=1.5", "error 7"},   {"BA4=5", "error 7"},      {"BA4=0", "error 7"},
        {"BA7=0", "error 7"},      {"BAA=256", "error 7"},   {"IE4=180.1", "error 7"},  {"IE4=12.34", "error 7"},
        {"WE6=-1.0", "error 7"},   {"I28C=90.1", "error 7"}, {"WB2=-1", "error 7"},     {"WB2=65536", "error 7"},
        {"IC4=32768", "error 7"},  {"IC4=1e3", "error 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(memory, c.body), c.expected) << '"' << c.body << '"';
    EXPECT_EQ(memory, before) << "a refused write changes nothing";
}

TEST(Commands, OverlappingRowsAreOneMemory)
{
    CompassMemory memory;
    EXPECT_EQ(run(memory, "FA0.3=0"), "ok");
    // 0xB8 with bit 3 cleared is 0xB0. The run flag reads 0, the config-flags byte reads 0xB0, and
    // the decimal/hex flag, bit 5 of 0xB0, still reads 1.
    EXPECT_EQ(memory.byte(0xA0), 0xB8 & ~0x08) << "only bit 3 changes";
    EXPECT_EQ(memory.rawValue(ID_fRunStop), 0);
    EXPECT_EQ(memory.rawValue(ID_cConfigFlags), 0xB0);
    EXPECT_EQ(memory.rawValue(ID_fDecimalHex), 1);

    // 3 sets bits 0 and 1 of 0xA1 and clears the rest, which replaces the default 95 (0x5F).
    EXPECT_EQ(run(memory, "BA1=3"), "ok");
    EXPECT_EQ(memory.rawValue(ID_fXDRhasPitch), 1);
    EXPECT_EQ(memory.rawValue(ID_fXDRhasRoll), 1);
    EXPECT_EQ(memory.rawValue(ID_fXDRhasMagX), 0);
    EXPECT_EQ(memory.rawValue(ID_fInternalPitchRoll), 0);

    // Two names for bit 2 of 0x033.
    EXPECT_EQ(run(memory, "F33.2=1"), "ok");
    // Bit 2 is read through both of its names, while bit 4 of the same byte stays clear.
    EXPECT_EQ(memory.rawValue(ID_fResetTiltFilter), 1);
    EXPECT_EQ(memory.rawValue(ID_fResetMagFilter), 1);
    EXPECT_EQ(memory.rawValue(ID_fCalibrateMode), 0);
}

TEST(Commands, WritesStoreWhatQueriesReadBack)
{
    CompassMemory memory;
    const Case writes[] = {
        {"IE4=-12.3", "#IE4,-12.3"},   {"IE2=0.5", "#IE2,0.5"},    {"WB2=65535", "#WB2,65535"},
        {"IC4=-250", "#IC4,-250"},     {"WB2=0", "#WB2,0"},        {"BAD=11", "#BAD,11"},
        {"I3DA=-16383", "#I3DA,-16383"}, {"WE6=45", "#WE6,45.0"}, {"I24A=-0.5", "#I24A,-0.5"},
    };
    // Each write is followed by a query of the same row. Angle rows read back with one decimal, so
    // "WE6=45" gives "45.0".
    for (const Case& c : writes) {
        ASSERT_EQ(run(memory, c.body), "ok") << c.body;
        std::string query = c.body;
        // The query is the write with "=value" replaced by "?".
        query = query.substr(0, query.find('=')) + "?";
        EXPECT_EQ(run(memory, query), c.expected) << c.body;
    }
    // -12.3° is -123 tenths, which is stored as -219 mils.
    EXPECT_EQ(memory.rawValue(ID_iVariation), tenthsToMils(-123)) << "angles are kept in mils";
    EXPECT_EQ(memory.rawValue(ID_iMagXoffset), -250);
    // -250 as 16 bits is 0xFF06; the low byte 0x06 sits at the row's own address.
    EXPECT_EQ(memory.word(0xC4), 0xFF06) << "little-endian words";
    EXPECT_EQ(memory.byte(0xC4), 0x06);
}

TEST(Commands, OtherRadixAndUnits)
{
    CompassMemory memory;
    ASSERT_EQ(run(memory, "IE4=-12.3"), "ok");
    // Clearing bit 4 of 0xA0 switches angles to mils, so -12.3° now reads as -219.
    ASSERT_EQ(run(memory, "FA0.4=0"), "ok");  // mils
    EXPECT_EQ(run(memory, "IE4?"), "#IE4,-219");
    EXPECT_EQ(run(memory, "IE4=12.3"), "error 7") << "mils are whole numbers";
    // 1600 mils is 90°, as the last query in this test shows.
    ASSERT_EQ(run(memory, "IE4=1600"), "ok");
    EXPECT_EQ(run(memory, "IE4?"), "#IE4,1600");

    // Clearing bit 5 switches to hexadecimal. A byte prints as two digits ("08"), and a word
    // prints as four ("0640" is 1600).
    ASSERT_EQ(run(memory, "FA0.5=0"), "ok");  // hexadecimal
    EXPECT_EQ(run(memory, "BAA?"), "#BAA,08");
    EXPECT_EQ(run(memory, "IE4?"), "#IE4,0640");
    ASSERT_EQ(run(memory, "BAA=0B"), "ok");
    EXPECT_EQ(memory.byte(0xAA), 11);
    // Hex input is taken as 16 bits, so FF06 stores -250.
    ASSERT_EQ(run(memory, "IC4=FF06"), "ok");
    EXPECT_EQ(memory.rawValue(ID_iMagXoffset), -250);
    EXPECT_EQ(run(memory, "IC4?"), "#IC4,FF06");
    ASSERT_EQ(run(memory, "FA0.4=1"), "ok");
    // Back in degrees but still hex, 90.0° is sent as 900 tenths, which is 0x0384.
    EXPECT_EQ(run(memory, "IE4?"), "#IE4,0384") << "900 tenths in hexadecimal";
    ASSERT_EQ(run(memory, "FA0.5=1"), "ok");
    EXPECT_EQ(run(memory, "IE4?"), "#IE4,90.0");
}

TEST(Commands, WriteProtectionOfFactoryRows)
{
    CompassMemory memory;
    // The protected rows are a set of row ids, so protection holds per bit, not per byte.
    const ProtectedRows factory = factoryRows();
    EXPECT_TRUE(factory.test(ID_fDecimalHex));
    EXPECT_TRUE(factory.test(ID_wUnitSerialNum));
    EXPECT_FALSE(factory.test(ID_fRunStop));
    EXPECT_FALSE(factory.test(ID_iMagXoffset));

    EXPECT_EQ(run(memory, "FA0.5=0", factory), "error 6");
    EXPECT_EQ(run(memory, "W23A=5", factory), "error 6");
    EXPECT_EQ(run(memory, "I3FE=1", factory), "error 6");
    // 152 is 0x98; against 0xB8 it differs only in bit 5, the protected decimal/hex flag.
    EXPECT_EQ(run(memory, "BA0=152", factory), "error 6") << "the byte write would clear a protected bit";
    EXPECT_EQ(run(memory, "FA0.3=0", factory), "ok") << "unprotected bits of the same byte";
    // After the previous write the byte is 0xB0. 184 (0xB8) sets only the unprotected bit 3, so
    // the write is allowed.
    EXPECT_EQ(run(memory, "BA0=184", factory), "ok") << "protected bits unchanged";
    EXPECT_EQ(run(memory, "W23A?", factory), "#W23A,1001") << "queries are never protected";
    EXPECT_EQ(run(memory, "IC4=5", factory), "ok");
}

}  // namespace
