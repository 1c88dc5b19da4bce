#pragma once
// The fixed lookup tables that other windows index.

#include <array>
#include <cstddef>
#include <optional>

namespace vantor {

// Baud rates by index 0–4; the intro dialog lists them with the index as item data.
inline constexpr std::array<int, 5> kBaudTable{1200, 2400, 4800, 9600, 19200};
inline constexpr int kDefaultBaudIndex = 4;

// Automatic output rates the compass accepts, in sentences per minute.
inline constexpr std::array<int, 16> kRateTable{0, 1, 2, 3, 6, 12, 20, 30, 60, 120, 180, 300, 413, 600, 825, 1200};

// Magnetometer gains; the index is the gain setting.
inline constexpr std::array<int, 26> kGainTable{0,   60,  64,  72,  80,  90,  96,  108, 120, 128, 144, 160, 180,
                                               192, 200, 216, 240, 256, 288, 300, 320, 360, 384, 400, 432, 480};

// The baud rate of a stored index, or nothing for an index outside the table.
inline constexpr std::optional<int> baudForIndex(long index)
{
    if (index < 0 || index >= static_cast<long>(kBaudTable.size()))
        return std::nullopt;
    return kBaudTable[static_cast<std::size_t>(index)];
}

}  // namespace vantor
