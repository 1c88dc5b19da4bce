/*
 * Parses the text of a '#' command into a Command and carries out queries and writes against a
 * CompassMemory. parseCommand checks only the shape of the text. runQuery and runWrite then use
 * checkCell to confirm that the address and letter fit the memory's cell layout before touching
 * any byte. Writes also consult the bits that protected rows guard and each row's accepted range,
 * and they leave memory untouched whenever they refuse. Numbers are read and written in the style
 * the memory itself currently selects: decimal or hex, degrees or mils.
 */
#include "command.h"

#include <cstdio>

#include "numbers.h"

namespace tarsel_sim {

namespace {

// Value of one hexadecimal digit in either case, or -1 for any other character, which is what ends
// the address scan in parseCommand.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A refusal with digit 2 and a default command.
ParsedCommand syntaxError() { return {{}, CommandError::Syntax}; }

// Address and command letter must fit each other; flags must name a bit.
CommandError checkCell(const Command& c)
{
    const CellKind kind = CompassMemory::cellKind(c.address);
    if (kind == CellKind::None)
        return CommandError::UnknownAddress;
    if (c.letter == 'F' || c.letter == 'B') {
        if (kind != CellKind::Byte)
            return CommandError::WrongType;
        // The bit must be 0-7 and named by some flag row at this address; e.g. bit 3 of a byte
        // whose flag rows name only bits 0 and 2 is refused as a bad flag.
        if (c.letter == 'F' && (c.bit > 7 || !(CompassMemory::namedFlagBits(c.address) & (1u << c.bit))))
            return CommandError::BadFlag;
        return CommandError::None;
    }
    if (kind == CellKind::Byte)
        return CommandError::WrongType;
    // Addressing the second byte of a word counts as no parameter at all, not as a type mismatch.
    if (kind == CellKind::WordHigh)
        return CommandError::UnknownAddress;
    return CommandError::None;
}

// The bits of a byte that protected rows cover.
std::uint8_t protectedBits(int address, const ProtectedRows& protectedRows)
{
    // A protected byte or word row at this address covers all eight bits, a protected flag row
    // only its own bit; several rows at one address accumulate.
    std::uint8_t bits = 0;
    for (const ParamRow& row : paramRows()) {
        if (!protectedRows.test(static_cast<std::size_t>(row.id)) || row.address != address)
            continue;
        bits = static_cast<std::uint8_t>(bits | (row.isFlag() ? (1u << row.bit()) : 0xFFu));
    }
    return bits;
}

// First 'B' row at the address; nullptr for bytes that only flag rows name, which runWrite then
// limits to 0-255.
const ParamRow* byteRowAt(int address)
{
    for (const ParamRow& row : paramRows())
        if (row.isByte() && row.address == address)
            return &row;
    return nullptr;
}

bool inRange(long value, ValueRange range) { return value >= range.min && value <= range.max; }

CommandOutcome refuse(CommandError e) { return {e, {}}; }

}  // namespace

// e.g. 0x033 gives "33".
std::string addressText(int address)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(address));
    return buf;
}

ParsedCommand parseCommand(std::string_view body)
{
    if (body.empty())
        return syntaxError();
    Command c;
    c.letter = body[0];
    std::size_t i = 1;
    // The identity command takes no address: only the exact body "X?" is accepted.
    if (c.letter == 'X') {
        if (body.substr(1) != "?")
            return syntaxError();
        c.kind = Command::Kind::Version;
        return {c, CommandError::None};
    }
    if (c.letter != 'F' && c.letter != 'B' && c.letter != 'W' && c.letter != 'I')
        return syntaxError();

    int digits = 0;
    int address = 0;
    while (i < body.size() && hexDigit(body[i]) >= 0 && digits < 4) {
        address = address * 16 + hexDigit(body[i]);
        ++i;
        ++digits;
    }
    if (digits == 0)
        return syntaxError();
    c.address = address;

    if (c.letter == 'F') {
        // A flag command without '.' after its address is reported as a bad flag rather than a
        // syntax error, and keeps the parsed address.
        if (i >= body.size() || body[i] != '.')
            return {c, CommandError::BadFlag};
        ++i;
        if (i >= body.size() || body[i] < '0' || body[i] > '9')
            return syntaxError();
        // Only one digit is read, so bits 8 and 9 parse here and are refused later by checkCell; a
        // second digit makes the text a syntax error.
        c.bit = body[i] - '0';
        ++i;
    }
    if (i >= body.size())
        return syntaxError();
    if (body[i] == '?') {
        if (i + 1 != body.size())
            return syntaxError();
        c.kind = Command::Kind::Query;
        return {c, CommandError::None};
    }
    if (body[i] != '=')
        return syntaxError();
    c.kind = Command::Kind::Write;
    // Everything after '=' is the value, unparsed here; only its length limit of 7 characters is
    // checked, its content is left to runWrite.
    c.value = std::string(body.substr(i + 1));
    if (c.value.empty())
        return syntaxError();
    if (c.value.size() > 7)
        return {c, CommandError::BadLength};
    return {c, CommandError::None};
}

