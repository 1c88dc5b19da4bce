/*
 * Finds angle and length of an integer vector without floating point, keeping no state between
 * calls. Axis and diagonal vectors are answered at once. Any other vector is folded into the first
 * octant and rotated toward the first axis while the table angles are summed. The sum is then
 * rounded to 16-bit units and unfolded into its quadrant.
 */
#include "cordic.h"

#include <cstdlib>

namespace tarsel::cal {

namespace {

constexpr std::uint16_t kQuarter = 0x4000;
constexpr std::uint16_t kHalf = 0x8000;
constexpr std::uint16_t kEighth = 0x2000;

// Lengths above 0xFFFF saturate instead of wrapping in the 16-bit result.
std::uint16_t clampMagnitude(std::int64_t m) { return static_cast<std::uint16_t>(m > 0xFFFF ? 0xFFFF : m); }

}  // namespace

CordicResult cordic(std::int32_t first, std::int32_t second)
{
    const std::int32_t ax = std::abs(first);
    const std::int32_t ay = std::abs(second);

    if (second == 0)
        return {static_cast<std::uint16_t>(first < 0 ? kHalf : 0), clampMagnitude(ax)};
    if (first == 0)
        return {static_cast<std::uint16_t>(second > 0 ? kQuarter : 3 * kQuarter), clampMagnitude(ay)};
    if (ax == ay) {
        const std::uint16_t diagonal = first > 0 ? (second > 0 ? kEighth : 7 * kEighth)
                                                 : (second > 0 ? 3 * kEighth : 5 * kEighth);
        // 181 / 128 stands in for sqrt(2): (100, -100) gives angle 7 * 0x2000 and magnitude 18100
        // / 128 = 141.
        return {diagonal, clampMagnitude(std::int64_t{ax} * 181 / 128)};
    }

    // First octant: x > y > 0.
    const bool swapped = ay > ax;
    std::int32_t x = swapped ? ay : ax;
    std::int32_t y = swapped ? ax : ay;

    // The 45-degree step by sum and difference, then the table.
    std::int32_t acc = kCordicTable[0];
    const std::int32_t x0 = x;
    x = x + y;
    // The sum and difference rotate by -45 degrees and grow the vector by sqrt(2); y turns
    // negative because x > y here.
    y = y - x0;
    for (int i = 1; i < 16 && y != 0; ++i) {
        const std::int32_t xs = x >> i;
        const std::int32_t ys = y >> i;
        if (y > 0) {
            x += ys;
            y -= xs;
            acc += kCordicTable[static_cast<std::size_t>(i)];
        } else {
            x -= ys;
            y += xs;
            acc -= kCordicTable[static_cast<std::size_t>(i)];
        }
    }
    if (acc < 0)
        acc = 0;
    // Rounds the division by 4 to nearest: acc = 10 has bit 1 set, becomes 14 and gives 3; acc = 9
    // gives 2.
    if (acc & 2)
        acc += 4;
    std::int32_t octant = acc / 4;  // 0 .. 0x2000

    // A swap mirrors about 45 degrees, a negative first component about 90, a negative second
    // about 0: (-3, -1) ends at 0x8000 plus the octant angle.
    std::int32_t angle = swapped ? kQuarter - octant : octant;
    if (first < 0)
        angle = kHalf - angle;
    if (second < 0)
        angle = 0x10000 - angle;
    return {static_cast<std::uint16_t>(angle & 0xFFFF), clampMagnitude(std::int64_t{x} * 39797 / 65536)};
}

}  // namespace tarsel::cal
