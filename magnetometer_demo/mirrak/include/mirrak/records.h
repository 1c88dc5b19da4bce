#pragma once
// The Mirrak magnetometer's fixed-column records and what the demo derives
// from them: milligauss and a heading.
//
// A record (CR-terminated) has one group of nine characters per axis:
//
//   -12,345   01,000    00,002  ␍
//   ^sign  ^thousands separator, never read
//    ^^ thousands (two characters, leading blank allowed)
//       ^^^ units (three digits), then two characters not read
//
// X starts at position 1, Y at 10, Z at 19 (positions from 1). A "-" in the
// sign column makes the axis negative; any other character leaves it positive.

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
//   x > 0, y = 0: 0 (the limit from the y < 0 side; 360 would be the same
//   direction but leave the range the other cases keep to).
int HeadingFromXY(double x, double y);

// The four characters that start two positions after the first ":" of the
// firmware reply, its CR left out; nothing when there is no ":". A reply cut
// short gives fewer characters.
std::optional<std::string> FirmwareFromReply(std::string_view reply);

}  // namespace mirrak
