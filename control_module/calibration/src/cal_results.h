#pragma once
// From fitted shapes to the numbers the host applies: offsets, matrix,
// quality figures, and the choice of a Z correction.
//
// Quality figure ("variation") of a quantity q over N readings: three
// standard deviations of q as a fraction of the mean total field, in
// tenths of a percent: r(3000 / mean|M| * sqrt((N sum q^2 - (sum q)^2) /
// (N (N - 1)))). Comparing the figure of the field magnitude before and
// after a candidate correction tells whether the correction helps.
//
// The Z (vertical) offset cannot be seen in a horizontal turn. Two sources
// can supply it: a vertical reference captured earlier (the field's
// vertical component measured in a clean place: the mean levelled Z of the
// level readings minus the reference is the Z error), or in 3D mode the
// centre of the fitted sphere. Each candidate is kept only when it makes
// the magnitude steadier than the alternatives.
//
// Results that cannot be computed leave the caller's previous values alone.

#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "cal_types.h"
#include "circle_fit.h"
#include "ellipse_fit.h"
#include "levelling.h"

namespace tarsel::cal {

// The variation figure of q(record) over `records`, with K from their mean
// total field; 0 for fewer than two records or a zero field.
template <typename Q>
std::int16_t variation(std::span<const RawRecord> records, Q q);

// z0 from the level points (|tanP| and |-tanR| below tan(maxTiltX10 / 10
// degrees) x 32768): (-sum Z - n Vref) / n. nullopt without a vertical
// reference; 0 when no point is level.
std::optional<int> verticalReferenceZ(std::span<const CalPoint> points, std::int16_t vReference,
                                      std::uint16_t maxTiltX10);

struct Fit2DInput {
    std::span<const CalPoint> points;    // every point
    std::span<const RawRecord> records;  // the reading behind each point, same count
    bool sampleRecords = false;          // records hold (tanP, -tanR, magX, magY, -magZ)
    SetupValues setup;
    std::uint16_t maxTiltX10 = 15;
    // Offline processing: z0 is given (the user Z offset its 3D fit left)
    // instead of coming from the vertical reference.
    std::optional<int> givenZ0;
};

struct Fit2DOutcome {
    Conic conic{};
    CircleFit circle;
};

// The ellipse fit with its derived values, statistics and offsets.
// Returns nullopt, leaving `comp` and `fit` untouched, when the fit fails.
std::optional<Fit2DOutcome> apply2DFit(const Fit2DInput& in, CompData& comp, FitData& fit);

struct Vec3d {
    double x = 0, y = 0, z = 0;
};

// Least-squares centre of a sphere through the vectors (magX, magY, magZ):
// M c = r with M = sum over pairs (vk - vm)(vk - vm)' and r = 1/2 sum over
// pairs (|vk|^2 - |vm|^2)(vk - vm), from running totals, solved by the
// adjugate. When the vectors hardly move in Z (M nearly singular) the
// centre is found in X and Y alone with cz = 0. nullopt when even that is
// singular.
std::optional<Vec3d> sphereCentre(std::span<const RawRecord> vectors);

struct Fit3DInput {
    std::span<const RawRecord> vectors;
    std::span<const CalPoint> points;  // levelled, for the vertical reference
    SetupValues setup;
    std::uint16_t maxTiltX10 = 15;
    std::uint16_t minZVariation = 100;  // CalMin3DzVar
};

struct Fit3DOutcome {
    Vec3d centre;
    int zRef = kNoVerticalReference;  // 32767: none
};

// The sphere fit, statistics and the choice of the Z correction.
std::optional<Fit3DOutcome> apply3DFit(const Fit3DInput& in, CompData& comp);

// Matrix-file lines: "serial\tYYYY-Mon-DD HH:MM:SS\t" and the figures,
// formatted the same in every locale.
std::string matrixLinePrefix(std::uint16_t serial, std::chrono::system_clock::time_point when);
std::string matrixLine2D(const std::string& prefix, const FitData& fit, const CompData& comp, const CircleFit& circle);
std::string matrixLine3D(const std::string& prefix, const CompData& comp, int zRef, int userZoffset);

// ---- implementation of the template ----

double magnitudeOf(const RawRecord& r);

template <typename Q>
std::int16_t variation(std::span<const RawRecord> records, Q q)
{
    const double n = static_cast<double>(records.size());
    if (records.size() < 2)
        return 0;
    double sumM = 0, sum = 0, sum2 = 0;
    for (const RawRecord& r : records) {
        const double v = q(r);
        sumM += magnitudeOf(r);
        sum += v;
        sum2 += v * v;
    }
    if (!(sumM > 0))
        return 0;
    const double k = 3000.0 / (sumM / n);
    double var = (n * sum2 - sum * sum) / (n * (n - 1));
    if (!(var > 0))
        var = 0;
    return roundR(k * std::sqrt(var));
}

}  // namespace tarsel::cal
