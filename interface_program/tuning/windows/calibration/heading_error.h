#pragma once
// What a calibration buys, before it is applied: the heading error a level
// compass shows over a full turn with its old offsets, with the new ones,
// and (for soft iron) with the fit's matrix as well.
//
// The model is the fit's picture of the horizontal field in the compass's
// levelled frame (X forward, Y left, counts, after the compass's present
// offsets): at true heading psi the compass measures
//
//     p(psi) = c + r * M^-1 * (cos psi, sin psi)
//
// with c the centre of the fitted ellipse or sphere (the hard iron the old
// offsets leave), M the soft-iron matrix of the fit (symmetric, determinant
// 1, identity after a sphere fit) and r the radius of the circle M maps the
// ellipse onto. The compass shows atan2(p_y, p_x): with the new offsets p - c,
// with the matrix too M (p - c), which the model makes exact. A rotation
// that soft iron might add is invisible to any fit and assumed absent.
//
// Plain functions of the fit; nothing here knows a window.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantor {

// An ellipse: centre, semi-axes and the angle of the first axis from +x
// towards +y [rad].
struct EllipseShape {
    double cx = 0, cy = 0;
    double semiA = 0, semiB = 0;
    double angle = 0;
};

// The ellipse of the conic a x^2 + b xy + c y^2 + d x + e y + f = 0; nothing
// when the conic is no real ellipse.
std::optional<EllipseShape> ellipseFromConic(std::span<const double> abcdef);

// A point of the ellipse at parameter t [rad].
std::array<double, 2> ellipsePoint(const EllipseShape& e, double t);

struct FieldModel {
    double cx = 0, cy = 0;               // counts
    std::array<double, 3> matrix{1, 0, 1};  // m11, m12, m22
    double radius = 0;                   // counts
    bool hasMatrix = false;              // a soft-iron matrix was fitted
};

struct HeadingErrorCurve {
    static constexpr int kSteps = 36;  // every 10 degrees
    // Degrees, positive when the compass reads clockwise of the truth, at
    // headings 0, 10, ... 350.
    std::array<double, kSteps> oldOffsets{}, newOffsets{}, withMatrix{};
    bool hasMatrix = false;

    static double worst(const std::array<double, kSteps>& errors);
};

HeadingErrorCurve headingErrorCurve(const FieldModel& model);

// The model of a 2D (ellipse) fit: compData's centre, fitData's conic and
// matrix. Nothing when the conic is no ellipse.
std::optional<FieldModel> modelFrom2DFit(std::span<const std::int16_t> compData, std::span<const double> fitData);

// The model of a 3D (sphere) fit: compData's centre, and the horizontal
// field: the sphere's radius less the vertical field the readings agree on
// when levelled (tanP, tanR, X, Y, Z each, as the control gives them, about
// the sphere's centre with the Z correction `zCentre`). Nothing when too few
// readings agree.
std::optional<FieldModel> modelFrom3DFit(std::span<const std::int16_t> compData, std::span<const std::int16_t> readings,
                                         double zCentre);

// The levelled field of one reading by the compass's own formula: X, Y and
// the vertical (up positive), from tangents x 32768 and a magnetic Z (down
// positive) as sent.
std::array<double, 3> levelled(double tanP, double tanR, double mx, double my, double mz);
std::array<double, 2> levelledXY(double tanP, double tanR, double mx, double my, double mz);

}  // namespace vantor
