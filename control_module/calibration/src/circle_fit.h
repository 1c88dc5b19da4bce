#pragma once
// A geometric circle fit, reported beside the ellipse fit as a cross-check.
//
// Where the ellipse fit minimises an algebraic error, this one minimises
// the true distances of the points from a circle (centre u, v, radius rho):
// sum (|(u, v) - (X, Y)| - rho)^2, by Gauss-Newton from u = v = 0,
// rho = 1000. Each step solves the 3 x 3 normal equations by the adjugate
// over the determinant; it stops after 100 steps or when every correction
// is below 1e-6. Its results go only into the matrix file, so an operator
// can see how far the ellipse's centre lies from the best circle's.

#include <span>

#include "cal_types.h"

namespace tarsel::cal {

struct CircleFit {
    double u = 0, v = 0, rho = 1000;
    int steps = 0;
    bool converged = false;
};

// Always finite: a step that would leave finite numbers (a singular system,
// a point exactly at the centre) ends the iteration with the last good values.
CircleFit fitCircle(std::span<const CalPoint> points);

}  // namespace tarsel::cal
