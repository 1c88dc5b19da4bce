#include "tuning/windows/calibration/heading_error.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "tuning/windows/calibration/calibration_results.h"

namespace vantor {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

// The difference of two angles [deg] in (-180, 180].
double wrapDegrees(double d)
{
    d = std::remainder(d, 360.0);
    return d <= -180.0 ? d + 360.0 : d;
}

// Tangents x 32768 at 45 degrees, where the compass clamps them.
constexpr double kTiltLimit = 32767;
// Readings whose levelled vertical lies within this share of the field agree.
constexpr double kVerticalAgreement = 0.02;
constexpr std::size_t kMinAgreeing = 3;

}  // namespace

std::optional<EllipseShape> ellipseFromConic(std::span<const double> k)
{
    if (k.size() < 6)
        return std::nullopt;
    const double a = k[0], b = k[1], c = k[2], d = k[3], e = k[4], f = k[5];
    const double delta = 4 * a * c - b * b;
    if (!(delta > 0) || !std::isfinite(delta))
        return std::nullopt;
    EllipseShape s;
    s.cx = (b * e - 2 * c * d) / delta;
    s.cy = (b * d - 2 * a * e) / delta;
    // The conic's value at the centre; the axes follow from the quadratic form.
    const double f0 = a * s.cx * s.cx + b * s.cx * s.cy + c * s.cy * s.cy + d * s.cx + e * s.cy + f;
    const double mean = (a + c) / 2, half = std::hypot((a - c) / 2, b / 2);
    const double l1 = mean + half, l2 = mean - half;  // along `angle`, across it
    const double q1 = -f0 / l1, q2 = -f0 / l2;
    if (!(q1 > 0) || !(q2 > 0) || !std::isfinite(q1) || !std::isfinite(q2))
        return std::nullopt;
    s.angle = 0.5 * std::atan2(b, a - c);
    s.semiA = std::sqrt(q1);
    s.semiB = std::sqrt(q2);
    return s;
}

std::array<double, 2> ellipsePoint(const EllipseShape& e, double t)
{
    const double ca = std::cos(e.angle), sa = std::sin(e.angle);
    const double u = e.semiA * std::cos(t), v = e.semiB * std::sin(t);
    return {e.cx + u * ca - v * sa, e.cy + u * sa + v * ca};
}

double HeadingErrorCurve::worst(const std::array<double, kSteps>& errors)
{
    double w = 0;
    for (double e : errors)
        w = std::max(w, std::fabs(e));
    return w;
}

HeadingErrorCurve headingErrorCurve(const FieldModel& m)
{
    HeadingErrorCurve curve;
    curve.hasMatrix = m.hasMatrix;
    const double m11 = m.matrix[0], m12 = m.matrix[1], m22 = m.matrix[2];
    const double det = m11 * m22 - m12 * m12;
    // M^-1 of the symmetric matrix.
    const double i11 = m22 / det, i12 = -m12 / det, i22 = m11 / det;
    for (int i = 0; i < HeadingErrorCurve::kSteps; ++i) {
        const double psi = i * 10.0;
        const double u = std::cos(psi / kDeg), v = std::sin(psi / kDeg);
        const double dx = m.radius * (i11 * u + i12 * v), dy = m.radius * (i12 * u + i22 * v);
        const double px = m.cx + dx, py = m.cy + dy;
        curve.oldOffsets[static_cast<std::size_t>(i)] = wrapDegrees(std::atan2(py, px) * kDeg - psi);
        curve.newOffsets[static_cast<std::size_t>(i)] = wrapDegrees(std::atan2(dy, dx) * kDeg - psi);
        const double mx = m11 * dx + m12 * dy, my = m12 * dx + m22 * dy;
        curve.withMatrix[static_cast<std::size_t>(i)] = wrapDegrees(std::atan2(my, mx) * kDeg - psi);
    }
    return curve;
}

