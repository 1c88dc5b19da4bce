/*
 * Converts between numbers and text in the compass's two radixes and two angle units, with
 * NumberStyle, read from memory, choosing decimal or hex and tenths of a degree or mils. Angles
 * travel as integer units, tenths or mils at 6400 per turn, and only decimal degrees uses a
 * decimal point; every other combination is a plain integer.
 */
#include "numbers.h"

#include <cmath>
#include <cstdio>

namespace tarsel_sim {

NumberStyle numberStyle(const CompassMemory& memory)
{
    // Each flag counts only when it reads exactly 1.
    return {memory.rawValue(ID_fDecimalHex) == 1, memory.rawValue(ID_fAnglesInDegrees) == 1};
}

std::string formatInteger(long value, bool decimal, int hexDigits)
{
    char buf[24];
    if (decimal) {
        std::snprintf(buf, sizeof buf, "%ld", value);
    } else {
        // Example: -1 with 4 hex digits masks to 0xFFFF and prints "FFFF", and 10 prints "000A";
        // eight or more digits use a 32-bit mask.
        const unsigned long mask = hexDigits >= 8 ? 0xFFFFFFFFul : ((1ul << (4 * hexDigits)) - 1);
        std::snprintf(buf, sizeof buf, "%0*lX", hexDigits, static_cast<unsigned long>(value) & mask);
    }
    return buf;
}

std::optional<long> parseInteger(std::string_view text, bool decimal)
{
    bool negative = false;
    // '+' is accepted only in decimal, while a leading '-' negates in either radix.
    if (!text.empty() && (text.front() == '-' || (decimal && text.front() == '+'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits after the sign are limited to 7 in decimal and 4 in hex, so a value stays within
    // ±9999999 or ±FFFF.
    const std::size_t maxDigits = decimal ? 7 : 4;
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (!decimal && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (!decimal && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value * (decimal ? 10 : 16) + digit;
    }
    return negative ? -value : value;
}

// Example: 100 mils gives 56.25, so 56 tenths; rounding both ways can shift a round trip, as 1 mil
// gives 1 tenth and 1 tenth gives 2 mils.
int milsToTenths(int mils) { return static_cast<int>(std::lround(mils * 9.0 / 16.0)); }
int tenthsToMils(int tenths) { return static_cast<int>(std::lround(tenths * 16.0 / 9.0)); }

int angleUnits(double degrees, bool inDegrees)
{
    // Mils here are 6400 per turn: 90 degrees is 1600 mils or 900 tenths.
    return static_cast<int>(std::lround(inDegrees ? degrees * 10.0 : degrees * 6400.0 / 360.0));
}

int headingUnits(double degrees, bool inDegrees)
{
    const int turn = inDegrees ? 3600 : 6400;
    // C++ % keeps the sign, so -10 tenths becomes 3590, while 360 degrees becomes 0.
    int units = angleUnits(degrees, inDegrees) % turn;
    if (units < 0)
        units += turn;
    return units;
}

std::string formatAngleUnits(int units, NumberStyle style)
{
    // Outside decimal degrees the units print as a plain integer, hex using formatInteger's
    // default digit count; in decimal degrees -25 units print "-2.5".
    if (!(style.decimal && style.degrees))
        return formatInteger(units, style.decimal);
    const int magnitude = units < 0 ? -units : units;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%d.%d", units < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    return buf;
}

std::optional<int> parseAngleUnits(std::string_view text, NumberStyle style)
{
    if (!(style.decimal && style.degrees)) {
        const auto v = parseInteger(text, style.decimal);
        if (!v)
            return std::nullopt;
        // Hexadecimal angles travel as 16-bit two's complement.
        if (!style.decimal && *v > 0x7FFF)
            return static_cast<int>(*v - 0x10000);
        return static_cast<int>(*v);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view {} : text.substr(point + 1);
    // Accepts "12", "12.3", ".5" and "12." but rejects a lone ".", more than one fraction digit as
    // in "1.25", or more than five whole digits.
    if ((whole.empty() && fraction.empty()) || fraction.size() > 1 || whole.size() > 5)
        return std::nullopt;
    long tenths = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        tenths = tenths * 10 + (c - '0');
    }
    // The whole part becomes tenths here: "-12.3" gives 12, then 120, then 123 and finally -123.
    tenths *= 10;
    if (!fraction.empty()) {
        if (fraction[0] < '0' || fraction[0] > '9')
            return std::nullopt;
        tenths += fraction[0] - '0';
    }
    return static_cast<int>(negative ? -tenths : tenths);
}

}  // namespace tarsel_sim
