// The pure numerical parts: CORDIC, rounding, levelling, sample and
// continuous points, the spacing check, the linear algebra of the ellipse
// fit, the ellipse and circle fits on known shapes, and their failures.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "circle_fit.h"
#include "cordic.h"
#include "ellipse_fit.h"
#include "levelling.h"
#include "platform/clock.h"
#include "tarsel_sim/device.h"

using namespace tarsel::cal;

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<CalPoint> ellipsePoints(double cx, double cy, double major, double minor, double angleDeg, int n,
                                    double arcDeg = 360)
{
    std::vector<CalPoint> pts;
    const double phi = angleDeg * kPi / 180;
    for (int i = 0; i < n; ++i) {
        const double t = arcDeg * kPi / 180 * i / n;
        const double ex = major * std::cos(t), ey = minor * std::sin(t);
        const double x = cx + ex * std::cos(phi) - ey * std::sin(phi);
        const double y = cy + ex * std::sin(phi) + ey * std::cos(phi);
        pts.push_back({0, 0, static_cast<std::int16_t>(std::lround(x)), static_cast<std::int16_t>(std::lround(y)), 0});
    }
    return pts;
}

}  // namespace

TEST(Cordic, ExactCasesOnAxesAndDiagonals)
{
    struct Case {
        int first, second;
        std::uint16_t angle, magnitude;
    };
    const Case cases[] = {
        {0, 0, 0, 0},           {5000, 0, 0, 5000},         {-7, 0, 0x8000, 7},
        {0, 321, 0x4000, 321},  {0, -321, 0xC000, 321},     {100, 100, 0x2000, 141},
        {-100, 100, 0x6000, 141}, {-100, -100, 0xA000, 141}, {100, -100, 0xE000, 141},
        {-32768, 0, 0x8000, 32768}, {-32768, -32768, 0xA000, 46336},
    };
    for (const Case& c : cases) {
        const CordicResult r = cordic(c.first, c.second);
        EXPECT_EQ(r.angle, c.angle) << c.first << "," << c.second;
        EXPECT_EQ(r.magnitude, c.magnitude) << c.first << "," << c.second;
    }
}

TEST(Cordic, AgreesWithAtan2AllRoundAtFieldStrengths)
{
    for (double radius : {300.0, 5000.0, 30000.0}) {
        int close = 0, total = 0;
        for (int deg10 = 0; deg10 < 3600; deg10 += 7) {
            const double a = deg10 / 10.0 * kPi / 180;
            const int x = static_cast<int>(std::lround(radius * std::cos(a)));
            const int y = static_cast<int>(std::lround(radius * std::sin(a)));
            const CordicResult r = cordic(x, y);
            double want = std::atan2(y, x) * 32768 / kPi;
            if (want < 0)
                want += 65536;
            double err = std::fabs(r.angle - want);
            err = std::min(err, 65536 - err);
            // One count of the smaller component is atan(1/r) of angle; the table's last entries add a little.
            EXPECT_LE(err, 4 + 65536 / (2 * kPi * radius) * 4) << radius << " " << deg10;
            // The length assumes the gain of all 15 steps; a rotation that ends
            // early (the second component exactly 0 after step i) is short by
            // the gain of the steps it skipped, at most 4 % (after step 1).
            const double len = std::hypot(x, y);
            EXPECT_NEAR(r.magnitude, len, 8 + len * 0.042) << radius << " " << deg10;
            close += std::fabs(r.magnitude - len) <= 8 + len * 1e-3;
            ++total;
        }
        EXPECT_GT(close, total * 9 / 10) << radius;
    }
}

