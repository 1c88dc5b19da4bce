#pragma once
// The checksum of sentences and '#' commands: an XOR of every character after
// the first one ('$' or '#') up to, not including, the '*', written as two
// upper-case hexadecimal digits and followed by CR LF.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarsel {

inline std::uint8_t xorChecksum(std::string_view body)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i)
        sum ^= static_cast<std::uint8_t>(body[i]);
    return sum;
}

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Value of an upper-case hexadecimal digit, or -1.
inline int upperHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace tarsel
