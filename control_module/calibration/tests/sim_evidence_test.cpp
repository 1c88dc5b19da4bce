// Calibrations against the simulated compass with known hard and soft iron,
// on a manual clock: the simulator's device model (the same physics and
// sentences as on the serial line) sends its CCD sentences at 825 per
// minute, and the engine collects them exactly as from the I/O thread.
// Each run must recover what was put in, and writing its offsets into the
// compass must shrink the compass's heading error.
//
// Tolerance on the hard iron: 3 counts. A levelled point carries about 5
// counts of noise (2 counts per magnetometer axis, and 0.03 degrees of tilt
// noise acting on the 8660-count vertical field); over several hundred
// points the fitted centre scatters by a few tenths of a count, the
// 16-bit rounding of the result adds half a count. In manual mode eight
// points averaged over 50 readings each leave under a count. Three counts
// is several standard deviations in every mode, and a tenth of a degree of
// heading at this field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "cal_engine.h"
#include "levelling.h"
#include "platform/clock.h"
#include "sentences.h"
#include "tarsel_sim/device.h"
#include "tarsel_sim/parameters.h"

using namespace tarsel;
using namespace tarsel::cal;
namespace sim = tarsel_sim;

namespace {

constexpr double kPi = std::numbers::pi;

class Results : public ICalEventSink {
public:
    void calibProgress(std::int32_t state, std::int16_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t) override
    {
        states.push_back(state);
    }
    void calibResults(std::span<const std::int16_t> c, std::span<const double> f) override
    {
        comp.assign(c.begin(), c.end());
        fit.assign(f.begin(), f.end());
        ++count;
    }
    std::vector<int> states;
    std::vector<std::int16_t> comp;
    std::vector<double> fit;
    int count = 0;
};

// A rotation by `deg` about the vertical, times diag(a, b), times its inverse:
// soft iron stretching the horizontal field by a along `deg` and b across it.
sim::Mat3 softIron(double deg, double a, double b)
{
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    sim::Mat3 m;
    m.m[0] = {a * c * c + b * s * s, (a - b) * c * s, 0};
    m.m[1] = {(a - b) * c * s, a * s * s + b * c * c, 0};
    m.m[2] = {0, 0, 1};
    return m;
}

class DeviceRig {
public:
    explicit DeviceRig(sim::UnitMagnetics unit, std::uint32_t seed = 3) : device(clock, config(seed))
    {
        device.powerOn();
        for (int id = sim::ID_cHDGrateIndex; id <= sim::ID_cASCIIrateIndex; ++id)
            device.setParameter(id, 0);
        device.setParameter(sim::ID_fRunStop, 1);
        device.setUnitMagnetics(unit);
    }

    static sim::DeviceConfig config(std::uint32_t seed)
    {
        sim::DeviceConfig c;
        c.seed = seed;
        return c;
    }

    CCalEngine& start(int mode, CalSettings s = {})
    {
        CalEngineContext ctx;
        ctx.sink = &results;
        ctx.clock = &clock;
        ctx.settings = s;
        ctx.detachedSetup = {static_cast<std::int16_t>(device.parameter(sim::ID_iMagXoffset)),
                             static_cast<std::int16_t>(device.parameter(sim::ID_iMagYoffset)),
                             static_cast<std::int16_t>(device.parameter(sim::ID_iMagZoffset)),
                             static_cast<std::int16_t>(device.parameter(sim::ID_iUserZoffset)),
                             static_cast<std::int16_t>(device.parameter(sim::ID_iMagVreference)),
                             static_cast<std::uint16_t>(device.parameter(sim::ID_wUnitSerialNum))};
        device.setParameter(sim::ID_cCCDrateIndex, 14);  // the calibration rate
        engine = std::make_unique<CCalEngine>(mode, ctx);
        return *engine;
    }

    // Runs the compass for `seconds`, handing every CCD sentence to the engine.
    void run(double seconds, const std::function<bool()>& stop = {})
    {
        const std::int64_t until = clock.nowMs() + static_cast<std::int64_t>(seconds * 1000);
        while (device.nextEventMs() <= until) {
            clock.set(std::max(clock.nowMs(), device.nextEventMs()));
            feed(device.poll());
            if (stop && stop())
                return;
        }
        clock.set(until);
    }

