/*
 * Computes what the simulated sensors see and the heading the compass derives from them.
 * worldToCard rotates a level-frame vector into the card frame, upInCardFrame and
 * fieldInCompassAxes apply it to gravity and the Earth field, and sense turns both into electrode
 * and bridge counts. levelled and tiltCompensatedHeading go the other way, from a field in compass
 * axes and tilt tangents back to a heading.
 */
#include "physics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarsel_sim {

namespace {
// Degrees to radians; dividing by it converts back.
constexpr double kRad = std::numbers::pi / 180.0;

// Rounds to nearest, then saturates at the 16-bit limits, so 40000.2 becomes 32767 instead of
// wrapping.
int clampInt16(double v)
{
    const long r = std::lround(v);
    return static_cast<int>(std::clamp(r, -32768L, 32767L));
}
}  // namespace

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, const Vec3& v) { return {k * v.x, k * v.y, k * v.z}; }
Vec3 operator*(const Mat3& m, const Vec3& v)
{
    const auto& r = m.m;
    return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
            r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
}
double norm(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

namespace {
// A vector of the level frame (north, west, up) seen in the card frame:
// undo heading, then pitch, then roll.
Vec3 worldToCard(const Attitude& a, const Vec3& w)
{
    const double ch = std::cos(a.heading * kRad), sh = std::sin(a.heading * kRad);
    const double cp = std::cos(a.pitch * kRad), sp = std::sin(a.pitch * kRad);
    const double cr = std::cos(a.roll * kRad), sr = std::sin(a.roll * kRad);
    const Vec3 v1 {ch * w.x - sh * w.y, sh * w.x + ch * w.y, w.z};  // heading: north moves to the left as h grows
    const Vec3 v2 {cp * v1.x + sp * v1.z, v1.y, -sp * v1.x + cp * v1.z};
    return {v2.x, cr * v2.y + sr * v2.z, -sr * v2.y + cr * v2.z};
}
}  // namespace

Vec3 upInCardFrame(const Attitude& attitude) { return worldToCard(attitude, {0, 0, 1}); }

Vec3 fieldInCompassAxes(const Attitude& attitude, const EarthField& field)
{
    // The inclination splits the field: at 60° and strength 1000, 500 counts point north and 866
    // point down, passed as −866 on the up axis.
    const double horizontal = field.strength * std::cos(field.inclination * kRad);
    const double down = field.strength * std::sin(field.inclination * kRad);
    const Vec3 card = worldToCard(attitude, {horizontal, 0, -down});
    // The card frame's z is up; negating it gives the magnetometer's positive-down Z.
    return {card.x, card.y, -card.z};
}

Vec3 levelled(const Vec3& field, double tp, double tr)
{
    const double mx = field.x, my = field.y, mzUp = -field.z;
    const double a = std::sqrt(1 + tr * tr);
    const double b = std::sqrt(1 + tp * tp + tr * tr);
    return {((mx * tr - my * tp) * tr + mx - mzUp * tp) / (a * b), (my - mzUp * tr) / a, (mx * tp + my * tr + mzUp) / b};
}

double tiltCompensatedHeading(const Vec3& field, double tp, double tr, std::optional<double> verticalDown)
{
    Vec3 f = field;
    if (verticalDown) {
        // Choose Z so that the levelled vertical equals the reference.
        const double b = std::sqrt(1 + tp * tp + tr * tr);
        // Inverts the levelled Z formula, Z = (Mx·tp + My·tr + Mz')/B, with Z set to −verticalDown
        // so that the levelled up component matches the reference; the result is stored back as
        // positive-down Z.
        const double mzUp = -*verticalDown * b - tp * f.x - tr * f.y;
        f.z = -mzUp;
    }
    const Vec3 l = levelled(f, tp, tr);
    double h = std::atan2(l.y, l.x) / kRad;
    // atan2 gives (−180°, 180°]; adding 360 to a tiny negative angle can round to exactly 360.0,
    // which the last line folds back to 0.
    if (h < 0)
        h += 360.0;
    return h >= 360.0 ? h - 360.0 : h;
}

RawSample sense(const Attitude& attitude, const EarthField& field, const UnitMagnetics& unit, const SensorNoise& noise)
{
    RawSample s;
    const Vec3 up = upInCardFrame(attitude);
    const auto axis = [&](double component, double noiseDeg) {
        // The axis's elevation is asin of up's component along it, clamped first so rounding past
        // ±1 cannot give NaN; noise is added in degrees before the ±80° saturation.
        double elevation = std::asin(std::clamp(component, -1.0, 1.0)) / kRad + noiseDeg;
        elevation = std::clamp(elevation, -kTiltSensorRangeDegrees, kTiltSensorRangeDegrees);
        return static_cast<int>(std::lround(kTiltElectrodeGain * std::sin(elevation * kRad)));
    };
    const int a = axis(up.x, noise.tiltA);
    const int b = axis(up.y, noise.tiltB);
    // The two electrodes sit symmetrically about the mid level, so half their difference is the
    // signal: 30° up on A gives a = 4000, Ap 12192 and Am 4192.
    s.tilt = {kTiltElectrodeMid + a, kTiltElectrodeMid - a, kTiltElectrodeMid + b, kTiltElectrodeMid - b};

    // Soft iron scales the true field; hard iron and noise then add on top.
    const Vec3 raw = unit.softIron * fieldInCompassAxes(attitude, field) + unit.hardIron + noise.mag;
    const std::array<double, 3> r {raw.x, raw.y, raw.z};
    for (std::size_t i = 0; i < 3; ++i) {
        const int counts = clampInt16(r[i]);
        // Set adds the bridge offset to the field counts and reset subtracts the field from it, so
        // (set − reset)/2 recovers the counts: for X, 1000 counts give 1137 and −863.
        s.magSet[i] = clampInt16(kBridgeOffsets[i] + counts);
        s.magReset[i] = clampInt16(kBridgeOffsets[i] - counts);
    }
    return s;
}

}  // namespace tarsel_sim
