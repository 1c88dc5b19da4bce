#pragma once
// The direct least-squares ellipse fit and what the calibration derives
// from it.
//
// Hard iron (magnetised parts near the compass) adds a constant vector to
// every reading: turned through a full circle, the horizontal field traces
// a circle whose centre is off the origin by that vector. Soft iron
// (magnetically soft material the Earth's field magnetises) bends the field
// by an amount that depends on the heading, stretching the circle into an
// ellipse. So the calibration fits an ellipse to the levelled points: its
// centre gives the hard-iron correction; its axis ratio k and angle theta
// give a symmetric 2 x 2 matrix of determinant 1 that maps the ellipse back
// onto a circle.
//
// Method (Fitzgibbon, Pilu and Fisher): minimise |D a|^2 over the conic
// a = (a, b, c, d, e, f) of a x^2 + b xy + c y^2 + d x + e y + f = 0, D the
// design matrix with rows (x^2, xy, y^2, x, y, 1), subject to 4ac - b^2 = 1,
// which admits only ellipses. With the scatter S = D'D and the constraint
// matrix C this is the generalised eigenproblem S a = lambda C a, whose one
// negative eigenvalue belongs to the ellipse. It is reduced to an ordinary
// symmetric one: S = L L' (Cholesky), M = inv(L) C inv(L)', eigenvectors of
// M by the cyclic Jacobi method, a = inv(L)' v.
//
// Every step can fail on degenerate input (fewer than six distinct points,
// points on a line, a zero field): the functions then say so and the caller
// keeps its previous results. Nothing returned is ever NaN or infinite.

#include <array>
#include <optional>
#include <span>

#include "cal_types.h"

namespace tarsel::cal {

using Mat6 = std::array<std::array<double, 6>, 6>;

// S = L L' for a symmetric positive-definite S; nullopt otherwise.
std::optional<Mat6> cholesky(const Mat6& s);
// Inverse by Gauss-Jordan elimination with partial pivoting; nullopt when a
// pivot's magnitude is below 1e-19.
std::optional<Mat6> invertGaussJordan(const Mat6& a);

struct Eigen6 {
    std::array<double, 6> values{};
    Mat6 vectors{};  // column j belongs to values[j]
    int sweeps = 0;
};
// Cyclic Jacobi for a symmetric matrix: thresholds 0.2 * (sum of |upper
// off-diagonal|) / 36 in the first three sweeps and 0 afterwards; after the
// fourth sweep an element negligible beside both diagonal elements (x 100)
// is zeroed outright; nullopt after 50 sweeps.
std::optional<Eigen6> jacobiEigen(const Mat6& a);

// a..f, unit length.
using Conic = std::array<double, 6>;

// The ellipse through the points' (X, Y); nullopt when the fit fails.
std::optional<Conic> fitEllipse(std::span<const CalPoint> points);

struct EllipseGeometry {
    double theta = 0;  // radians
    double k = 1;      // axis ratio
    double q = 1;
    double m11 = 1, m12 = 0, m22 = 1;  // determinant 1
    double g = 1;                      // the normaliser sqrt(det) before scaling
    double x0 = 0, y0 = 0;             // centre
    double r = 0;                      // size measure R
};

// Angle, ratio, matrix, centre and size of a fitted conic; nullopt when the
// conic is not a proper ellipse (zero discriminant, a division by zero, a
// non-finite value).
std::optional<EllipseGeometry> ellipseGeometry(const Conic& conic);

}  // namespace tarsel::cal
