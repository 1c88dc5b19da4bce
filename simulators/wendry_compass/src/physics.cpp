/*
 * Models what a compass measures and reports at a scripted attitude. scriptedAttitude gives the
 * true attitude over time, and bodyField turns the earth's field into the body frame. measure then
 * applies the real mounting, soft and hard iron and noise, followed by the compass's own imperfect
 * calibration and its believed mounting. Heading comes either from tilt compensation with
 * tiltSensor's biased, noisy pitch and roll, or from the two horizontal axes alone. One random
 * engine is shared, so for a given seed the draws come in a fixed order: three field axes, then
 * pitch, then roll.
 */
#include "wendry_sim/physics.h"

#include <cmath>

namespace wendry_sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }
double deg(double rad) { return rad * 180.0 / kPi; }

// std::fmod keeps the sign of its argument, so negatives are shifted up: -30 gives 330, and 720
// gives 0.
double wrap360(double a)
{
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

Vec3 multiply(const Mat3& m, const Vec3& v)
{
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

Mat3 transpose(const Mat3& m)
{
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = m[j][i];
    return t;
}

// Adjugate divided by the determinant; a determinant below 1e-12 in magnitude returns the identity
// rather than dividing by it.
Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12)
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Example: heading 90 and level gives (0, -horizontal, vertical), with north off to the left.
// Pitch then rotates about y and roll about x.
Vec3 bodyField(const Attitude& a, double horizontal, double vertical)
{
    // Heading, then pitch, then roll, each turning the frame, not the field.
    const double ch = std::cos(rad(a.heading)), sh = std::sin(rad(a.heading));
    const double cp = std::cos(rad(a.pitch)), sp = std::sin(rad(a.pitch));
    const double cr = std::cos(rad(a.roll)), sr = std::sin(rad(a.roll));
    const Vec3 h{ch * horizontal, -sh * horizontal, vertical};
    const Vec3 p{cp * h[0] - sp * h[2], h[1], sp * h[0] + cp * h[2]};
    return {p[0], cr * p[1] + sr * p[2], -sr * p[1] + cr * p[2]};
}

// Undoes roll and then pitch to project the field onto the horizontal plane. For the heading-90
// level field (0, -H, V), yh is -H and xh is 0, so atan2(H, 0) gives 90.
double tiltCompensatedHeading(const Vec3& b, double pitchDeg, double rollDeg)
{
    const double cp = std::cos(rad(pitchDeg)), sp = std::sin(rad(pitchDeg));
    const double cr = std::cos(rad(rollDeg)), sr = std::sin(rad(rollDeg));
    const double xh = b[0] * cp + b[1] * sr * sp + b[2] * cr * sp;
    const double yh = b[1] * cr - b[2] * sr;
    return wrap360(deg(std::atan2(-yh, xh)));
}

// Example: start 30 and rate 6 at t = 60 gives 390, wrapped to 30. The 0.7 rad phase makes roll
// begin at about 0.64 of its amplitude, and a period of zero or less holds that axis at 0.
Attitude scriptedAttitude(const Motion& m, double t)
{
    Attitude a;
    a.heading = wrap360(m.startHeading + m.turnRate * t);
    a.pitch = m.pitchPeriod > 0 ? m.pitchAmplitude * std::sin(2 * kPi * t / m.pitchPeriod) : 0.0;
    a.roll = m.rollPeriod > 0 ? m.rollAmplitude * std::sin(2 * kPi * t / m.rollPeriod + 0.7) : 0.0;
    return a;
}

// Upright maps body z (down) to sensor y and body y to negative sensor z, so body (0,0,1) becomes
// sensor (0,1,0).
Mat3 mountingMatrix(Mounting mounting)
{
    if (mounting == Mounting::Upright)
        return {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

Attitude tiltSensor(const Attitude& truth, const FieldModel& field, const CompassState& state, std::mt19937& random)
{
    Attitude a = truth;
    a.pitch = truth.pitch + state.pitchBias;
    a.roll = truth.roll + state.rollBias;
    // Zero tilt noise draws nothing, so later draws from the shared engine are not shifted.
    if (field.tiltNoise > 0) {
        std::normal_distribution<double> noise(0.0, field.tiltNoise);
        a.pitch += noise(random);
        a.roll += noise(random);
    }
    return a;
}

Reading measure(const Attitude& truth, const FieldModel& field, const CompassState& state, std::mt19937& random)
{
    // A normal distribution needs a positive deviation, hence 1.0 as a placeholder; the noisy flag
    // keeps it from being sampled.
    std::normal_distribution<double> noise(0.0, field.noise > 0 ? field.noise : 1.0);
    const bool noisy = field.noise > 0;
    const Vec3 body = bodyField(truth, field.horizontal, field.vertical);
    const Vec3 clean = multiply(mountingMatrix(state.mounting), body);
    const Vec3 distorted = multiply(field.softIron, clean);
    Vec3 sensor{};
    for (int i = 0; i < 3; ++i)
        sensor[i] = distorted[i] + field.hardIron[i] + (noisy ? noise(random) : 0.0);

    // The compass's calibration, off by the residual, and its belief about mounting.
    Vec3 corrected{};
    for (int i = 0; i < 3; ++i)
        corrected[i] = sensor[i] - (field.hardIron[i] + field.calibrationResidual[i]);
    corrected = multiply(inverse(field.softIron), corrected);
    // Both mounting matrices are orthogonal, so their transpose is their inverse. A wrong setting
    // rotates the axes into the wrong body frame.
    const Mat3 believed = transpose(mountingMatrix(state.setting));
    const Vec3 believedBody = multiply(believed, corrected);

    Reading r;
    // Raw counts are the uncorrected sensor values, only reordered into the axes the compass
    // believes.
    r.raw = multiply(believed, sensor);
    if (state.tiltSensor) {
        const Attitude tilt = tiltSensor(truth, field, state, random);
        // Heading is compensated with the reported angles, so an unzeroed bias or a wrong zero
        // offset also skews heading.
        r.pitch = tilt.pitch - state.pitchZero;
        r.roll = tilt.roll - state.rollZero;
        r.heading = tiltCompensatedHeading(believedBody, r.pitch, r.roll);
    } else {
        // Without a tilt sensor the first two axes are taken as horizontal as they are, so any
        // tilt lets the vertical component leak into heading.
        r.heading = wrap360(deg(std::atan2(-believedBody[1], believedBody[0])));
    }
    return r;
}

}  // namespace wendry_sim
