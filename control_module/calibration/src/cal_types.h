#pragma once
// The values a calibration run collects and the results it hands the host.
//
// A raw record is one CCD sentence as received: the tangents of pitch and
// roll x 32768 and the three field components in counts, offsets already
// subtracted by the compass. A point is the same reading in the levelled
// (tilt-compensated) frame: (tanP, -tanR, X, Y, Z).

#include <array>
#include <cstdint>

namespace tarsel::cal {

inline constexpr int kMaxRecords = 1700;
inline constexpr int kCompDataSize = 28;
inline constexpr int kFitDataSize = 13;
// ID_iMagVreference when no vertical reference has been captured.
inline constexpr std::int16_t kNoVerticalReference = 32767;

// -v in 16 bits; -32768 saturates to 32767 instead of wrapping.
inline constexpr std::int16_t negate16(std::int16_t v) { return v == -32768 ? std::int16_t{32767} : static_cast<std::int16_t>(-v); }

struct RawRecord {
    std::int16_t tanP = 0, tanR = 0, magX = 0, magY = 0, magZ = 0;
    bool operator==(const RawRecord&) const = default;
};

// (tanP, -tanR, X, Y, Z); for a manual sample the averages of its readings.
struct CalPoint {
    std::int16_t tanP = 0, negTanR = 0, x = 0, y = 0, z = 0;
    bool operator==(const CalPoint&) const = default;
};

using CompData = std::array<std::int16_t, kCompDataSize>;
using FitData = std::array<double, kFitDataSize>;

// Fit data before any fit: unit conic x^2 + y^2 + 1, angle 0, ratio 1, unit matrix.
inline constexpr FitData kNeutralFitData = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};

// compData positions with a meaning of their own.
enum CompIndex : int {
    CD_CENTRE_X = 0,
    CD_CENTRE_Y = 1,
    CD_USER_Z_OFFSET = 2,
    CD_VAR_TOTAL = 3,
    CD_VAR_RAW_Z = 4,
    CD_VAR_LEVEL_Z = 5,  // 3D: magnitude with the vertical-reference Z centre
    CD_VAR_XY = 6,
    CD_VAR_XYZ = 7,
    CD_HALF_SIZE = 10,
    CD_RATIO_X10 = 11,
    CD_ROT_CENTRE_X = 12,
    CD_ROT_CENTRE_Y = 13,
    CD_SIZE_SCALED = 14,
    CD_NEW_X_OFFSET = 15,
    CD_NEW_Y_OFFSET = 16,
    CD_NEW_Z_OFFSET = 17,
    CD_M11 = 20,
    CD_M12 = 21,
    CD_M22 = 22,
    CD_M21 = 23,
    CD_FIGURE = 24,
    CD_CHOSEN_VAR = 26,
};

enum FitIndex : int {
    FD_CONIC_A = 0,  // a..f at 0..5
    FD_ANGLE_DEG = 6,
    FD_RATIO = 7,
    FD_M11 = 8,
    FD_M12 = 9,
    FD_M22 = 10,
    FD_MEAN_PITCH = 11,
    FD_MEAN_ROLL = 12,
};

// What the calibration set-up read from the compass: the starting point of
// every result.
struct SetupValues {
    std::int16_t magXoffset = 0, magYoffset = 0, magZoffset = 0, userZoffset = 0;
    std::int16_t vReference = kNoVerticalReference;
    std::uint16_t serialNumber = 0;
};

}  // namespace tarsel::cal
