#pragma once
// From raw readings to points in the levelled frame.
//
// The compass's magnetometer is fixed to the vehicle, so a tilted reading
// mixes the vertical field into X and Y. Before a circle can be fitted,
// each reading is rotated back to the horizontal with the tangents of pitch
// and roll the compass sends beside it (tilt compensation). A manual sample
// point averages many readings taken while the compass stood still; a
// continuous-rotation point takes the field of one reading and the tilt
// averaged over a window around it, which damps the tilt sensor's noise and
// the slosh of a moving vehicle.
//
// Rounding r(v) is to the nearest integer, halves upward: floor(v + 0.5).
// (Adding 0.5 and truncating toward zero, the usual C idiom, would move
// every negative value up by as much as one count: a circle centred at
// (100, -50) would report a centre of (100, -49).) Results that would not
// fit 16 bits saturate.

#include <cstdint>
#include <span>

#include "cal_types.h"

namespace tarsel::cal {

// r(v) = floor(v + 0.5): -2.7 gives -3, -2.5 gives -2. NaN gives 0;
// values beyond 16 bits saturate.
std::int16_t roundR(double v);

struct Levelled {
    std::int16_t x = 0, y = 0, z = 0;
    bool operator==(const Levelled&) const = default;
};

// The horizontal X, Y and vertical Z of the field (mx, my, mzNeg) with
// tangents tp (pitch) and tr (roll, already negated as in a point); mzNeg
// is the negated magnetic Z.
Levelled levelField(double mx, double my, double mzNeg, double tp, double tr);

// One manual sample point from `readings` (the CalSampleNum readings after
// the two that follow the trigger): each value averaged as (n/2 + sum) / n.
// `sampleRecord` gets the averages (tanP, -tanR, magX, magY, -magZ).
// An empty span leaves both untouched and returns false.
bool manualSamplePoint(std::span<const RawRecord> readings, CalPoint& point, RawRecord& sampleRecord);

// Continuous-rotation points: with w = 2h + 1, point k levels the field of
// record k + h with the tilt summed over records k .. k + 2h. With `magCal`
// the points are the readings themselves (tanP, -tanR, magX, magY, -magZ).
// Returns the number of points, records.size() - 2h (0 when that is not
// positive); `out` must hold that many.
int continuousPoints(std::span<const RawRecord> records, int h, bool magCal, std::span<CalPoint> out);

// Whether sample points are spread widely enough for a fit: the spread of Y,
// or else of X, exceeds the mean horizontal magnitude (CORDIC, integer mean).
bool spacingAdequate(std::span<const CalPoint> points);

}  // namespace tarsel::cal
