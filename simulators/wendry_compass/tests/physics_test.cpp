// The compass's world: what each model makes of the field at an attitude.

#include <gtest/gtest.h>

#include <cmath>

#include "wendry_sim/physics.h"

using namespace wendry_sim;

namespace {

// A field with nothing to disturb it and a perfect tilt sensor.
FieldModel cleanField()
{
    FieldModel f;
    f.hardIron = {0, 0, 0};
    f.softIron = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    f.calibrationResidual = {0, 0, 0};
    f.noise = 0;
    f.tiltNoise = 0;
    return f;
}

CompassState perfect(bool tiltSensor, Mounting mounting = Mounting::Level, Mounting setting = Mounting::Level)
{
    CompassState s;
    s.tiltSensor = tiltSensor;
    s.mounting = mounting;
    s.setting = setting;
    s.pitchBias = s.rollBias = 0;
    return s;
}

double angleError(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

const Attitude kAttitudes[] = {
    {0, 0, 0}, {45, 0, 0}, {135, 10, -5}, {200, -20, 15}, {300, 30, 30}, {359, -5, -40}, {90, 25, 0},
};

}  // namespace

TEST(Physics, TheWendryFindsTheTrueHeadingAtAnyTilt)
{
    std::mt19937 random(1);
    for (const Attitude& a : kAttitudes) {
        const Reading r = measure(a, cleanField(), perfect(true), random);
        EXPECT_LT(angleError(r.heading, a.heading), 1e-6) << a.heading << "/" << a.pitch << "/" << a.roll;
        EXPECT_NEAR(r.pitch, a.pitch, 1e-9);
        EXPECT_NEAR(r.roll, a.roll, 1e-9);
        // Rotation keeps the field's strength.
        EXPECT_NEAR(std::hypot(r.raw[0], r.raw[1], r.raw[2]), std::hypot(1800.0, 4200.0), 1e-6);
    }
}

TEST(Physics, TheCorvaneIsRightOnlyWhenLevelAndSetAsMounted)
{
    std::mt19937 random(1);
    const Attitude level{120, 0, 0}, tilted{120, 15, 0};
    EXPECT_LT(angleError(measure(level, cleanField(), perfect(false), random).heading, 120), 1e-6);
    // No tilt sensor: the vertical field leaks into the "horizontal" axes.
    EXPECT_GT(angleError(measure(tilted, cleanField(), perfect(false), random).heading, 120), 5.0);
    // Fitted upright: right when told so, wrong when not.
    EXPECT_LT(angleError(measure(level, cleanField(), perfect(false, Mounting::Upright, Mounting::Upright), random)
                             .heading,
                         120),
              1e-6);
    EXPECT_GT(angleError(measure(level, cleanField(), perfect(false, Mounting::Upright, Mounting::Level), random)
                             .heading,
                         120),
              5.0);
}

TEST(Physics, IronMovesTheRawCountsAndTheCalibrationMostlyUndoesIt)
{
    std::mt19937 random(1);
    FieldModel iron = cleanField();
    iron.hardIron = {300, -200, 100};
    iron.softIron = {{{1.05, 0.02, 0}, {0.02, 0.95, 0}, {0, 0, 1}}};
    iron.calibrationResidual = {4, -3, 2};
    double worst = 0, spread = 0, lo = 1e9, hi = 0;
    for (double h = 0; h < 360; h += 15) {
        const Reading r = measure({h, 0, 0}, iron, perfect(true), random);
        worst = std::max(worst, angleError(r.heading, h));
        const double magnitude = std::hypot(r.raw[0], r.raw[1], r.raw[2]);
        lo = std::min(lo, magnitude);
        hi = std::max(hi, magnitude);
    }
    spread = hi - lo;
    EXPECT_LT(worst, 0.5);   // a residual of a few counts: a fraction of a degree
    EXPECT_GT(worst, 0.01);  // but not nothing
    EXPECT_GT(spread, 300);  // hard iron makes the raw magnitude swing as the compass turns
}

TEST(Physics, ScriptedMotionTurnsAndSwings)
{
    Motion m;
    const Attitude a0 = scriptedAttitude(m, 0), a10 = scriptedAttitude(m, 10);
    EXPECT_DOUBLE_EQ(a0.heading, m.startHeading);
    EXPECT_NEAR(a10.heading, m.startHeading + 10 * m.turnRate, 1e-9);
    EXPECT_NEAR(scriptedAttitude(m, m.pitchPeriod / 4).pitch, m.pitchAmplitude, 1e-9);
    EXPECT_GE(scriptedAttitude(m, 1000).heading, 0.0);
    EXPECT_LT(scriptedAttitude(m, 1000).heading, 360.0);
}
