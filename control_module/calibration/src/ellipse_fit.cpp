/*
 * Carries out the constrained conic fit in stages that each return nullopt on failure: a scatter
 * matrix from the points, its Cholesky factor L, the inverse of L by Gauss-Jordan, the symmetric
 * matrix inv(L) C inv(L)', its eigenvectors by cyclic Jacobi, and back-substitution to a conic.
 * ellipseGeometry then turns a conic into rotation angle, axis ratio, a determinant-1 correction
 * matrix, centre and size. Matrices are fixed 6 x 6 arrays passed by value, so no stage changes
 * its input.
 */
#include "ellipse_fit.h"

#include <cmath>
#include <cstdint>

namespace tarsel::cal {

namespace {

constexpr int N = 6;
constexpr double kPivotMin = 1e-19;
constexpr double kNegativeEigen = -1e-19;
constexpr int kMaxSweeps = 50;

Mat6 identity6()
{
    Mat6 m{};
    for (int i = 0; i < N; ++i)
        m[i][i] = 1;
    return m;
}

Mat6 multiply(const Mat6& a, const Mat6& b)
{
    Mat6 r{};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            double s = 0;
            for (int k = 0; k < N; ++k)
                s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    return r;
}

Mat6 transpose(const Mat6& a)
{
    Mat6 r{};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            r[i][j] = a[j][i];
    return r;
}

bool allFinite(std::span<const double> v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// Applies one plane rotation to the pair a[i][j], a[k][l]; tau = s / (1 + c) keeps the update as a
// small correction to the old values, which loses less precision than forming c and s products
// directly.
void rotate(Mat6& a, double s, double tau, int i, int j, int k, int l)
{
    const double g = a[i][j];
    const double h = a[k][l];
    a[i][j] = g - s * (h + g * tau);
    a[k][l] = h + s * (g - h * tau);
}

}  // namespace

// Fills only the lower triangle, column by column: l[i][i] = sqrt(s[i][i] minus the squares
// already in row i), and each l[j][i] below it is the remainder over l[i][i]. For s = diag(4, ...)
// the first step gives l[0][0] = 2.
std::optional<Mat6> cholesky(const Mat6& s)
{
    Mat6 l{};
    for (int i = 0; i < N; ++i) {
        for (int j = i; j < N; ++j) {
            double sum = s[i][j];
            for (int k = 0; k < i; ++k)
                sum -= l[i][k] * l[j][k];
            if (i == j) {
                // A zero or negative pivot means s is not positive definite, as for fewer than six
                // distinct points.
                if (!(sum > 0))  // also false for NaN
                    return std::nullopt;
                l[i][i] = std::sqrt(sum);
            } else {
                l[j][i] = sum / l[i][i];
            }
        }
    }
    return l;
}

// Runs the same row operations on a copy of the input and on the identity; when the copy has
// become the identity, the second matrix is the inverse.
std::optional<Mat6> invertGaussJordan(const Mat6& in)
{
    Mat6 a = in;
    Mat6 inv = identity6();
    for (int col = 0; col < N; ++col) {
        int pivot = col;
        for (int r = col + 1; r < N; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Written negated so that a NaN pivot also fails.
        if (!(std::fabs(a[pivot][col]) >= kPivotMin))
            return std::nullopt;
        // Swaps whole rows so the largest magnitude in the column becomes the pivot.
        std::swap(a[pivot], a[col]);
        std::swap(inv[pivot], inv[col]);
        const double p = a[col][col];
        for (int j = 0; j < N; ++j) {
            a[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int r = 0; r < N; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            if (f == 0)
                continue;
            for (int j = 0; j < N; ++j) {
                a[r][j] -= f * a[col][j];
                inv[r][j] -= f * inv[col][j];
            }
        }
    }
    return inv;
}

// Zeroes off-diagonal elements by plane rotations, accumulating the rotations in e.vectors. Only
// the upper triangle of the working copy is kept up to date, so only it is read.
std::optional<Eigen6> jacobiEigen(const Mat6& in)
{
    Mat6 a = in;
    Eigen6 e;
    e.vectors = identity6();
    // b holds the diagonal as it was at the start of the sweep and z the sum of this sweep's
    // changes; values are also updated in place so later rotations in the sweep see them.
    std::array<double, N> b{}, z{};
    for (int i = 0; i < N; ++i)
        b[i] = e.values[i] = a[i][i];

    for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
        double sm = 0;
        for (int p = 0; p < N - 1; ++p)
            for (int q = p + 1; q < N; ++q)
                sm += std::fabs(a[p][q]);
        // Exact zero is the only stopping test; sweeps reports how many full sweeps came before
        // it.
        if (sm == 0) {
            e.sweeps = sweep - 1;
            return e;
        }
        if (!std::isfinite(sm))
            return std::nullopt;
        // With sm = 3.6 the first three sweeps skip elements up to 0.2 * 3.6 / 36 = 0.02, dealing
        // with the large ones first.
        const double tresh = sweep < 4 ? 0.2 * sm / (N * N) : 0.0;
        for (int p = 0; p < N - 1; ++p) {
            for (int q = p + 1; q < N; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                double& dp = e.values[p];
                double& dq = e.values[q];
                if (sweep > 4 && std::fabs(dp) + g == std::fabs(dp) && std::fabs(dq) + g == std::fabs(dq)) {
                    a[p][q] = 0;
                } else if (std::fabs(a[p][q]) > tresh) {
                    double h = dq - dp;
                    double t;
                    // When h dwarfs the element, theta * theta could overflow, so t is taken as
                    // a[p][q] / h directly.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        const double theta = 0.5 * h / a[p][q];
                        // The smaller root of t^2 + 2 theta t - 1 = 0, so the rotation angle stays
                        // within 45 degrees.
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0)
                            t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    dp -= h;
                    dq += h;
                    a[p][q] = 0;
                    for (int j = 0; j < p; ++j)
                        rotate(a, s, tau, j, p, j, q);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a, s, tau, p, j, j, q);
                    for (int j = q + 1; j < N; ++j)
                        rotate(a, s, tau, p, j, q, j);
                    for (int j = 0; j < N; ++j)
                        rotate(e.vectors, s, tau, j, p, j, q);
                }
            }
        }
        // Rebuilds the diagonal from b plus the sweep's summed changes, which limits rounding
        // carried between sweeps.
        for (int p = 0; p < N; ++p) {
            b[p] += z[p];
            e.values[p] = b[p];
            z[p] = 0;
        }
    }
    return std::nullopt;
}

// Builds S = D'D from the points, reduces the constrained problem to the symmetric M and maps M's
// eigenvector for the negative eigenvalue back to a unit-length conic. Any failed stage, or a
// non-finite result, gives nullopt.
std::optional<Conic> fitEllipse(std::span<const CalPoint> points)
{
    Mat6 s{};
    for (const CalPoint& p : points) {
        const std::int32_t x = p.x, y = p.y;
        // Each design-row entry is formed in 32-bit integers; the products of entries are taken in
        // double.
        const std::int32_t row[N] = {x * x, x * y, y * y, x, y, 1};
        for (int i = 0; i < N; ++i)
            for (int j = i; j < N; ++j)
                s[i][j] += static_cast<double>(row[i]) * static_cast<double>(row[j]);
    }
    // Only the upper triangle was summed; mirroring it makes S symmetric for the Cholesky step.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < i; ++j)
            s[i][j] = s[j][i];

    const auto l = cholesky(s);
    if (!l)
        return std::nullopt;
    const auto invL = invertGaussJordan(*l);
    if (!invL)
        return std::nullopt;

    Mat6 c{};
    // With this C, a' C a = b^2 - 4ac, the negative of the constraint.
    c[0][2] = c[2][0] = -2;
    c[1][1] = 1;
    // M is congruent to C, so in exact arithmetic it has exactly one negative eigenvalue, as C
    // does.
    const Mat6 m = multiply(multiply(*invL, c), transpose(*invL));
    const auto eig = jacobiEigen(m);
    if (!eig)
        return std::nullopt;

    // Column j of sol is inv(L)' times eigenvector j, a candidate conic.
    const Mat6 sol = multiply(transpose(*invL), eig->vectors);
    int chosen = -1;
    // Takes the last eigenvalue below -1e-19; one that is only slightly negative from rounding is
    // not taken.
    for (int j = 0; j < N; ++j)
        if (eig->values[j] < kNegativeEigen)
            chosen = j;
    if (chosen < 0)
        return std::nullopt;

    Conic conic{};
    double norm = 0;
    for (int i = 0; i < N; ++i)
        norm += sol[i][chosen] * sol[i][chosen];
    norm = std::sqrt(norm);
    if (!(norm > 0) || !std::isfinite(norm))
        return std::nullopt;
    for (int i = 0; i < N; ++i)
        conic[i] = sol[i][chosen] / norm;
    if (!allFinite(conic))
        return std::nullopt;
    return conic;
}

// Reads the quadratic form [[a, b/2], [b/2, c]]: its eigenvalues are (a + c +- s) / 2, their ratio
// is q, and k is the square root of q or of 1/q. The correction matrix is then normalised to
// determinant 1.
std::optional<EllipseGeometry> ellipseGeometry(const Conic& conic)
{
    const auto [a, b, c, d, e, f] = conic;
    EllipseGeometry g;

    // A circle has a = c and b = 0: its angle is arbitrary, and 45 degrees
    // (or -45) is what the division-free branch gives.
    const double amc = a - c;
    // Falls back to +-45 degrees when a - c is zero, or when b / (a - c) would exceed 1e5 in
    // magnitude.
    if (amc != 0 && std::fabs(amc * 100000) >= std::fabs(b))
        g.theta = 0.5 * std::atan(b / amc);
    else
        g.theta = amc * b >= 0 ? 0.785398163 : -0.785398163;

    const double s = std::sqrt(b * b + amc * amc);
    g.q = (c + a + s) / (c + a - s);
    // q must be positive, meaning both eigenvalues have the same sign, as they do for an ellipse.
    if (a == 0 || !std::isfinite(g.q) || !(g.q > 0))
        return std::nullopt;
    // Example: a = 1, b = 0, c = 4 gives theta 0, s = 3, q = 8 / 2 = 4 and k = 2.
    g.k = ((c / a > 1) == (g.q > 1)) ? std::sqrt(g.q) : std::sqrt(1 / g.q);

    const double ct = std::cos(g.theta), st = std::sin(g.theta);
    double m11 = st * st * g.k + ct * ct;
    double m12 = (1 - g.k) * ct * st;
    double m22 = ct * ct * g.k + st * st;
    // For that example m11 = 1, m12 = 0, m22 = 2 and g = sqrt(2), so the matrix becomes
    // diag(1/sqrt(2), sqrt(2)). Applied to x^2 + 4y^2 = const, this maps both semi-axes to the
    // same length.
    g.g = std::sqrt(m11 * m22 - m12 * m12);
    if (!(g.g > 0))
        return std::nullopt;
    g.m11 = m11 / g.g;
    g.m12 = m12 / g.g;
    g.m22 = m22 / g.g;

    const double delta = 4 * a * c - b * b;
    if (delta == 0)
        return std::nullopt;
    // The centre is where the gradient 2ax + by + d, bx + 2cy + e is zero.
    g.x0 = (b * e - 2 * c * d) / delta;
    g.y0 = (b * d - 2 * a * e) / delta;

    const double r2 = (g.x0 * g.x0 - f / a) * (g.q * ct * ct + st * st) + (g.q * st * st + ct * ct) * g.y0 * g.y0 +
                      2 * (g.q - 1) * g.y0 * g.x0 * ct * st;
    if (!(r2 >= 0))
        return std::nullopt;
    g.r = std::sqrt(r2);

    const double all[] = {g.theta, g.k, g.q, g.m11, g.m12, g.m22, g.g, g.x0, g.y0, g.r};
    if (!allFinite(all))
        return std::nullopt;
    return g;
}

}  // namespace tarsel::cal