// To the nearest integer, halves upward, on both sides of zero.
TEST(Rounding, NearestWithHalvesUpward)
{
    struct Case {
        double v;
        int want;
    };
    const Case cases[] = {{2.5, 3}, {2.49, 2}, {-2.7, -3}, {-0.6, -1}, {-0.4, 0}, {-1.5, -1}, {-1.6, -2}, {-50, -50},
                          {1e9, 32767}, {-1e9, -32768}, {std::nan(""), 0}, {INFINITY, 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(roundR(c.v), c.want) << c.v;
}

// The levelling formula against the simulated compass's physics: at any
// tilt, the horizontal X, Y of its readings point at the heading.
TEST(Levelling, RecoversTheHeadingOfTiltedSimulatedReadings)
{
    platform::ManualClock clock;
    tarsel_sim::CompassDevice device(clock);
    device.setNoise({0, 0});
    device.powerOn();
    for (double heading : {0.0, 37.0, 135.0, 222.0, 300.0}) {
        for (auto [pitch, roll] : {std::pair{0.0, 0.0}, {20.0, -10.0}, {-30.0, 25.0}, {30.0, -30.0}}) {
            device.setMotion(tarsel_sim::MotionScript::still({heading, pitch, roll}));
            clock.advance(200);
            device.poll();
            const tarsel_sim::Reading& r = device.lastReading();
            const Levelled l = levelField(r.magX, r.magY, -r.magZ, r.tanP / 32768.0, -r.tanR / 32768.0);
            double h = std::atan2(l.y, l.x) * 180 / kPi;
            if (h < 0)
                h += 360;
            double err = std::fabs(h - heading);
            err = std::min(err, 360 - err);
            EXPECT_LT(err, 0.2) << heading << " " << pitch << " " << roll;
            // Horizontal field 5000 and vertical 8660 counts (60 degrees inclination), Z negated.
            EXPECT_NEAR(std::hypot(l.x, l.y), 5000, 15);
            EXPECT_NEAR(l.z, -8660, 15);
        }
    }
}

TEST(Levelling, ManualSamplePointAveragesWithHalfCountRounding)
{
    const RawRecord readings[] = {{10, -20, 1001, 2000, -3000}, {11, -21, 1002, 2001, -3001}, {12, -22, 1002, 2002, -3001}};
    CalPoint p;
    RawRecord avg;
    ASSERT_TRUE(manualSamplePoint(readings, p, avg));
    // (n/2 + sum) / n with n = 3: (1 + 33) / 3 = 11, (1 + 63) / 3 = 21, (1 + 9002) / 3 = 3001, ...
    EXPECT_EQ(avg, (RawRecord{11, 21, 1002, 2001, 3001}));
    const Levelled l = levelField(1002, 2001, 3001, 11 / 32768.0, 21 / 32768.0);
    EXPECT_EQ(p, (CalPoint{11, 21, l.x, l.y, l.z}));

    // Negative sums truncate toward zero after the half is added.
    const RawRecord neg[] = {{-1, 0, -1, 0, 0}, {-2, 0, -2, 0, 0}};
    ASSERT_TRUE(manualSamplePoint(neg, p, avg));
    EXPECT_EQ(avg.tanP, -1);  // (1 - 3) / 2
    EXPECT_FALSE(manualSamplePoint({}, p, avg));
}

TEST(Levelling, ContinuousPointsTakeTheTiltOfAWindow)
{
    const RawRecord recs[] = {
        {0, 0, 100, 0, 500}, {300, -60, 200, 10, 500}, {600, -120, 300, 20, 500}, {900, -180, 400, 30, 500},
    };
    CalPoint out[4];
    ASSERT_EQ(continuousPoints(recs, 1, false, out), 2);
    // Point 0: tilt of records 0..2, field of record 1.
    EXPECT_EQ(out[0].tanP, 300);
    EXPECT_EQ(out[0].negTanR, 60);
    Levelled l = levelField(200, 10, -500, 900 / (3 * 32768.0), 180 / (3 * 32768.0));
    EXPECT_EQ(out[0], (CalPoint{300, 60, l.x, l.y, l.z}));
    l = levelField(300, 20, -500, 1800 / (3 * 32768.0), 360 / (3 * 32768.0));
    EXPECT_EQ(out[1], (CalPoint{600, 120, l.x, l.y, l.z}));

    // Raw-vector mode: the readings as they are, Z negated.
    ASSERT_EQ(continuousPoints(recs, 1, true, out), 4);
    EXPECT_EQ(out[3], (CalPoint{900, 180, 400, 30, -500}));

    // A window wider than the data, or a too small output, gives no points.
    EXPECT_EQ(continuousPoints(recs, 2, false, out), 0);
    EXPECT_EQ(continuousPoints(recs, 0, false, std::span<CalPoint>(out, 3)), 0);
}

TEST(Levelling, SpacingNeedsAnExtentBeyondTheMeanMagnitude)
{
    EXPECT_TRUE(spacingAdequate(ellipsePoints(0, 0, 5000, 5000, 0, 7)));
    EXPECT_FALSE(spacingAdequate(ellipsePoints(0, 0, 5000, 5000, 0, 7, 20)));
    // An arc of 90 degrees spans about 0.7 of the radius each way: not enough.
    EXPECT_FALSE(spacingAdequate(ellipsePoints(0, 0, 5000, 5000, 0, 7, 90)));
    // Half a turn spans the diameter in one direction.
    EXPECT_TRUE(spacingAdequate(ellipsePoints(0, 0, 5000, 5000, 0, 7, 180)));
    EXPECT_FALSE(spacingAdequate({}));
}

TEST(LinearAlgebra, CholeskyInverseAndJacobiOnAKnownMatrix)
{
    // A = B B' + I, symmetric positive definite.
    Mat6 b{}, a{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            b[i][j] = std::sin(1.0 + i * 6 + j);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            for (int k = 0; k < 6; ++k)
                a[i][j] += b[i][k] * b[j][k];
            a[i][j] += i == j;
        }
    const auto l = cholesky(a);
    ASSERT_TRUE(l);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double s = 0;
            for (int k = 0; k < 6; ++k)
                s += (*l)[i][k] * (*l)[j][k];
            EXPECT_NEAR(s, a[i][j], 1e-12);
            if (j > i) {
                EXPECT_EQ((*l)[i][j], 0);
            }
        }
    const auto inv = invertGaussJordan(a);
    ASSERT_TRUE(inv);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double s = 0;
            for (int k = 0; k < 6; ++k)
                s += a[i][k] * (*inv)[k][j];
            EXPECT_NEAR(s, i == j, 1e-10);
        }
    const auto e = jacobiEigen(a);
    ASSERT_TRUE(e);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            double av = 0;
            for (int k = 0; k < 6; ++k)
                av += a[i][k] * e->vectors[k][j];
            EXPECT_NEAR(av, e->values[j] * e->vectors[i][j], 1e-10);
        }

    // Not positive definite; singular.
    Mat6 indefinite{};
    for (int i = 0; i < 6; ++i)
        indefinite[i][i] = i == 3 ? -1 : 1;
    EXPECT_FALSE(cholesky(indefinite));
    Mat6 singular = a;
    singular[5] = singular[4];
    EXPECT_FALSE(invertGaussJordan(singular));
    Mat6 nan = a;
    nan[2][3] = nan[3][2] = std::nan("");
    EXPECT_FALSE(cholesky(nan));
    EXPECT_FALSE(jacobiEigen(nan));
}