std::optional<FieldModel> modelFrom2DFit(std::span<const std::int16_t> comp, std::span<const double> fit)
{
    if (comp.size() < calres::kCompValues || fit.size() < calres::kFitValues)
        return std::nullopt;
    const auto shape = ellipseFromConic(fit.subspan(calres::kConic, 6));
    if (!shape)
        return std::nullopt;
    FieldModel m;
    m.cx = comp[calres::kCentreX];
    m.cy = comp[calres::kCentreY];
    m.matrix = {fit[calres::kM11], fit[calres::kM12], fit[calres::kM22]};
    const double det = m.matrix[0] * m.matrix[2] - m.matrix[1] * m.matrix[1];
    if (!(det > 0) || !std::isfinite(det))
        return std::nullopt;
    // The matrix has determinant 1: the circle it gives keeps the ellipse's area.
    m.radius = std::sqrt(shape->semiA * shape->semiB);
    m.hasMatrix = std::fabs(m.matrix[0] - 1) > 1e-9 || std::fabs(m.matrix[1]) > 1e-9 || std::fabs(m.matrix[2] - 1) > 1e-9;
    return m;
}

std::array<double, 3> levelled(double tanP, double tanR, double mx, double my, double mz)
{
    const double tp = tanP / 32768.0, tr = -tanR / 32768.0, mzUp = -mz;
    const double a = std::sqrt(1 + tr * tr), b = std::sqrt(1 + tp * tp + tr * tr);
    return {((mx * tr - my * tp) * tr + mx - mzUp * tp) / (a * b), (my - mzUp * tr) / a,
            (mx * tp + my * tr + mzUp) / b};
}

std::array<double, 2> levelledXY(double tanP, double tanR, double mx, double my, double mz)
{
    const auto l = levelled(tanP, tanR, mx, my, mz);
    return {l[0], l[1]};
}

std::optional<FieldModel> modelFrom3DFit(std::span<const std::int16_t> comp, std::span<const std::int16_t> readings,
                                         double zCentre)
{
    if (comp.size() < calres::kCompValues)
        return std::nullopt;
    FieldModel m;
    m.cx = comp[calres::kCentreX];
    m.cy = comp[calres::kCentreY];
    const std::size_t n = readings.size() / 5;
    if (n == 0)
        return std::nullopt;
    // The field's strength: the sphere's radius.
    double sumR = 0;
    std::vector<double> vertical;
    for (std::size_t i = 0; i < n; ++i) {
        const double tp = readings[5 * i], tr = readings[5 * i + 1];
        const double x = readings[5 * i + 2] - m.cx, y = readings[5 * i + 3] - m.cy, z = readings[5 * i + 4] - zCentre;
        sumR += std::sqrt(x * x + y * y + z * z);
        // Levelling is exact only within the tilt sensor's range (tangents
        // clamp at 45 degrees). A tilt sensor cannot tell upside down, so each
        // reading is levelled both ways up: turned over about X, Y and Z
        // change sign and so does the roll.
        if (std::fabs(tp) < kTiltLimit && std::fabs(tr) < kTiltLimit) {
            vertical.push_back(levelled(tp, tr, x, y, z)[2]);
            vertical.push_back(levelled(tp, -tr, x, -y, -z)[2]);
        }
    }
    const double radius = sumR / static_cast<double>(n);
    // The vertical field: every reading's right way up agrees on it, the
    // wrong ones scatter.
    const double window = kVerticalAgreement * radius;
    std::size_t best = 0;
    double vSum = 0;
    for (double v : vertical) {
        std::size_t agree = 0;
        double sum = 0;
        for (double w : vertical)
            if (std::fabs(w - v) < window) {
                ++agree;
                sum += w;
            }
        if (agree > best) {
            best = agree;
            vSum = sum;
        }
    }
    if (best < kMinAgreeing)
        return std::nullopt;
    const double v = vSum / static_cast<double>(best);
    if (!(radius > std::fabs(v)))
        return std::nullopt;
    m.radius = std::sqrt(radius * radius - v * v);
    return m;
}

}  // namespace vantor
