#pragma once
// How the compass writes and reads numbers on the line. In decimal radix
// integers are plain decimal and angles in tenths of a degree carry a decimal
// point ("12.3"); in hexadecimal radix every number is upper-case
// hexadecimal, 16-bit two's complement, and angles are integers of the
// selected unit. Angles in mils are always integers.

#include <optional>
#include <string>
#include <string_view>

#include "tarsel_sim/memory.h"

namespace tarsel_sim {

struct NumberStyle {
    bool decimal = true;  // ID_fDecimalHex
    bool degrees = true;  // ID_fAnglesInDegrees: tenths of a degree, else mils
};

NumberStyle numberStyle(const CompassMemory& memory);

// Decimal "%d", or hexadecimal in `hexDigits` digits (two's complement).
std::string formatInteger(long value, bool decimal, int hexDigits = 4);
// Decimal: optional sign and 1-7 digits. Hexadecimal: optional '-' and 1-4
// digits of either case (0 … 0xFFFF). nullopt when the text is no such number.
std::optional<long> parseInteger(std::string_view text, bool decimal);

int milsToTenths(int mils);
int tenthsToMils(int tenths);

// An angle in degrees as line units (tenths or mils), rounded.
int angleUnits(double degrees, bool inDegrees);
// A heading in degrees as line units, wrapped into one turn.
int headingUnits(double degrees, bool inDegrees);

// Line units (tenths or mils) as text.
std::string formatAngleUnits(int units, NumberStyle style);
// Text to line units: in decimal degrees an optional sign, digits and at most
// one decimal ("12.3", "-0.5", "12", "12."); otherwise an integer.
std::optional<int> parseAngleUnits(std::string_view text, NumberStyle style);

}  // namespace tarsel_sim