TEST(EllipseFit, ACircleCentredAt100Minus50)
{
    const auto pts = ellipsePoints(100, -50, 5000, 5000, 0, 200);
    const auto conic = fitEllipse(pts);
    ASSERT_TRUE(conic);
    const auto g = ellipseGeometry(*conic);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->x0, 100, 0.05);
    EXPECT_NEAR(g->y0, -50, 0.05);
    EXPECT_NEAR(g->k, 1, 1e-4);
    const double deg = g->theta * 180 / kPi;
    EXPECT_TRUE(std::fabs(deg) < 1 || std::fabs(std::fabs(deg) - 45) < 1e-3) << deg;
    EXPECT_NEAR(g->m11, 1, 1e-4);
    EXPECT_NEAR(g->m12, 0, 1e-4);
    EXPECT_NEAR(g->m22, 1, 1e-4);
    EXPECT_NEAR(g->r, 5000, 1);
}

// Axis ratio 2 at several angles: the matrix maps the ellipse onto a circle.
TEST(EllipseFit, AxisRatioTwoAndTheMatrixThatMakesACircle)
{
    for (double angle : {0.0, 30.0, -60.0, 90.0}) {
        const auto pts = ellipsePoints(-300, 700, 6000, 3000, angle, 360);
        const auto conic = fitEllipse(pts);
        ASSERT_TRUE(conic) << angle;
        const auto g = ellipseGeometry(*conic);
        ASSERT_TRUE(g) << angle;
        EXPECT_TRUE(std::fabs(g->k - 2) < 1e-3 || std::fabs(g->k - 0.5) < 1e-3) << g->k;
        EXPECT_NEAR(g->x0, -300, 0.1);
        EXPECT_NEAR(g->y0, 700, 0.1);
        EXPECT_NEAR(g->m11 * g->m22 - g->m12 * g->m12, 1, 1e-9);
        double rmin = 1e9, rmax = 0;
        for (const CalPoint& p : pts) {
            const double u = p.x - g->x0, v = p.y - g->y0;
            const double r = std::hypot(g->m11 * u + g->m12 * v, g->m12 * u + g->m22 * v);
            rmin = std::min(rmin, r);
            rmax = std::max(rmax, r);
        }
        // sqrt(6000 * 3000) = 4243: the circle of the same area; rounding of the points is the spread.
        EXPECT_NEAR(rmin, 4243, 3) << angle;
        EXPECT_NEAR(rmax, 4243, 3) << angle;
    }
}

