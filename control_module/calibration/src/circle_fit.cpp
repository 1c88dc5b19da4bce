/*
 * Refines a circle by Gauss-Newton from the CircleFit defaults: each pass rebuilds the 3 x 3
 * normal equations over all points, solves them by adjugate over determinant and adds the
 * correction. An empty span gives a zero system, so the defaults come back with steps 0 and
 * converged false.
 */
#include "circle_fit.h"

#include <cmath>

namespace tarsel::cal {

CircleFit fitCircle(std::span<const CalPoint> points)
{
    CircleFit c;
    for (c.steps = 0; c.steps < 100;) {
        // Normal equations J'J delta = J'(rho - d), J rows ((u-X)/d, (v-Y)/d, -1).
        double a[3][3] = {}, r[3] = {};
        for (const CalPoint& p : points) {
            const double dx = c.u - p.x, dy = c.v - p.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A point exactly at the current centre has no direction, so it is dropped instead of
            // dividing by zero.
            if (d == 0)
                continue;
            const double j[3] = {dx / d, dy / d, -1};
            const double res = c.rho - d;
            for (int i = 0; i < 3; ++i) {
                r[i] += j[i] * res;
                for (int k = 0; k < 3; ++k)
                    a[i][k] += j[i] * j[k];
            }
        }
        // Transposed cofactors: the inverse of a is adj / det, and delta below is that inverse
        // applied to r.
        const double adj[3][3] = {
            {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][1] * a[1][2] - a[0][2] * a[1][1]},
            {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][2] * a[1][0] - a[0][0] * a[1][2]},
            {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1], a[0][0] * a[1][1] - a[0][1] * a[1][0]},
        };
        const double det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
        if (det == 0 || !std::isfinite(det))
            break;
        double delta[3];
        for (int i = 0; i < 3; ++i)
            delta[i] = (adj[i][0] * r[0] + adj[i][1] * r[1] + adj[i][2] * r[2]) / det;
        if (!std::isfinite(delta[0]) || !std::isfinite(delta[1]) || !std::isfinite(delta[2]))
            break;
        c.u += delta[0];
        c.v += delta[1];
        c.rho += delta[2];
        ++c.steps;
        // Converged only when all three corrections are under 1e-6; otherwise the loop stops at
        // 100 steps with converged still false.
        if (std::fabs(delta[0]) < 1e-6 && std::fabs(delta[1]) < 1e-6 && std::fabs(delta[2]) < 1e-6) {
            c.converged = true;
            break;
        }
    }
    return c;
}

}  // namespace tarsel::cal
