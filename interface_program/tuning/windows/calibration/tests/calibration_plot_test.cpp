// The plot model, the ellipse of a conic and the heading errors a fit
// predicts, without a screen.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tuning/windows/calibration/calibration_plot.h"
#include "tuning/windows/calibration/calibration_results.h"
#include "tuning/windows/calibration/heading_error.h"

using namespace vantor;

namespace {

constexpr double kPi = std::numbers::pi;

// The conic a..f of an ellipse with centre (cx, cy), semi-axes sa, sb and
// the first axis at `angle` [rad], scaled to unit length as the engine gives it.
std::vector<double> conicOf(double cx, double cy, double sa, double sb, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // (u/sa)^2 + (v/sb)^2 = 1 with u, v the coordinates along the axes.
    const double A = c * c / (sa * sa) + s * s / (sb * sb);
    const double B = 2 * c * s * (1 / (sa * sa) - 1 / (sb * sb));
    const double C = s * s / (sa * sa) + c * c / (sb * sb);
    const double D = -2 * A * cx - B * cy, E = -2 * C * cy - B * cx;
    const double F = A * cx * cx + B * cx * cy + C * cy * cy - 1;
    const double n = std::sqrt(A * A + B * B + C * C + D * D + E * E + F * F);
    return {A / n, B / n, C / n, D / n, E / n, F / n};
}

}  // namespace

TEST(CalibrationPlot, HeadingsAndSectorsFollowTheCompassCard)
{
    // (graphX, graphY) = (magY, -magX): north is up, east to the right.
    struct Case {
        const char* name;
        double x, y;
        double heading;
        int sector;
    } cases[] = {
        {"north", 0, -16384, 0, 0},
        {"east", 16384, 0, 90, 9},
        {"south", 0, 16384, 180, 18},
        {"west", -16384, 0, 270, 27},
        {"just east of north", 100, -16384, 0.35, 0},
        {"just west of north", -100, -16384, 359.65, 35},
        {"north-east", 1000, -1000, 45, 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CalibrationPlot::headingOf(c.x, c.y), c.heading, 0.01) << c.name;
        EXPECT_EQ(CalibrationPlot::sectorOf(c.x, c.y), c.sector) << c.name;
    }
}

TEST(CalibrationPlot, MarksAppendUntilClearedAndCountTheirSectors)
{
    CalibrationPlot plot;
    const auto g0 = plot.generation();
    plot.addPoint(0, -16000, MarkColour::DarkBlue);
    plot.addCross(16000, 0, MarkColour::DarkBlue);
    plot.addPoint(0, 16000, MarkColour::LightGrey);  // ignored readings cover nothing
    plot.addPoint(40000, -40000, MarkColour::DarkBlue);  // a wild one stays on the edge
    ASSERT_EQ(plot.marks().size(), 4u);
    EXPECT_EQ(plot.generation(), g0) << "appending keeps what was drawn";
    EXPECT_EQ(plot.marks()[1].shape, MarkShape::Cross);
    EXPECT_EQ(plot.marks()[3].x, 18000);
    EXPECT_EQ(plot.marks()[3].y, -18000);
    EXPECT_EQ(plot.coverage()[0], 1);
    EXPECT_EQ(plot.coverage()[9], 1);
    EXPECT_EQ(plot.coverage()[18], 0);
    EXPECT_EQ(plot.coverage()[4], 1);
    EXPECT_EQ(plot.coveredSectors(), 3);

    plot.replaceMarks({{0, 16000, MarkShape::Cross, MarkColour::DarkBlue}});
    EXPECT_NE(plot.generation(), g0);
    EXPECT_EQ(plot.marks().size(), 1u);
    EXPECT_EQ(plot.coveredSectors(), 1);
    EXPECT_EQ(plot.coverage()[18], 1);

    const auto g1 = plot.generation();
    plot.clear();
    EXPECT_NE(plot.generation(), g1);
    EXPECT_TRUE(plot.marks().empty());
    EXPECT_EQ(plot.coveredSectors(), 0);
    EXPECT_FALSE(plot.overlay());
}

