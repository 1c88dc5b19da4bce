/*
 * Holds the compass parameter memory as a byte array and reads and writes each parameter in the
 * layout its row gives: one bit of a byte, a whole byte, or a little-endian word over two bytes. A
 * static map, built once from the parameter rows, tells for each address what kind of cell it is,
 * which flag bits have names and which row owns a word there. Addresses outside the array read as
 * zero and ignore writes. The constructor writes each row's factory default through setRawValue.
 */
#include "tarsel_sim/memory.h"

namespace tarsel_sim {

namespace {

// Several flag rows at one address OR their bits together, so a byte holding three named flags has
// three bits set in flagBits.
struct CellMap {
    std::array<CellKind, CompassMemory::kSize> kind {};
    std::array<std::uint8_t, CompassMemory::kSize> flagBits {};
    std::array<const ParamRow*, CompassMemory::kSize> wordRow {};

    CellMap()
    {
        for (const ParamRow& row : paramRows()) {
            const auto a = static_cast<std::size_t>(row.address);
            if (row.isFlag()) {
                kind[a] = CellKind::Byte;
                flagBits[a] = static_cast<std::uint8_t>(flagBits[a] | (1u << row.bit()));
            } else if (row.isByte()) {
                kind[a] = CellKind::Byte;
            } else {
                // The high byte at a + 1 is marked WordHigh, so the map shows it belongs to the
                // word that starts at a.
                kind[a] = CellKind::Word;
                kind[a + 1] = CellKind::WordHigh;
                wordRow[a] = &row;
            }
        }
    }
};

const CellMap& cells()
{
    // Function-local static: built on first use and shared by every CompassMemory.
    static const CellMap map;
    return map;
}

bool inRange(int address) { return address >= 0 && address < CompassMemory::kSize; }

}  // namespace

CompassMemory::CompassMemory()
{
    for (const ParamRow& row : paramRows())
        setRawValue(row.id, row.factoryDefault);
}

CellKind CompassMemory::cellKind(int address)
{
    return inRange(address) ? cells().kind[static_cast<std::size_t>(address)] : CellKind::None;
}

std::uint8_t CompassMemory::namedFlagBits(int address)
{
    return inRange(address) ? cells().flagBits[static_cast<std::size_t>(address)] : 0;
}

const ParamRow* CompassMemory::wordRowAt(int address)
{
    return inRange(address) ? cells().wordRow[static_cast<std::size_t>(address)] : nullptr;
}

std::uint8_t CompassMemory::byte(int address) const
{
    return inRange(address) ? m_bytes[static_cast<std::size_t>(address)] : 0;
}

void CompassMemory::setByte(int address, std::uint8_t value)
{
    if (inRange(address))
        m_bytes[static_cast<std::size_t>(address)] = value;
}

std::uint16_t CompassMemory::word(int address) const
{
    // Little-endian: 0x34 at address and 0x12 at address + 1 read as 0x1234; a word at the last
    // address gets 0 as its high byte.
    return static_cast<std::uint16_t>(byte(address) | (byte(address + 1) << 8));
}

void CompassMemory::setWord(int address, std::uint16_t value)
{
    setByte(address, static_cast<std::uint8_t>(value & 0xFF));
    setByte(address + 1, static_cast<std::uint8_t>(value >> 8));
}

int CompassMemory::rawValue(int id) const
{
    const ParamRow* row = findParam(id);
    if (!row)
        return 0;
    if (row->isFlag())
        return (byte(row->address) >> row->bit()) & 1;
    if (row->isByte())
        return byte(row->address);
    const std::uint16_t w = word(row->address);
    // Signed words reinterpret the 16 bits, so 0xFFFE reads as -2.
    return row->isSigned() ? static_cast<std::int16_t>(w) : w;
}

void CompassMemory::setRawValue(int id, int value)
{
    const ParamRow* row = findParam(id);
    if (!row)
        return;
    if (row->isFlag()) {
        // A flag write changes only its own bit and leaves the other flags in the byte alone; any
        // nonzero value sets it.
        const auto mask = static_cast<std::uint8_t>(1u << row->bit());
        const std::uint8_t old = byte(row->address);
        setByte(row->address, static_cast<std::uint8_t>(value ? (old | mask) : (old & ~mask)));
    } else if (row->isByte()) {
        // Values are truncated, not clamped: -1 stored in a byte reads back as 255.
        setByte(row->address, static_cast<std::uint8_t>(value & 0xFF));
    } else {
        setWord(row->address, static_cast<std::uint16_t>(value & 0xFFFF));
    }
}

}  // namespace tarsel_sim
