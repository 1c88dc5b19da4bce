#pragma once
// The compass's parameter memory: 1024 bytes, of which the cells named by the
// parameter rows exist. Words are little-endian at their row's address. Rows
// that overlap (a whole byte and its bits, two names for one bit) are views
// of the same bytes, so writing one changes the others.

#include <array>
#include <cstdint>

#include "tarsel_sim/parameters.h"

namespace tarsel_sim {

enum class CellKind : std::uint8_t {
    None,      // no parameter lives here
    Byte,      // a byte row or a byte of flag rows
    Word,      // the first (low) byte of a word row
    WordHigh,  // the second byte of a word row
};

class CompassMemory {
public:
    static constexpr int kSize = 0x400;

    // Every row at its factory default.
    CompassMemory();

    static CellKind cellKind(int address);
    // Bits of a byte cell that a flag row names (0 for bytes without flags).
    static std::uint8_t namedFlagBits(int address);
    // The word row starting at `address`, or nullptr.
    static const ParamRow* wordRowAt(int address);

    std::uint8_t byte(int address) const;
    void setByte(int address, std::uint8_t value);
    std::uint16_t word(int address) const;
    void setWord(int address, std::uint16_t value);

    // A row's raw value: 0/1 for flags, 0-255 for bytes, 0-65535 for 'W' and
    // 'U' rows, signed for 'I' and 'S' rows; angles in mils.
    int rawValue(int id) const;
    // Stores the low bits of `value` that the row holds.
    void setRawValue(int id, int value);

    bool operator==(const CompassMemory&) const = default;

private:
    std::array<std::uint8_t, kSize> m_bytes {};
};

}  // namespace tarsel_sim