TEST(HeadingError, EllipseFromItsConic)
{
    struct Case {
        double cx, cy, sa, sb, angle;
    } cases[] = {{0, 0, 5000, 5000, 0}, {1200, -700, 5300, 4700, 0.5}, {-300, 40, 4000, 6000, -1.0}};
    for (const Case& c : cases) {
        const auto e = ellipseFromConic(conicOf(c.cx, c.cy, c.sa, c.sb, c.angle));
        ASSERT_TRUE(e);
        EXPECT_NEAR(e->cx, c.cx, 1e-6);
        EXPECT_NEAR(e->cy, c.cy, 1e-6);
        // The same ellipse whichever axis comes first.
        EXPECT_NEAR(e->semiA * e->semiB, c.sa * c.sb, 1e-3);
        EXPECT_NEAR(std::max(e->semiA, e->semiB), std::max(c.sa, c.sb), 1e-6);
        // Its points satisfy the conic.
        const auto k = conicOf(c.cx, c.cy, c.sa, c.sb, c.angle);
        for (double t = 0; t < 6.28; t += 0.7) {
            const auto p = ellipsePoint(*e, t);
            const double v = k[0] * p[0] * p[0] + k[1] * p[0] * p[1] + k[2] * p[1] * p[1] + k[3] * p[0] + k[4] * p[1] + k[5];
            EXPECT_NEAR(v, 0, 1e-9);
        }
    }
    // A hyperbola, a parabola and the neutral "no fit" values are no ellipse.
    EXPECT_FALSE(ellipseFromConic(std::vector<double>{1, 0, -1, 0, 0, -1}));
    EXPECT_FALSE(ellipseFromConic(std::vector<double>{1, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(ellipseFromConic(std::vector<double>{1, 0, 1, 0, 0, 1}));
    EXPECT_FALSE(ellipseFromConic(std::vector<double>{1, 0, 1}));
}

TEST(HeadingError, HardIronAloneIsGoneWithTheNewOffsets)
{
    // A residual of 10 % of the field along X: the old error peaks at
    // asin(0.1) = 5.74 degrees near east and west; on the 10-degree steps
    // the worst is at 100 degrees, 5.72.
    FieldModel m;
    m.cx = 500;
    m.radius = 5000;
    const HeadingErrorCurve c = headingErrorCurve(m);
    EXPECT_NEAR(HeadingErrorCurve::worst(c.oldOffsets), 5.72, 0.01);
    EXPECT_LE(HeadingErrorCurve::worst(c.oldOffsets), std::asin(0.1) * 180 / kPi);
    EXPECT_NEAR(c.oldOffsets[9], -5.71, 0.01) << "facing east, the field leans north: the compass reads low";
    EXPECT_NEAR(c.oldOffsets[0], 0, 1e-9);
    EXPECT_LT(HeadingErrorCurve::worst(c.newOffsets), 1e-9);
    EXPECT_FALSE(c.hasMatrix);
}

TEST(HeadingError, SoftIronStaysUntilTheMatrixTakesItOut)
{
    // Soft iron stretching the field by 1.1 along X and 0.9 across: the
    // compass's heading error with perfect offsets peaks at
    // atan(1.1/0.9 tan psi) - psi, 5.7 degrees.
    const double k = std::sqrt(1.1 / 0.9);
    FieldModel m;
    m.cx = 200;
    m.cy = -300;
    m.matrix = {1 / k, 0, k};  // maps the ellipse back onto a circle, determinant 1
    m.radius = 5000;
    m.hasMatrix = true;
    const HeadingErrorCurve c = headingErrorCurve(m);
    double expected = 0;
    for (int deg = 0; deg < 360; deg += 10) {
        const double psi = deg * kPi / 180;
        const double e = std::remainder(std::atan2(0.9 * std::sin(psi), 1.1 * std::cos(psi)) - psi, 2 * kPi);
        expected = std::max(expected, std::fabs(e) * 180 / kPi);
        EXPECT_NEAR(c.newOffsets[static_cast<std::size_t>(deg / 10)], e * 180 / kPi, 1e-9) << deg;
    }
    EXPECT_NEAR(HeadingErrorCurve::worst(c.newOffsets), expected, 1e-9);
    EXPECT_GT(HeadingErrorCurve::worst(c.oldOffsets), HeadingErrorCurve::worst(c.newOffsets));
    EXPECT_LT(HeadingErrorCurve::worst(c.withMatrix), 1e-9);
    EXPECT_TRUE(c.hasMatrix);
}

TEST(HeadingError, ModelsFromTheResultsOfEachFit)
{
    std::vector<std::int16_t> comp(calres::kCompValues, 0);
    comp[calres::kCentreX] = 1200;
    comp[calres::kCentreY] = -700;
    // 2D: the conic's circle of radius 5000 about the centre, unit matrix.
    std::vector<double> fit(calres::kFitValues, 0);
    const auto conic = conicOf(1200, -700, 5000, 5000, 0);
    std::copy(conic.begin(), conic.end(), fit.begin());
    fit[calres::kM11] = fit[calres::kM22] = 1;
    const auto m2 = modelFrom2DFit(comp, fit);
    ASSERT_TRUE(m2);
    EXPECT_NEAR(m2->radius, 5000, 1e-6);
    EXPECT_EQ(m2->cx, 1200);
    EXPECT_FALSE(m2->hasMatrix);
    fit[calres::kConic + 5] = 1e9;  // no ellipse any more
    EXPECT_FALSE(modelFrom2DFit(comp, fit));

    // 3D: the horizontal field is what the sphere's radius leaves beside the
    // vertical field that upright readings agree on.
    const double h = 5000, v = 8660, p = 30 * kPi / 180;
    std::vector<std::int16_t> readings;
    const auto add = [&](double tanP, double tanR, double x, double y, double z) {
        readings.insert(readings.end(), {static_cast<std::int16_t>(tanP), static_cast<std::int16_t>(tanR),
                                         static_cast<std::int16_t>(1200 + x), static_cast<std::int16_t>(-700 + y),
                                         static_cast<std::int16_t>(300 + z)});
    };
    for (int deg = 0; deg < 360; deg += 30) {
        const double a = deg * kPi / 180;
        add(0, 0, h * std::cos(a), h * std::sin(a), v);                     // level
        add(std::tan(p) * 32768, 0, h * std::cos(a) * std::cos(p) - v * std::sin(p), h * std::sin(a),
            h * std::cos(a) * std::sin(p) + v * std::cos(p));               // nose up 30 degrees
    }
    add(10000, -15000, 7000, 7000, -1414);  // upside down: its tilt reads wrong, it does not agree
    const auto m3 = modelFrom3DFit(comp, readings, 300);
    ASSERT_TRUE(m3);
    EXPECT_NEAR(m3->radius, h, 5.0);
    EXPECT_FALSE(m3->hasMatrix);
    EXPECT_FALSE(modelFrom3DFit(comp, std::vector<std::int16_t>{20000, 20000, 1, 2, 3}, 0));
}

TEST(HeadingError, LevellingMatchesTheCompassFormula)
{
    // Level: the horizontal components as they are.
    const auto level = levelledXY(0, 0, 1234, -567, 8000);
    EXPECT_NEAR(level[0], 1234, 1e-9);
    EXPECT_NEAR(level[1], -567, 1e-9);
    // Nose up 30 degrees facing north (field 5000 north, 8660 down): the
    // sensor sees X = H cos - V sin, Z (down) = H sin + V cos; levelling undoes it.
    const double p = 30 * kPi / 180, hx = 5000, vz = 8660;
    const auto up = levelledXY(std::tan(p) * 32768, 0, hx * std::cos(p) - vz * std::sin(p), 0,
                               hx * std::sin(p) + vz * std::cos(p));
    EXPECT_NEAR(up[0], hx, 0.5);
    EXPECT_NEAR(up[1], 0, 0.5);
}