CommandOutcome runQuery(const Command& c, const CompassMemory& memory)
{
    if (const CommandError e = checkCell(c); e != CommandError::None)
        return refuse(e);
    const NumberStyle style = numberStyle(memory);
    const std::string echo = std::string("#") + c.letter + addressText(c.address) + ",";
    // A flag query answers only the bit's digit, with no letter or address echoed.
    if (c.letter == 'F')
        return {CommandError::None, std::string("#") + static_cast<char>('0' + ((memory.byte(c.address) >> c.bit) & 1))};
    if (c.letter == 'B')
        return {CommandError::None, echo + formatInteger(memory.byte(c.address), style.decimal, 2)};

    const std::uint16_t w = memory.word(c.address);
    const ParamRow* row = CompassMemory::wordRowAt(c.address);
    // Angle rows are decoded by the row's signedness, not by the command letter, and are shown in
    // tenths of a degree when the memory selects degrees.
    if (row && row->isAngle()) {
        const int mils = row->isSigned() ? static_cast<std::int16_t>(w) : w;
        const int units = style.degrees ? milsToTenths(mils) : mils;
        return {CommandError::None, echo + formatAngleUnits(units, style)};
    }
    // Other words are shown unsigned for 'W' and as signed 16-bit for 'I', whatever the row's own
    // type; e.g. 0xFFFF reads 65535 under W and -1 under I.
    const long value = c.letter == 'W' ? static_cast<long>(w) : static_cast<long>(static_cast<std::int16_t>(w));
    return {CommandError::None, echo + formatInteger(value, style.decimal, 4)};
}

CommandOutcome runWrite(const Command& c, CompassMemory& memory, const ProtectedRows& protectedRows)
{
    if (const CommandError e = checkCell(c); e != CommandError::None)
        return refuse(e);
    const NumberStyle style = numberStyle(memory);
    // Bits of this byte that protected rows cover; each letter below applies them differently.
    const std::uint8_t guarded = protectedBits(c.address, protectedRows);

    if (c.letter == 'F') {
        if (c.value != "0" && c.value != "1")
            return refuse(CommandError::BadFlag);
        const auto mask = static_cast<std::uint8_t>(1u << c.bit);
        // A flag write is refused when its own bit is guarded, even if the value would not change.
        if (guarded & mask)
            return refuse(CommandError::WriteProtected);
        const std::uint8_t old = memory.byte(c.address);
        memory.setByte(c.address, static_cast<std::uint8_t>(c.value == "1" ? (old | mask) : (old & ~mask)));
        return {};
    }

    if (c.letter == 'B') {
        const auto value = parseInteger(c.value, style.decimal);
        const ParamRow* row = byteRowAt(c.address);
        const std::uint8_t old = memory.byte(c.address);
        // A byte write is refused as protected only when it would change a guarded bit; e.g. with
        // guarded 0x04 and old 0x05, the value 0x01 clears bit 2 and is refused, while 0x0D keeps
        // bit 2 and goes on to the range check. Values beyond a byte skip this test and end as bad
        // data.
        if (value && (*value & ~0xFFL) == 0 && guarded && ((static_cast<std::uint8_t>(*value) ^ old) & guarded))
            return refuse(CommandError::WriteProtected);
        // Byte rows use their accepted range, e.g. a baud index must be 1-4; bytes named only by
        // flags accept 0-255.
        if (!value || !inRange(*value, row ? acceptedRange(*row) : ValueRange {0, 255}))
            return refuse(CommandError::BadData);
        memory.setByte(c.address, static_cast<std::uint8_t>(*value));
        return {};
    }

    const ParamRow* row = CompassMemory::wordRowAt(c.address);
    // Any guarded bit refuses a whole word write, without comparing old and new values.
    if (guarded)
        return refuse(CommandError::WriteProtected);
    long stored;
    if (row->isAngle()) {
        // Angles are parsed in the selected units, converted to mils when in degrees, and checked
        // against the row's range in mils.
        const auto units = parseAngleUnits(c.value, style);
        if (!units)
            return refuse(CommandError::BadData);
        stored = style.degrees ? tenthsToMils(*units) : *units;
        if (!inRange(stored, acceptedRange(*row)))
            return refuse(CommandError::BadData);
    } else {
        const auto value = parseInteger(c.value, style.decimal);
        if (!value)
            return refuse(CommandError::BadData);
        // In decimal the letter bounds the value: 0-65535 for W, -32768 to 32767 for I. In hex,
        // either letter allows the whole span from -0x8000 to 0xFFFF.
        if (style.decimal) {
            const ValueRange letterRange = c.letter == 'W' ? ValueRange {0, 65535} : ValueRange {-32768, 32767};
            if (!inRange(*value, letterRange))
                return refuse(CommandError::BadData);
        } else if (!inRange(*value, {-0x8000, 0xFFFF})) {
            return refuse(CommandError::BadData);
        }
        // The low 16 bits are reinterpreted by the row's signedness before the range check; e.g.
        // hex FFFF written to an 'I' row becomes -1.
        const auto bits = static_cast<std::uint16_t>(*value & 0xFFFF);
        stored = row->isSigned() ? static_cast<long>(static_cast<std::int16_t>(bits)) : static_cast<long>(bits);
        if (!inRange(stored, acceptedRange(*row)))
            return refuse(CommandError::BadData);
    }
    // Stored as the low 16 bits, so a signed -1 writes 0xFFFF.
    memory.setWord(c.address, static_cast<std::uint16_t>(stored & 0xFFFF));
    return {};
}

}  // namespace tarsel_sim
