#pragma once
// The physics of the simulated unit: where the Earth field and gravity point
// in the compass's frame for an attitude, what its sensors read, and the
// tilt-compensated heading the compass computes from them.
//
// Frames. The card frame is x forward, y left, z up (right-handed). The
// attitude rotates it from the level, north-facing frame by heading (about
// up, clockwise seen from above), then pitch (nose up), then roll (right
// side down). The magnetometer reports x, y and −z (positive down) as X, Y, Z.
//
// Levelling. With tp = up_x/up_z and tr = up_y/up_z (up in card frame), the
// field (Mx, My, Mz' = −Z) has the horizontal components
//   A = √(1 + tr²), B = √(1 + tp² + tr²)
//   X = ((Mx·tr − My·tp)·tr + Mx − Mz'·tp) / (A·B)   forward, horizontal
//   Y = (My − Mz'·tr) / A                              left, horizontal
//   Z = (Mx·tp + My·tr + Mz') / B                      up
// and the heading is the angle from X towards Y.

#include <array>
#include <optional>

#include "tarsel_sim/types.h"

namespace tarsel_sim {

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(double k, const Vec3& v);
Vec3 operator*(const Mat3& m, const Vec3& v);
double norm(const Vec3& v);

// Up in the card frame.
Vec3 upInCardFrame(const Attitude& attitude);
// The Earth field in the compass's axes (X forward, Y left, Z down), counts.
Vec3 fieldInCompassAxes(const Attitude& attitude, const EarthField& field);

// The levelled components (X forward, Y left, Z up) of a field in compass axes.
Vec3 levelled(const Vec3& field, double tp, double tr);
// Heading in degrees, 0 ≤ h < 360. With a vertical reference (the downward
// field of a level unit) the measured Z is replaced by the one that reference implies.
double tiltCompensatedHeading(const Vec3& field, double tp, double tr, std::optional<double> verticalDown = std::nullopt);

// The tilt sensor: one electrolytic axis along x (A) and one along y (B),
// each read by two electrodes around a mid level; the difference follows the
// sine of the axis's elevation and saturates at ±80°.
inline constexpr int kTiltElectrodeMid = 8192;
inline constexpr double kTiltElectrodeGain = 8000.0;
inline constexpr double kTiltSensorRangeDegrees = 80.0;
// The magnetometer bridges' own offsets, cancelled by set/reset flipping.
inline constexpr std::array<int, 3> kBridgeOffsets {137, -84, 52};

struct SensorNoise {
    Vec3 mag;           // counts
    double tiltA = 0;   // degrees
    double tiltB = 0;
};

// What the sensors read at one instant.
struct RawSample {
    std::array<int, 4> tilt {};      // Ap, Am, Bp, Bm
    std::array<int, 3> magSet {};    // bridge + field
    std::array<int, 3> magReset {};  // bridge − field
};

RawSample sense(const Attitude& attitude, const EarthField& field, const UnitMagnetics& unit, const SensorNoise& noise);

}  // namespace tarsel_sim
