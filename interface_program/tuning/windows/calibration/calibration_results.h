#pragma once
// Where the calibration results event keeps what this program uses: 28
// 16-bit values (compData) and 13 doubles (fitData).

#include <cstddef>

namespace vantor::calres {

inline constexpr std::size_t kCompValues = 28;
inline constexpr std::size_t kFitValues = 13;

// compData
inline constexpr std::size_t kCentreX = 0;          // the hard iron the old offsets leave
inline constexpr std::size_t kCentreY = 1;
inline constexpr std::size_t kNewUserZ = 2;         // written as ID_iUserZoffset
inline constexpr std::size_t kOldTotalSigma = 3;    // tenths of a percent
inline constexpr std::size_t kZSigma = 4;
inline constexpr std::size_t kVSigma = 5;
inline constexpr std::size_t kNewX = 15;
inline constexpr std::size_t kNewY = 16;
inline constexpr std::size_t kNewZ = 17;
inline constexpr std::size_t kGainX = 20;           // soft-iron matrix x 16384: X, Xy, Y, Yx
inline constexpr std::size_t kNewTotalSigma = 24;

// fitData
inline constexpr std::size_t kConic = 0;            // a..f
inline constexpr std::size_t kRatio = 7;            // ellipse axis ratio
inline constexpr std::size_t kM11 = 8;
inline constexpr std::size_t kM12 = 9;
inline constexpr std::size_t kM22 = 10;
inline constexpr std::size_t kMeanPitch = 11;       // degrees
inline constexpr std::size_t kMeanRoll = 12;

}  // namespace vantor::calres
