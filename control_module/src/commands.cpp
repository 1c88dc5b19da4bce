/*
 * Builds the '#' query and write commands from a parameter row into a caller's buffer and appends
 * the XOR checksum tail, returning 0 whenever the buffer is too small. writeHead writes the prefix
 * both commands share. buildParamQuery adds '?', buildParamWrite adds '=' and the value, and both
 * end in appendChecksumTail. A compile-time check proves that each constant query text carries a
 * matching checksum and line end.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>

#include "nmea_checksum.h"

namespace tarsel {

namespace {

constexpr bool tailMatches(std::string_view text)
{
    // True only when the text ends exactly with '*', two digits matching the XOR of everything
    // before it, and CR LF.
    const std::size_t star = text.find('*');
    return text.size() == star + 5 && checksumDigitsMatch(xorChecksum(text.substr(0, star)), text[star + 1], text[star + 2]) &&
           text.substr(star + 3) == "\r\n";
}
static_assert(tailMatches(kVersionQuery) && tailMatches(kHdgQuery) && tailMatches(kHdtQuery) &&
              tailMatches(kXdrQuery) && tailMatches(kHprQuery) && tailMatches(kCcdQuery) && tailMatches(kRcdQuery));

// '#', the command letter, the address in upper-case hexadecimal without
// leading zeros, and ".bit" for a flag row.
std::size_t writeHead(const ParamInfo& row, char* buffer, std::size_t capacity)
{
    char letter;
    // A flag row uses 'F', 'S' becomes 'I', 'U' becomes 'W', and any other type is its own letter;
    // for a flag row the type character follows the '.' as the bit.
    if (isFlagRow(row))
        letter = 'F';
    else if (row.type == 'S')
        letter = 'I';
    else if (row.type == 'U')
        letter = 'W';
    else
        letter = row.type;
    const int n = isFlagRow(row) ? std::snprintf(buffer, capacity, "#%c%X.%c", letter, row.address, row.type)
                                 : std::snprintf(buffer, capacity, "#%c%X", letter, row.address);
    // snprintf returns the length it wanted to write, so a result that reaches the capacity means
    // truncation and gives 0.
    return n > 0 && static_cast<std::size_t>(n) < capacity ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

std::size_t appendChecksumTail(char* buffer, std::size_t length, std::size_t capacity)
{
    // Needs five characters plus the terminator: with a capacity of 10, a length of 4 fits but 5
    // does not.
    if (length + 5 >= capacity)
        return 0;
    const std::uint8_t sum = xorChecksum(std::string_view(buffer, length));
    buffer[length++] = '*';
    buffer[length++] = kHexDigits[sum >> 4];
    buffer[length++] = kHexDigits[sum & 0x0F];
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    buffer[length] = '\0';
    return length;
}

std::size_t buildParamQuery(const ParamInfo& row, char* buffer, std::size_t capacity)
{
    std::size_t n = writeHead(row, buffer, capacity);
    // Leaves room for the '?'; the tail is checked by appendChecksumTail.
    if (n == 0 || n + 1 >= capacity)
        return 0;
    buffer[n++] = '?';
    return appendChecksumTail(buffer, n, capacity);
}

std::size_t buildParamWrite(const ParamInfo& row, std::int16_t value, bool anglesX10, char* buffer,
                            std::size_t capacity)
{
    std::size_t n = writeHead(row, buffer, capacity);
    if (n == 0)
        return 0;
    char digits[16];
    int len;
    if (isAngleRow(row) && anglesX10) {
        // At least two digits, then a '.' before the last: 123 -> 12.3, 5 -> 0.5, -5 -> -0.5.
        len = std::snprintf(digits, sizeof digits - 1, "%.2d", static_cast<int>(value));
        // Moves the last digit one place right and puts '.' where it was, so "123" becomes "12.3"
        // and "-05" becomes "-0.5".
        digits[len] = digits[len - 1];
        digits[len - 1] = '.';
        digits[++len] = '\0';
    } else if (row.type == 'W') {
        // 'W' rows are sent unsigned, so a stored -1 goes out as 65535.
        len = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(static_cast<std::uint16_t>(value)));
    } else {
        len = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    }
    // Checks that the '=' and the digits fit; appendChecksumTail checks the tail.
    if (n + 1 + static_cast<std::size_t>(len) >= capacity)
        return 0;
    buffer[n++] = '=';
    std::memcpy(buffer + n, digits, static_cast<std::size_t>(len));
    n += static_cast<std::size_t>(len);
    return appendChecksumTail(buffer, n, capacity);
}

}  // namespace tarsel
