#pragma once
// The checksum of sentences and '#' commands: an XOR of every character after
// the first one ('$' or '#') up to, not including, the '*', written as two
// upper-case hexadecimal digits and followed by CR LF.
//
// The one place the control computes it: the commands it sends, the frames
// it cuts and the tests use this function. The simulators keep their own, on
// purpose: a peer that shared ours would agree with any mistake in it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarsel {

// `body` runs from the '$' or '#' up to, not including, the '*'.
constexpr std::uint8_t xorChecksum(std::string_view body)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i)
        sum ^= static_cast<std::uint8_t>(body[i]);
    return sum;
}

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Whether the two characters are the checksum's upper-case digits.
constexpr bool checksumDigitsMatch(std::uint8_t sum, char high, char low)
{
    return high == kHexDigits[sum >> 4] && low == kHexDigits[sum & 0x0F];
}

// Value of an upper-case hexadecimal digit, or -1.
constexpr int upperHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace tarsel