    void feed(const std::string& bytes)
    {
        std::size_t pos = 0;
        while ((pos = bytes.find("$PKVXCCD", pos)) != std::string::npos) {
            const std::size_t end = bytes.find("\r\n", pos);
            const std::string frame = bytes.substr(pos, end - pos + 2);
            pos = end;
            const auto ccd = parseCcd(frame, frame.find('*'));
            if (!ccd || !engine)
                continue;
            engine->collect(ccd->value);
            engine->progressStep();
        }
    }

    void applyOffsets()
    {
        device.setParameter(sim::ID_iMagXoffset, results.comp[CD_NEW_X_OFFSET]);
        device.setParameter(sim::ID_iMagYoffset, results.comp[CD_NEW_Y_OFFSET]);
        device.setParameter(sim::ID_iMagZoffset, results.comp[CD_NEW_Z_OFFSET]);
        device.setParameter(sim::ID_iUserZoffset, results.comp[CD_USER_Z_OFFSET]);
    }

    struct HeadingErrors {
        double compass = 0;      // the compass's own heading (offsets applied, soft iron not)
        double withMatrix = 0;   // the CCD field through the engine's soft-iron matrix
    };
    // The largest heading errors over a full turn in 10-degree steps at the given tilt.
    HeadingErrors headingErrors(double pitch, double roll, const std::vector<double>& fit)
    {
        device.setNoise({0, 0});
        HeadingErrors e;
        const auto wrap = [](double d) { return std::fabs(std::remainder(d, 360.0)); };
        for (int h = 0; h < 360; h += 10) {
            device.setMotion(sim::MotionScript::still({double(h), pitch, roll}));
            clock.advance(300);
            device.poll();
            const sim::Reading& r = device.lastReading();
            e.compass = std::max(e.compass, wrap(r.heading - h));
            const Levelled l = levelField(r.magX, r.magY, -r.magZ, r.tanP / 32768.0, -r.tanR / 32768.0);
            const double x = fit[FD_M11] * l.x + fit[FD_M12] * l.y, y = fit[FD_M12] * l.x + fit[FD_M22] * l.y;
            e.withMatrix = std::max(e.withMatrix, wrap(std::atan2(y, x) * 180 / kPi - h));
        }
        device.setNoise({});
        return e;
    }

    platform::ManualClock clock{0};
    sim::CompassDevice device;
    Results results;
    std::unique_ptr<CCalEngine> engine;
};

void report(const char* what, double before, double after, double withMatrix)
{
    std::printf("[ evidence ] %s: largest heading error over a full turn %.2f deg before, %.2f deg with the new "
                "offsets, %.2f deg with the soft-iron matrix too\n",
                what, before, after, withMatrix);
}

// m (determinant 1) times the simulator's horizontal soft iron, scaled to
// determinant 1, should be the identity: the matrix undoes the distortion.
double matrixResidual(const std::vector<double>& fit, const sim::Mat3& s)
{
    const double det = std::sqrt(s.m[0][0] * s.m[1][1] - s.m[0][1] * s.m[1][0]);
    const double m[2][2] = {{fit[FD_M11], fit[FD_M12]}, {fit[FD_M12], fit[FD_M22]}};
    double worst = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double p = (m[i][0] * s.m[0][j] + m[i][1] * s.m[1][j]) / det;
            worst = std::max(worst, std::fabs(p - (i == j)));
        }
    return worst;
}

const sim::Vec3 kHardIron{1200, -700, 300};

}  // namespace

