#include "nav_sim/vehicle.h"

#include <cmath>
#include <numbers>

namespace nav_sim {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadiusM = 6371000.0;
}  // namespace

double wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

Attitude Vehicle::attitude(double t) const
{
    const VehicleScript& s = m_script;
    const double phase = s.swayPeriodS > 0 ? 2 * std::numbers::pi * t / s.swayPeriodS : 0.0;
    Attitude a;
    a.headingDeg = wrap360(s.headingDeg + s.turnRateDegPerS * t);
    // Roll leads pitch by a quarter period, as on a boat quartering the sea.
    a.pitchDeg = s.pitchDeg + s.pitchSwayDeg * std::sin(phase);
    a.rollDeg = s.rollDeg + s.rollSwayDeg * std::cos(phase);
    return a;
}

Position Vehicle::position(double t) const
{
    // A steady turn at a steady speed is a circle; in closed form, so the
    // position at any time needs no integration.
    const VehicleScript& s = m_script;
    const double h0 = s.headingDeg * kDeg;
    const double omega = s.turnRateDegPerS * kDeg;
    Position p;
    if (std::abs(omega) < 1e-9) {
        p.northM = s.speedMps * t * std::cos(h0);
        p.eastM = s.speedMps * t * std::sin(h0);
    } else {
        const double h = h0 + omega * t;
        p.northM = s.speedMps / omega * (std::sin(h) - std::sin(h0));
        p.eastM = -s.speedMps / omega * (std::cos(h) - std::cos(h0));
    }
    p.distanceM = s.speedMps * t;
    p.latitudeDeg = s.latitudeDeg + p.northM / kEarthRadiusM / kDeg;
    const double cosLat = std::max(std::cos(s.latitudeDeg * kDeg), 1e-6);
    p.longitudeDeg = s.longitudeDeg + p.eastM / (kEarthRadiusM * cosLat) / kDeg;
    if (p.longitudeDeg > 180)
        p.longitudeDeg -= 360;
    if (p.longitudeDeg < -180)
        p.longitudeDeg += 360;
    p.altitudeM = s.altitudeM;
    return p;
}

// Rotation from the local frame (north, east, down) into body axes by
// heading, pitch and roll in that order.
static Vector3 toBody(const Attitude& a, double n, double e, double d)
{
    const double cy = std::cos(a.headingDeg * kDeg), sy = std::sin(a.headingDeg * kDeg);
    const double cp = std::cos(a.pitchDeg * kDeg), sp = std::sin(a.pitchDeg * kDeg);
    const double cr = std::cos(a.rollDeg * kDeg), sr = std::sin(a.rollDeg * kDeg);
    Vector3 b;
    b.x = cp * cy * n + cp * sy * e - sp * d;
    b.y = (sr * sp * cy - cr * sy) * n + (sr * sp * sy + cr * cy) * e + sr * cp * d;
    b.z = (cr * sp * cy + sr * sy) * n + (cr * sp * sy - sr * cy) * e + cr * cp * d;
    return b;
}

Vector3 Vehicle::accelerometer(const Attitude& a)
{
    // At rest the sensor feels the ground pushing up: -1 g along "down".
    return toBody(a, 0, 0, -1);
}

Vector3 Vehicle::magnetometer(const Attitude& a, double horizontal, double down)
{
    return toBody(a, horizontal, 0, down);
}

}  // namespace nav_sim
