#pragma once
// The Mirrak magnetometer's fixed-column records and what the demo derives
// from them: milligauss and a heading.
//
// A record (CR-terminated) has one group of nine characters per axis:
//
//   position  1        10       19
//             -12,345   01,000   00,002  <CR>
//
// In each group: the sign column ("-" makes the axis negative, anything else
// leaves it positive), two columns of thousands (a leading blank allowed),
// a separator that is not read, three digits of units, and two columns that
// are not read.

#include <optional>
#include <string>
#include <string_view>

namespace mirrak {

inline constexpr double kCountsPerGauss = 15000.0;
// Characters up to the last units digit of Z.
inline constexpr std::size_t kRecordMinLength = 25;

struct Counts {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const Counts&) const = default;
};

// An axis as read: its magnitude and whether the sign column said minus.
struct Axis {
    bool negative = false;
    int magnitude = 0;
    int value() const { return negative ? -magnitude : magnitude; }
};

struct Record {
    Axis x, y, z;
    Counts counts() const { return {x.value(), y.value(), z.value()}; }
};

// Nothing for a record shorter than 25 characters, or with anything but
// digits in the units columns or anything but leading blanks and digits in
// the thousands columns: such a line is noise, and a reader drops it rather
// than plotting zeros.
std::optional<Record> ParseRecordAxes(std::string_view line);
std::optional<Counts> ParseRecord(std::string_view line);

// A count in milligauss, one decimal ("###0.0"): count ÷ 15000 × 1000.
std::string ToMilligauss(int count);
// An axis in milligauss the demo's way: the magnitude converted and rounded
// to one decimal first, the sign applied after.
double AxisMilligauss(const Axis& axis);
// The text of a value box in milligauss mode: one decimal when positive;
// a negative value in its shortest form ("-823", "-66.7").
std::string MilligaussText(double milligauss);

// Heading in whole degrees from the X and Y counts, rounded half to even:
//   x > 0, y > 0: 360 − atan(y/x);  x > 0, y < 0: −atan(y/x);
//   x < 0: 180 − atan(y/x);  x = 0: 270 for y > 0, else 90;
//   x > 0, y = 0: 0 (the limit from the y < 0 side; 360 is the same
//   direction, though y just above 0 does round to 360 by the first rule).
int HeadingFromXY(double x, double y);
// Nearest whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
int RoundHalfEven(double value);

// The four characters that start two positions after the first ":" of the
// firmware reply, its CR left out; nothing when there is no ":". A reply cut
// short gives fewer characters.
std::optional<std::string> FirmwareFromReply(std::string_view reply);

}  // namespace mirrak