TEST(SimEvidence, ContinuousTurnRecoversHardAndSoftIron)
{
    // Soft iron of 14 % across the axes: the field's magnitude then swings by
    // that much in a turn, about as much as the collector's 5 % jump check
    // lets through at this rate (a stronger one resets the collection with
    // CAL_COLLECT_MAG_RESET, as it should).
    const sim::Mat3 soft = softIron(30, 1.07, 0.94);
    DeviceRig rig({kHardIron, soft});
    rig.device.setMotion(sim::MotionScript::still({0, 0, 0}));
    const DeviceRig::HeadingErrors before = rig.headingErrors(0, 0, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});

    rig.start(CAL_MODE_CONTINUOUS);
    // 4 degrees a second: about 420 units per group of 8, "collecting" (23).
    // Faster, the field-magnitude filter (CalMagTC 16) lags the 28 % swing
    // that this much uncorrected hard iron makes in a turn by more than
    // CalMaxMagDev, and the collection restarts (19).
    rig.device.setMotion(sim::MotionScript::rotate(4));
    rig.run(120, [&] { return rig.results.count > 0; });
    ASSERT_EQ(rig.results.count, 1);
    // Never a reset (the apparent turn rate of the off-centre field dips to
    // "turn faster" on the far side, which is only advice).
    int collecting = 0;
    for (int s : rig.results.states) {
        EXPECT_TRUE(s < CAL_COLLECT_DIRECTION_RESET || s > CAL_COLLECT_MAG_RESET) << s;
        collecting += s == CAL_COLLECT_OK;
    }
    EXPECT_GT(collecting, static_cast<int>(rig.results.states.size()) / 2);

    const auto& c = rig.results.comp;
    EXPECT_NEAR(c[CD_NEW_X_OFFSET], kHardIron.x, 3);
    EXPECT_NEAR(c[CD_NEW_Y_OFFSET], kHardIron.y, 3);
    std::printf("[ evidence ] continuous: new offsets %d, %d (hard iron %g, %g)\n", c[CD_NEW_X_OFFSET],
                c[CD_NEW_Y_OFFSET], kHardIron.x, kHardIron.y);
    EXPECT_EQ(c[CD_NEW_Z_OFFSET], 0);  // no vertical reference: Z stays
    // Axis ratio 1.07 / 0.94 along 30 degrees (or its inverse across).
    const double k = rig.results.fit[FD_RATIO], theta = rig.results.fit[FD_ANGLE_DEG];
    const bool along = std::fabs(k - 1.07 / 0.94) < 0.005 && std::fabs(theta - 30) < 1;
    const bool across = std::fabs(k - 0.94 / 1.07) < 0.005 && std::fabs(std::fabs(theta) - 60) < 1;
    std::printf("[ evidence ] continuous: axis ratio %.4f (want %.4f or %.4f), angle %.2f deg (want 30 or -60)\n", k,
                1.07 / 0.94, 0.94 / 1.07, theta);
    EXPECT_TRUE(along || across) << "k " << k << " theta " << theta;
    EXPECT_LT(matrixResidual(rig.results.fit, soft), 0.01);
    EXPECT_LT(c[CD_FIGURE], c[CD_VAR_TOTAL]);

    rig.applyOffsets();
    const DeviceRig::HeadingErrors after = rig.headingErrors(0, 0, rig.results.fit);
    report("continuous", before.compass, after.compass, after.withMatrix);
    EXPECT_LT(after.compass, before.compass / 2);
    EXPECT_LT(after.withMatrix, 0.5);
}

