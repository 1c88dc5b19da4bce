#pragma once
// Angle and length of a two-component field vector in integer arithmetic.
//
// The collector runs on the I/O thread for every CCD sentence, so the
// heading of a reading is found the way the compass's own firmware finds
// it: a CORDIC on 32-bit integers, no floating point. The angle runs
// counter-clockwise from the first component towards the second in 16-bit
// units (0x4000 = 90 degrees), the magnitude is in counts.
//
// Method: fold the vector into the first octant by the signs and sizes of
// its components, rotate by -45 degrees (sum and difference), then by
// -+atan(2^-i) for i = 1..15 until the second component reaches 0, summing
// the angles from a table in units where 45 degrees = 32768. The sum is
// rounded to 16-bit units and unfolded; the length is the final first
// component over the CORDIC gain (x 39797 / 65536). Axes and diagonals are
// answered exactly, without the iteration.

#include <array>
#include <cstdint>

namespace tarsel::cal {

// atan(2^-i) for i = 0..15 in units where 45 degrees = 32768.
inline constexpr std::array<std::int32_t, 16> kCordicTable = {
    32768, 19344, 10221, 5188, 2604, 1303, 652, 326, 163, 81, 41, 20, 10, 5, 3, 1,
};

struct CordicResult {
    std::uint16_t angle = 0;      // 0x4000 = 90 degrees, counter-clockwise from `first`
    std::uint16_t magnitude = 0;  // counts
    bool operator==(const CordicResult&) const = default;
};

CordicResult cordic(std::int32_t first, std::int32_t second);

}  // namespace tarsel::cal
