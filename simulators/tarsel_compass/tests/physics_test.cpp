// The sensors, the compass's corrections and its tilt-compensated heading.

#include <gtest/gtest.h>

#include <cmath>

#include "physics.h"
#include "signal_chain.h"
#include "tarsel_sim/motion.h"

using namespace tarsel_sim;

namespace {

// Returns the unsigned angle between two headings, 0 to 180; adding 540 keeps fmod's argument
// positive, so 359 against 1 gives fmod(898, 360) - 180 = -2, an error of 2.
double headingError(double measured, double truth)
{
    double d = std::fmod(measured - truth + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

// The compass's reading of a noiseless sensor at an attitude.
Reading readingAt(const Attitude& a, const CompassMemory& memory, const UnitMagnetics& unit = {},
                  const EarthField& field = {})
{
    // Empty noise settings make sense deterministic, which lets the tests below use tight
    // tolerances.
    const RawSample s = sense(a, field, unit, {});
    const Corrected c = correct(s, memory);
    return evaluate(c, c, s, memory);
}

// The sweep covers headings 0 to 350 in 35° steps, pitch ±40° and roll ±60°; up.x/up.z and
// up.y/up.z are the tilt slopes, finite because up.z stays nonzero in this range, and levelling
// must undo any of them to within 1e-9°.
TEST(Physics, LevellingRecoversTheHeadingAtAnyTilt)
{
    const EarthField field;
    for (double h = 0; h < 360; h += 35)
        for (double p = -40; p <= 40; p += 20)
            for (double r = -60; r <= 60; r += 30) {
                const Attitude a {h, p, r};
                const Vec3 up = upInCardFrame(a);
                const double got = tiltCompensatedHeading(fieldInCompassAxes(a, field), up.x / up.z, up.y / up.z);
                ASSERT_LT(headingError(got, h), 1e-9) << h << " " << p << " " << r;
                const Vec3 level = levelled(fieldInCompassAxes(a, field), up.x / up.z, up.y / up.z);
                ASSERT_NEAR(-level.z, field.strength * std::sin(field.inclination * M_PI / 180), 1e-6)
                    << "the levelled vertical is the field's downward part";
            }
}

TEST(Physics, AxisConventions)
{
    CompassMemory memory;
    const EarthField field;
    // Level, facing east: north is on the left (+Y), the field dips down (+Z).
    Reading east = readingAt({90, 0, 0}, memory);
    // Facing east the field lies sideways and down: its horizontal part, strength × cos 60°, which
    // is half the strength, falls on +Y and the vertical part on +Z.
    EXPECT_NEAR(east.magX, 0, 1);
    EXPECT_NEAR(east.magY, field.strength * 0.5, 1);
    EXPECT_NEAR(east.magZ, field.strength * std::sin(60 * M_PI / 180), 1);
    EXPECT_NEAR(east.magT, field.strength, 1);
    EXPECT_NEAR(east.heading, 90, 0.05);
    EXPECT_EQ(east.tanP, 0);
    EXPECT_EQ(east.tanR, 0);

    const Reading noseUp = readingAt({0, 20, 0}, memory);
    // Tangents are scaled by 32768, so 20° nose up is about 0.364 × 32768 = 11926 counts; rolling
    // right side down gives a negative tanR.
    EXPECT_NEAR(noseUp.tanP, std::tan(20 * M_PI / 180) * 32768, 40);
    EXPECT_NEAR(noseUp.pitch, 20, 0.05);
    const Reading rightDown = readingAt({0, 0, 15}, memory);
    EXPECT_NEAR(rightDown.tanR, -std::tan(15 * M_PI / 180) * 32768, 40);
    EXPECT_NEAR(rightDown.roll, 15, 0.05);
    // Tilt beyond 45° saturates the 16-bit tangent.
    EXPECT_EQ(readingAt({0, 60, 0}, memory).tanP, 32767);
}

// The set and reset readings must differ by more than a sign flip, yet correct must still recover
// the true field plus hard iron to within half a count, so the per-bridge offsets cancel.
TEST(Physics, SetResetCancelsTheBridgeOffsets)
{
    const Attitude a {123, 7, -4};
    const UnitMagnetics unit {{300, -200, 150}, {}};
    const RawSample s = sense(a, {}, unit, {});
    const Vec3 truth = fieldInCompassAxes(a, {}) + unit.hardIron;
    EXPECT_NE(s.magSet[0], -s.magReset[0]) << "each bridge has an offset of its own";
    const Corrected c = correct(s, CompassMemory());
    EXPECT_NEAR(c.mag.x, truth.x, 0.51);
    EXPECT_NEAR(c.mag.y, truth.y, 0.51);
    EXPECT_NEAR(c.mag.z, truth.z, 0.51);
}

// Memory offsets equal to the unit's hard iron bring the worst error over the 24 headings below
// 0.2°, while offsets of the wrong sign must do worse than no calibration at all.
TEST(Physics, HardIronOffsetsDecideTheHeadingError)
{
    const UnitMagnetics unit {{1500, -900, 600}, {}};
    CompassMemory uncalibrated;
    CompassMemory calibrated;
    calibrated.setRawValue(ID_iMagXoffset, 1500);
    calibrated.setRawValue(ID_iMagYoffset, -900);
    calibrated.setRawValue(ID_iMagZoffset, 600);
    CompassMemory wrong;
    wrong.setRawValue(ID_iMagXoffset, -1500);
    wrong.setRawValue(ID_iMagYoffset, 900);

    double worstUncalibrated = 0, worstCalibrated = 0, worstWrong = 0;
    for (double h = 0; h < 360; h += 15) {
        const Attitude a {h, 12, -8};
        worstUncalibrated = std::max(worstUncalibrated, headingError(readingAt(a, uncalibrated, unit).heading, h));
        worstCalibrated = std::max(worstCalibrated, headingError(readingAt(a, calibrated, unit).heading, h));
        worstWrong = std::max(worstWrong, headingError(readingAt(a, wrong, unit).heading, h));
    }
    EXPECT_GT(worstUncalibrated, 10);
    EXPECT_LT(worstCalibrated, 0.2);
    EXPECT_GT(worstWrong, worstUncalibrated);
}

TEST(Physics, VerticalReferenceStandsInForAWrongZ)
{
    // A Z offset error matters only when tilted; a good vertical reference removes it.
    const UnitMagnetics unit {{0, 0, 2000}, {}};
    CompassMemory noReference;
    CompassMemory goodReference;
    // 8660 = 10000 × sin 60° matches the downward part of the default field, letting the reference
    // stand in for a Z reading that carries a 2000-count offset.
    goodReference.setRawValue(ID_iMagVreference, static_cast<int>(std::lround(10000 * std::sin(60 * M_PI / 180))));
    CompassMemory badReference;
    badReference.setRawValue(ID_iMagVreference, 2000);

    const Attitude level {70, 0, 0};
    // When level, the Z error does not reach the heading, so level is checked at one attitude
    // before the tilted sweep.
    EXPECT_LT(headingError(readingAt(level, noReference, unit).heading, 70), 0.2);
    double without = 0, good = 0, bad = 0;
    for (double h = 0; h < 360; h += 30) {
        const Attitude a {h, 20, 10};
        without = std::max(without, headingError(readingAt(a, noReference, unit).heading, h));
        good = std::max(good, headingError(readingAt(a, goodReference, unit).heading, h));
        bad = std::max(bad, headingError(readingAt(a, badReference, unit).heading, h));
    }
    EXPECT_GT(without, 3);
    EXPECT_LT(good, 0.2);
    EXPECT_GT(bad, 3);
}

TEST(Physics, SoftIronDistortsWhatTheOffsetsCannotFix)
{
    UnitMagnetics unit;
    // This symmetric matrix stretches X by 1.2 and squeezes Y to 0.85, warping the field's
    // horizontal circle into an ellipse that no offset can shift back.
    unit.softIron.m = {{{1.2, 0.1, 0}, {0.1, 0.85, 0}, {0, 0, 1}}};
    double worst = 0;
    for (double h = 0; h < 360; h += 15)
        worst = std::max(worst, headingError(readingAt({h, 0, 0}, CompassMemory(), unit).heading, h));
    EXPECT_GT(worst, 5);
}

TEST(Physics, AlarmsAndWarnings)
{
    CompassMemory memory;  // tilt alarm 50°, warn 40°; field alarms 3000/20000, warns 6000/15000
    // 45° pitch is past the 40° warning but under the 50° alarm: status 'O', and the heading stays
    // valid.
    Reading r = readingAt({10, 45, 0}, memory);
    EXPECT_EQ(r.pitchStatus, 'O');
    EXPECT_EQ(r.rollStatus, 'N');
    EXPECT_TRUE(r.headingValid);
    EXPECT_EQ(r.headingStatus, 'N');

    // A -55° roll passes the alarm, giving 'P', invalidating roll and blanking the heading with
    // 'L'.
    r = readingAt({10, 0, -55}, memory);
    EXPECT_EQ(r.rollStatus, 'P');
    EXPECT_FALSE(r.rollValid);
    EXPECT_TRUE(r.pitchValid);
    EXPECT_FALSE(r.headingValid) << "heading blanked above the tilt alarm";
    EXPECT_EQ(r.headingStatus, 'L');

    // 16000 is above the 15000 warning and 5000 below the 6000 one, both giving 'M' with a valid
    // heading; 25000 is past the 20000 alarm, so 'L' and no heading.
    r = readingAt({10, 0, 0}, memory, {}, {16000, 60});
    EXPECT_EQ(r.headingStatus, 'M');
    EXPECT_TRUE(r.headingValid);
    r = readingAt({10, 0, 0}, memory, {}, {5000, 60});
    EXPECT_EQ(r.headingStatus, 'M');
    r = readingAt({10, 0, 0}, memory, {}, {25000, 60});
    EXPECT_EQ(r.headingStatus, 'L');
    EXPECT_FALSE(r.headingValid);

    // Offsets move the outputs, not the judgement.
    memory.setRawValue(ID_iPitchOffset, 178);  // 10°
    // 178 mils is 10.0125°, so a 35° tilt reads 45° yet keeps status 'N': the alarms are judged on
    // the sensed tilt.
    r = readingAt({10, 35, 0}, memory);
    EXPECT_NEAR(r.pitch, 45, 0.1);
    EXPECT_EQ(r.pitchStatus, 'N');
}

TEST(Physics, DeviationAndVariationAreWestPositive)
{
    CompassMemory memory;
    memory.setRawValue(ID_iVariation, 178);   // 10° W
    memory.setRawValue(ID_iDeviation, -36);   // about 2° E
    const Reading r = readingAt({100, 0, 0}, memory);
    EXPECT_NEAR(r.sensorHeading, 100, 0.05);
    // 178 mils is 10.0125° and -36 is -2.025°; both are subtracted from the sensor heading, so the
    // negative, east deviation adds 2.025°.
    EXPECT_NEAR(r.heading, 100 - 10.0125 + 2.025, 0.05);
}

TEST(Physics, InputAnglesReplaceTheTiltSensor)
{
    CompassMemory memory;
    // With fInternalPitchRoll cleared, the stored input angles are used; 267 mils is 15.0187° and
    // -178 is -10.0125°.
    memory.setRawValue(ID_fInternalPitchRoll, 0);
    memory.setRawValue(ID_iPitchInput, 267);  // 15°
    memory.setRawValue(ID_iRollInput, -178);  // −10°
    // The unit is really tilted so; the sensor is ignored.
    const Attitude a {200, 15.0187, -10.0125};
    RawSample s = sense(a, {}, {}, {});
    // With all four electrodes at kTiltElectrodeMid, the tilt part of the sample no longer matches
    // the true attitude, so the expected pitch and roll can only come from the inputs.
    s.tilt = {kTiltElectrodeMid, kTiltElectrodeMid, kTiltElectrodeMid, kTiltElectrodeMid};
    const Corrected c = correct(s, memory);
    const Reading r = evaluate(c, c, s, memory);
    EXPECT_NEAR(r.pitch, 15.0187, 0.01);
    EXPECT_NEAR(r.roll, -10.0125, 0.01);
    EXPECT_LT(headingError(r.heading, 200), 0.1);
}

}  // namespace

namespace {

TEST(Motion, ScriptsMoveAsDescribed)
{
    EXPECT_EQ(MotionScript::still({12, 3, -4}).at(100), (Attitude {12, 3, -4}));
    EXPECT_EQ(MotionScript::rotate(6).at(10), (Attitude {60, 0, 0}));
    // -10°/s from 5° for 1 s gives -5°, reported as 355°.
    EXPECT_EQ(MotionScript::rotate(-10, {5, 2, 1}).at(1), (Attitude {355, 2, 1})) << "anticlockwise wraps";

    // Two seconds at each heading, 90°/s in between; the list repeats.
    const MotionScript steps = MotionScript::steps({0, 90, 270}, 2, 90);
    // 0° holds until 2 s, turns to 90° by 3 s and holds until 5 s, turns clockwise 180° to 270° by
    // 7 s and holds until 9 s, then turns 90° on to 0° by 10 s and starts over, so 9.5 s reads 315
    // and 10.5 s reads 0.
    const std::pair<double, double> expected[] = {{0.5, 0},  {1.9, 0},   {2.5, 45},  {3.5, 90},  {4.9, 90},
                                                  {5.5, 135}, {6.0, 180}, {7.5, 270}, {9.5, 315}, {10.5, 0}};
    for (const auto& [t, heading] : expected)
        EXPECT_NEAR(steps.at(t).heading, heading, 1e-9) << "t = " << t;
}

TEST(Motion, TumblingShowsTheFieldFromEveryDirection)
{
    const MotionScript tumble = MotionScript::tumble(30);
    bool octant[8] = {};
    double maxPitch = 0, maxRoll = 0;
    for (double t = 0; t < 120; t += 0.1) {
        const Attitude a = tumble.at(t);
        maxPitch = std::max(maxPitch, std::fabs(a.pitch));
        maxRoll = std::max(maxRoll, std::fabs(a.roll));
        const Vec3 f = fieldInCompassAxes(a, {});
        // The sign of each field axis sets one bit of an octant index 0 to 7; the tumble must
        // reach all eight, and roll past 170° with pitch past 75° shows it goes almost upside
        // down.
        octant[(f.x > 0) + 2 * (f.y > 0) + 4 * (f.z > 0)] = true;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(octant[i]) << "octant " << i;
    EXPECT_GT(maxPitch, 75);
    EXPECT_GT(maxRoll, 170);
}

}  // namespace