TEST(SimEvidence, ManualStopsRecoverHardAndSoftIron)
{
    const sim::Mat3 soft = softIron(-20, 0.9, 1.1);
    DeviceRig rig({kHardIron, soft}, 11);
    rig.device.setMotion(sim::MotionScript::still({0, 0, 0}));
    const DeviceRig::HeadingErrors before = rig.headingErrors(0, 0, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});

    CCalEngine& e = rig.start(CAL_MODE_SAMPLE_MANUAL);
    for (double h : {5.0, 50.0, 95.0, 140.0, 185.0, 230.0, 275.0, 320.0}) {
        // Level: soft iron also bends the vertical field that a tilt mixes
        // into X and Y, which no 2D calibration can take out.
        rig.device.setMotion(sim::MotionScript::still({h, 0, 0}));
        rig.run(0.5);
        EXPECT_EQ(e.state(), CAL_SAMPLE_IGNORE);
        const int points = e.snapshot().points;
        ASSERT_EQ(e.command(CAL_TRIGGER_SAMPLE), CAL_COMMAND_ASSERTED);
        rig.run(6, [&] { return e.snapshot().points > points; });
        ASSERT_EQ(e.snapshot().points, points + 1) << h;
    }
    ASSERT_EQ(e.command(CAL_FINISH), CAL_COMMAND_ASSERTED);
    rig.run(0.2);
    ASSERT_EQ(rig.results.count, 1);
    const auto& c = rig.results.comp;
    EXPECT_NEAR(c[CD_NEW_X_OFFSET], kHardIron.x, 3);
    EXPECT_NEAR(c[CD_NEW_Y_OFFSET], kHardIron.y, 3);
    EXPECT_LT(matrixResidual(rig.results.fit, soft), 0.01);
    std::printf("[ evidence ] manual: new offsets %d, %d (hard iron %g, %g); axis ratio %.4f (want %.4f or %.4f), "
                "angle %.2f deg (want 70 or -20)\n",
                c[CD_NEW_X_OFFSET], c[CD_NEW_Y_OFFSET], kHardIron.x, kHardIron.y, rig.results.fit[FD_RATIO], 1.1 / 0.9,
                0.9 / 1.1, rig.results.fit[FD_ANGLE_DEG]);
    const double k = rig.results.fit[FD_RATIO], theta = rig.results.fit[FD_ANGLE_DEG];
    const bool along = std::fabs(k - 0.9 / 1.1) < 0.01 && std::fabs(theta + 20) < 1.5;
    const bool across = std::fabs(k - 1.1 / 0.9) < 0.01 && std::fabs(theta - 70) < 1.5;
    EXPECT_TRUE(along || across) << "k " << k << " theta " << theta;
    EXPECT_NEAR(rig.results.fit[FD_MEAN_PITCH], 0, 0.05);
    EXPECT_NEAR(rig.results.fit[FD_MEAN_ROLL], 0, 0.05);

    rig.applyOffsets();
    const DeviceRig::HeadingErrors after = rig.headingErrors(0, 0, rig.results.fit);
    report("manual, 8 stops", before.compass, after.compass, after.withMatrix);
    EXPECT_LT(after.compass, before.compass / 2);
    EXPECT_LT(after.withMatrix, 0.5);
}

TEST(SimEvidence, TumblingRecoversTheHardIronInThreeAxes)
{
    DeviceRig rig({kHardIron, sim::Mat3::identity()}, 5);
    // Tilted, the Z offset matters too.
    const DeviceRig::HeadingErrors before = rig.headingErrors(25, -15, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});

    rig.start(CAL_MODE_3D_MOVING);
    rig.device.setMotion(sim::MotionScript::tumble(30));
    rig.run(200, [&] { return rig.results.count > 0; });
    ASSERT_EQ(rig.results.count, 1);
    const auto& c = rig.results.comp;
    EXPECT_NEAR(c[CD_NEW_X_OFFSET], kHardIron.x, 3);
    EXPECT_NEAR(c[CD_NEW_Y_OFFSET], kHardIron.y, 3);
    EXPECT_NEAR(c[CD_NEW_Z_OFFSET], kHardIron.z, 3);
    std::printf("[ evidence ] 3D: new offsets %d, %d, %d (hard iron %g, %g, %g)\n", c[CD_NEW_X_OFFSET],
                c[CD_NEW_Y_OFFSET], c[CD_NEW_Z_OFFSET], kHardIron.x, kHardIron.y, kHardIron.z);
    EXPECT_EQ(c[CD_USER_Z_OFFSET], 0);  // the sphere's centre replaces the user Z bookkeeping
    EXPECT_EQ(c[CD_FIGURE], c[CD_VAR_XYZ]);
    EXPECT_LT(c[CD_VAR_XYZ], c[CD_VAR_XY]);

    rig.applyOffsets();
    const DeviceRig::HeadingErrors after = rig.headingErrors(25, -15, rig.results.fit);
    report("3D, tilted 25/-15", before.compass, after.compass, after.withMatrix);
    EXPECT_LT(after.compass, 0.3);
}
