/*
 * Turns raw readings into levelled calibration points: levelField rotates one field vector to the
 * horizontal using a pitch and roll tangent. The manual path averages a block of readings first.
 * The continuous path levels each reading with tilt averaged over a window around it, or passes
 * readings through unchanged for a magnetometer-only run. spacingAdequate then judges whether a
 * set of points is spread widely enough to fit.
 */
#include "levelling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cordic.h"

namespace tarsel::cal {

std::int16_t roundR(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::floor(v + 0.5);
    // Bounds are checked on the double before casting, since converting an out-of-range double to
    // an integer is undefined.
    if (t >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (t <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(t);
}

// Levelling without tilt changes nothing: tp = tr = 0 gives a = b = 1 and returns (mx, my, mzNeg).
// With tp = 1 and tr = 0 it gives x = (mx - mzNeg) / sqrt(2), y = my, z = (mx + mzNeg) / sqrt(2).
Levelled levelField(double mx, double my, double mzNeg, double tp, double tr)
{
    const double a = std::sqrt(1 + tr * tr);
    const double b = std::sqrt(1 + tp * tp + tr * tr);
    return {
        roundR(((mx * tr - my * tp) * tr + mx - mzNeg * tp) / (a * b)),
        roundR((my - mzNeg * tr) / a),
        roundR((mx * tp + my * tr + mzNeg) / b),
    };
}

bool manualSamplePoint(std::span<const RawRecord> readings, CalPoint& point, RawRecord& sampleRecord)
{
    const auto n = static_cast<std::int32_t>(readings.size());
    if (n == 0)
        return false;
    std::int32_t sp = 0, sr = 0, sx = 0, sy = 0, sz = 0;
    for (const RawRecord& r : readings) {
        sp += r.tanP;
        sr -= r.tanR;
        sx += r.magX;
        sy += r.magY;
        sz -= r.magZ;
    }
    // Integer mean rounded half up for non-negative sums: sum 7 over n = 2 gives (1 + 7) / 2 = 4.
    const auto avg = [n](std::int32_t sum) { return static_cast<std::int16_t>((n / 2 + sum) / n); };
    sampleRecord = {avg(sp), avg(sr), avg(sx), avg(sy), avg(sz)};
    // sampleRecord already holds the negated tanR and magZ, so magZ is passed as mzNeg. Dividing
    // the tangents by 32768 treats 32768 counts as a tangent of 1.
    const Levelled l = levelField(sampleRecord.magX, sampleRecord.magY, sampleRecord.magZ,
                                  sampleRecord.tanP / 32768.0, sampleRecord.tanR / 32768.0);
    point = {sampleRecord.tanP, sampleRecord.tanR, l.x, l.y, l.z};
    return true;
}

int continuousPoints(std::span<const RawRecord> records, int h, bool magCal, std::span<CalPoint> out)
{
    // A magnetometer-only run uses every reading unaveraged, so the window shrinks to the reading
    // itself.
    if (magCal)
        h = 0;
    if (h < 0)
        return 0;
    // Ten records with h = 2 give n = 6 and w = 5: point 0 levels record 2 with the tilt of
    // records 0 to 4.
    const long n = static_cast<long>(records.size()) - 2L * h;
    // Nothing is written when the window leaves no points or out is too small for all of them.
    if (n <= 0 || static_cast<std::size_t>(n) > out.size())
        return 0;
    const std::int32_t w = 2 * h + 1;
    for (long k = 0; k < n; ++k) {
        const RawRecord& r = records[static_cast<std::size_t>(k + h)];
        CalPoint& p = out[static_cast<std::size_t>(k)];
        if (magCal) {
            p = {r.tanP, negate16(r.tanR), r.magX, r.magY, negate16(r.magZ)};
            continue;
        }
        std::int32_t sp = 0, sr = 0;
        for (long j = k; j <= k + 2 * h; ++j) {
            sp += records[static_cast<std::size_t>(j)].tanP;
            sr -= records[static_cast<std::size_t>(j)].tanR;
        }
        const Levelled l = levelField(r.magX, r.magY, -static_cast<double>(r.magZ), sp / (w * 32768.0),
                                      sr / (w * 32768.0));
        // The stored tilt is the window mean truncated toward zero, while levelling used the
        // unrounded mean.
        p = {static_cast<std::int16_t>(sp / w), static_cast<std::int16_t>(sr / w), l.x, l.y, l.z};
    }
    return static_cast<int>(n);
}

// Compares the bounding box of the points with their mean CORDIC length. For points on a circle of
// radius 100 around the origin, the spread 200 exceeds the mean 100, so the test passes.
bool spacingAdequate(std::span<const CalPoint> points)
{
    if (points.empty())
        return false;
    int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    std::int64_t sum = 0;
    for (const CalPoint& p : points) {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
        sum += cordic(p.x, p.y).magnitude;
    }
    const std::int64_t mean = sum / static_cast<std::int64_t>(points.size());
    return maxY - minY > mean || maxX - minX > mean;
}

}  // namespace tarsel::cal