TEST(EllipseFit, DegenerateInputFailsWithoutGarbage)
{
    // Too few points, a line, one point repeated, the zero field.
    std::vector<CalPoint> five = ellipsePoints(0, 0, 1000, 1000, 0, 5);
    std::vector<CalPoint> line;
    for (int i = 0; i < 50; ++i)
        line.push_back({0, 0, static_cast<std::int16_t>(i * 10), static_cast<std::int16_t>(i * 20), 0});
    std::vector<CalPoint> same(40, CalPoint{0, 0, 123, -45, 0});
    std::vector<CalPoint> zero(40, CalPoint{});
    for (const std::vector<CalPoint>* pts : {&five, &line, &same, &zero}) {
        const auto c = fitEllipse(*pts);
        if (c) {  // a conic may exist; it must not be an ellipse with finite geometry
            const auto g = ellipseGeometry(*c);
            EXPECT_FALSE(g && pts != &five);
        }
    }
    EXPECT_FALSE(fitEllipse({}));
    // A hyperbola and the zero conic have no ellipse geometry.
    EXPECT_FALSE(ellipseGeometry({1, 0, -1, 0, 0, -1}));
    EXPECT_FALSE(ellipseGeometry({0, 0, 0, 0, 0, 0}));
    // Not-a-number or infinite coefficients give nothing either.
    const double nan = std::nan(""), inf = INFINITY;
    EXPECT_FALSE(ellipseGeometry({nan, 0, 1, 0, 0, -1}));
    EXPECT_FALSE(ellipseGeometry({1, 0, 1, inf, 0, -1}));
    EXPECT_FALSE(ellipseGeometry({1, 0, 1, 0, 0, nan}));
    EXPECT_EQ(levelField(nan, inf, 1, 0, 0), (Levelled{0, 32767, 0}));
}

TEST(CircleFit, ConvergesOnACircleAndStaysFiniteOnNonsense)
{
    const auto pts = ellipsePoints(300, -200, 4000, 4000, 0, 100);
    const CircleFit c = fitCircle(pts);
    EXPECT_TRUE(c.converged);
    EXPECT_NEAR(c.u, 300, 0.2);
    EXPECT_NEAR(c.v, -200, 0.2);
    EXPECT_NEAR(c.rho, 4000, 0.2);

    const std::vector<CalPoint> same(10, CalPoint{0, 0, 0, 0, 0});  // every point at the start centre
    const CircleFit s = fitCircle(same);
    EXPECT_TRUE(std::isfinite(s.u) && std::isfinite(s.v) && std::isfinite(s.rho));
    const CircleFit e = fitCircle({});
    EXPECT_TRUE(std::isfinite(e.u) && std::isfinite(e.rho));
}
