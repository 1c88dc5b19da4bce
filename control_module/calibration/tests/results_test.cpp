// From fits to results: agreement with an independent ellipse fit, the
// variation figure, the vertical reference, the 2D and 3D result layouts
// with their Z choices and failures, the matrix-file lines, and offline
// processing of a raw data file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cal_results.h"
#include "ellipse_fit.h"
#include "levelling.h"
#include "offline.h"
#include "test_home.h"

using namespace tarsel::cal;

namespace {

constexpr double kPi = std::numbers::pi;

// Level readings of a horizontal field H turning through `n` headings,
// distorted by a 2 x 2 soft-iron matrix and shifted by hard iron, with
// vertical field `v` (magZ positive down).
std::vector<RawRecord> turn(int n, double h, double v, double hx, double hy, double s11 = 1, double s12 = 0,
                            double s21 = 0, double s22 = 1, double noise = 0, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0, noise > 0 ? noise : 1);
    const auto nz = [&] { return noise > 0 ? g(rng) : 0.0; };
    std::vector<RawRecord> out;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double bx = h * std::cos(t), by = h * std::sin(t);
        out.push_back({0, 0, static_cast<std::int16_t>(std::lround(s11 * bx + s12 * by + hx + nz())),
                       static_cast<std::int16_t>(std::lround(s21 * bx + s22 * by + hy + nz())),
                       static_cast<std::int16_t>(std::lround(v + nz()))});
    }
    return out;
}

std::vector<CalPoint> pointsOf(const std::vector<RawRecord>& recs)
{
    std::vector<CalPoint> pts(recs.size());
    EXPECT_EQ(continuousPoints(recs, 0, false, pts), static_cast<int>(recs.size()));
    return pts;
}

std::string python3WithNumpy()
{
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(py) + " -c 'import numpy' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            return py;
    }
    return {};
}

}  // namespace

// The same noisy points through the C++ fit and an independent numpy one
// (tests/ellipse_ref.py: reduced scatter matrix, general eigen-solver).
TEST(EllipseFitReference, AgreesWithAnIndependentNumpyFit)
{
    const std::string py = python3WithNumpy();
    if (py.empty())
        GTEST_SKIP() << "python3 with numpy is not installed (scripts/install-deps.sh installs python3-numpy)";
    testkit::ScopedTestHome home;

    struct Case {
        double hx, hy, s11, s12, s21, s22, noise;
        int n;
    };
    const Case cases[] = {
        {120, -340, 1.2, 0.15, 0.15, 0.85, 2, 400},
        {-900, 1500, 1, 0, 0, 1, 3, 60},
        {2500, 2500, 0.6, -0.2, -0.2, 1.3, 8, 1600},
        {0, 0, 1.05, 0.0, 0.0, 0.95, 1, 12},
    };
    int index = 0;
    for (const Case& c : cases) {
        const auto recs = turn(c.n, 5000, 8000, c.hx, c.hy, c.s11, c.s12, c.s21, c.s22, c.noise, 7 + index);
        const auto pts = pointsOf(recs);
        const auto file = home.root() / ("points" + std::to_string(index++) + ".txt");
        {
            std::ofstream out(file);
            for (const CalPoint& p : pts)
                out << p.x << ' ' << p.y << '\n';
        }
        const std::string cmd = py + " " + CAL_TEST_DIR "/ellipse_ref.py " + file.string();
        std::FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[1024] = {};
        const bool got = std::fgets(buf, sizeof buf, pipe) != nullptr;
        ASSERT_EQ(pclose(pipe), 0) << cmd;
        ASSERT_TRUE(got);
        std::istringstream in(buf);
        double ref[8];
        for (double& v : ref)
            ASSERT_TRUE(in >> v);

        const auto conic = fitEllipse(pts);
        ASSERT_TRUE(conic);
        const auto geo = ellipseGeometry(*conic);
        ASSERT_TRUE(geo);
        const double sign = (*conic)[0] < 0 ? -1 : 1;
        for (int i = 0; i < 6; ++i) {
            const double mine = sign * (*conic)[static_cast<std::size_t>(i)];
            EXPECT_NEAR(mine, ref[i], std::fabs(ref[i]) * 1e-6) << "case " << index - 1 << " coefficient " << i;
        }
        EXPECT_NEAR(geo->x0, ref[6], std::fabs(ref[6]) * 1e-6 + 1e-9) << "case " << index - 1;
        EXPECT_NEAR(geo->y0, ref[7], std::fabs(ref[7]) * 1e-6 + 1e-9) << "case " << index - 1;
    }
}

TEST(Variation, ThreeSigmaOfTheFieldInTenthsOfAPercent)
{
    // |M| = 1000 throughout; q alternates 990 / 1010: sample sigma 10 * sqrt(N / (N - 1)).
    std::vector<RawRecord> recs;
    for (int i = 0; i < 10; ++i)
        recs.push_back({0, 0, 600, 800, 0});
    const auto q = [i = 0](const RawRecord&) mutable { return (i++ % 2) ? 1010.0 : 990.0; };
    // K = 3000 / 1000 = 3; 3 * 10 * sqrt(10 / 9) = 31.6 -> 32.
    EXPECT_EQ(variation(recs, q), 32);
    EXPECT_EQ(variation(recs, [](const RawRecord& r) { return magnitudeOf(r); }), 0);
    // Too few records, or no field: 0, never a division by zero.
    EXPECT_EQ(variation(std::span(recs).first(1), q), 0);
    const std::vector<RawRecord> zero(5);
    EXPECT_EQ(variation(zero, [](const RawRecord& r) { return double(r.magZ); }), 0);
}

TEST(VerticalReference, LevelPointsGiveTheZError)
{
    const std::vector<CalPoint> pts = {
        {0, 0, 0, 0, -8000}, {100, -50, 0, 0, -8010}, {900, 0, 0, 0, -5000},  // the last one tilted beyond 1.5 deg
    };
    // T = tan(1.5 deg) * 32768 = 858: two level points, mean Z -8005 -> (8005*2 - 2*7900) / 2 = 105.
    EXPECT_EQ(verticalReferenceZ(pts, 7900, 15), 105);
    EXPECT_EQ(verticalReferenceZ(pts, kNoVerticalReference, 15), std::nullopt);
    const std::vector<CalPoint> tilted = {{2000, 0, 0, 0, -8000}};
    EXPECT_EQ(verticalReferenceZ(tilted, 7900, 15), 0);
    // Limits of 90 degrees and beyond count every point as level and do not overflow.
    EXPECT_EQ(verticalReferenceZ(pts, 7000, 900), (8000 + 8010 + 5000) / 3 - 7000);
    EXPECT_EQ(verticalReferenceZ(pts, 7000, 65535), (8000 + 8010 + 5000) / 3 - 7000);
}

TEST(Results2D, CircleAt100Minus50WithoutAVerticalReference)
{
    const auto recs = turn(360, 5000, 8000, 100, -50);
    const auto pts = pointsOf(recs);
    SetupValues setup{-20, 30, 400, 12, kNoVerticalReference, 1001};
    CompData comp{};
    FitData fit = kNeutralFitData;
    const auto r = apply2DFit({pts, recs, false, setup, 15, std::nullopt}, comp, fit);
    ASSERT_TRUE(r);
    EXPECT_EQ(comp[CD_CENTRE_X], 100);
    EXPECT_EQ(comp[CD_CENTRE_Y], -50);
    EXPECT_NEAR(fit[FD_RATIO], 1, 1e-3);
    EXPECT_EQ(comp[CD_RATIO_X10], std::lround(comp[CD_HALF_SIZE] * fit[FD_RATIO] + 1e-9));
    EXPECT_NEAR(comp[CD_HALF_SIZE], 2500, 1);
    EXPECT_NEAR(comp[CD_M11], 16384, 4);
    EXPECT_NEAR(comp[CD_M22], 16384, 4);
    EXPECT_NEAR(comp[CD_M12], 0, 4);
    EXPECT_EQ(comp[CD_M21], comp[CD_M12]);
    // A circle has no axis: any angle in [-45, 45] degrees gives the unit matrix.
    EXPECT_LE(std::fabs(fit[FD_ANGLE_DEG]), 45.0001);
    // No vertical reference: the Z correction is 0, so 7 equals 6 and Z stays.
    EXPECT_EQ(comp[CD_VAR_XYZ], comp[CD_VAR_XY]);
    EXPECT_EQ(comp[CD_NEW_X_OFFSET], 80);
    EXPECT_EQ(comp[CD_NEW_Y_OFFSET], -20);
    EXPECT_EQ(comp[CD_NEW_Z_OFFSET], 400);
    EXPECT_EQ(comp[CD_USER_Z_OFFSET], 12);
    EXPECT_EQ(comp[CD_FIGURE], comp[CD_CHOSEN_VAR]);
    EXPECT_EQ(comp[CD_CHOSEN_VAR], comp[CD_VAR_XY]);
    // The field is a perfect circle about the centre: corrected magnitude steady, raw one not.
    EXPECT_LE(comp[CD_VAR_XY], 2);
    // Hard iron of 112 counts in a field of 9434: 3 sigma of about 1.2 %.
    EXPECT_NEAR(comp[CD_VAR_TOTAL], 12, 1);
    EXPECT_EQ(comp[CD_VAR_RAW_Z], 0);
    EXPECT_NEAR(fit[FD_MEAN_PITCH], 0, 1e-9);
    EXPECT_NEAR(r->circle.u, 100, 0.6);
    EXPECT_NEAR(r->circle.v, -50, 0.6);
}

TEST(Results2D, TheVerticalReferenceCorrectsZOnlyWhenItHelps)
{
    // Level readings with a vertical field of 8000 counts measured; the
    // reference says 7900 (so z0 = 100): correcting Z makes |M| steadier
    // only when the hard iron really is in Z. Here it is not: the
    // correction is refused and the chosen figure is the XY one.
    const auto recs = turn(200, 5000, 8000, 300, 200, 1, 0, 0, 1, 0);
    const auto pts = pointsOf(recs);
    SetupValues setup{0, 0, 50, 7, 7900, 1};
    CompData comp{};
    FitData fit = kNeutralFitData;
    ASSERT_TRUE(apply2DFit({pts, recs, false, setup, 15, std::nullopt}, comp, fit));
    // |M - (x0, y0, z0)| is constant too (Z is constant): the figures tie, and a tie applies z0.
    EXPECT_EQ(comp[CD_VAR_XY], comp[CD_VAR_XYZ]);
    EXPECT_EQ(comp[CD_NEW_Z_OFFSET], 150);
    EXPECT_EQ(comp[CD_USER_Z_OFFSET], 107);

    // Tilted readings whose Z error shows: a compass tilted about a fixed
    // axis sees Z mix into the magnitude unless z0 is removed.
    std::vector<RawRecord> tilted;
    std::vector<CalPoint> tpts;
    for (int i = 0; i < 300; ++i) {
        const double t = 2 * kPi * i / 300;
        // Field 5000 horizontal, 8000 vertical; Z carries an extra 100 counts of hard iron.
        const double mz = 8000 + 100 + 600 * std::sin(3 * t);
        tilted.push_back({0, 0, static_cast<std::int16_t>(std::lround(5000 * std::cos(t))),
                          static_cast<std::int16_t>(std::lround(5000 * std::sin(t))),
                          static_cast<std::int16_t>(std::lround(mz))});
    }
    tpts = pointsOf(tilted);
    comp = {};
    ASSERT_TRUE(apply2DFit({tpts, tilted, false, {0, 0, 0, 0, 7900, 1}, 15, std::nullopt}, comp, fit));
    // z0 = mean measured vertical (8100) - reference (7900) = 200.
    EXPECT_EQ(comp[CD_NEW_Z_OFFSET], comp[CD_VAR_XY] < comp[CD_VAR_XYZ] ? 0 : 200);
}

TEST(Results2D, AFailedFitKeepsThePreviousResults)
{
    std::vector<RawRecord> recs(30, RawRecord{0, 0, 100, 100, 100});
    const auto pts = pointsOf(recs);
    CompData comp{};
    comp[CD_NEW_X_OFFSET] = 11;
    comp[CD_USER_Z_OFFSET] = 22;
    FitData fit = kNeutralFitData;
    const CompData compBefore = comp;
    EXPECT_FALSE(apply2DFit({pts, recs, false, {}, 15, std::nullopt}, comp, fit));
    EXPECT_EQ(comp, compBefore);
    EXPECT_EQ(fit, kNeutralFitData);
    EXPECT_FALSE(apply2DFit({{}, {}, false, {}, 15, std::nullopt}, comp, fit));
    // Mismatched spans are refused, not read past.
    EXPECT_FALSE(apply2DFit({pts, std::span(recs).first(3), false, {}, 15, std::nullopt}, comp, fit));
}

namespace {

// Unit vectors spread over a sphere (a Fibonacci lattice), scaled and shifted.
std::vector<RawRecord> sphere(int n, double r, double cx, double cy, double cz, double zScale = 1)
{
    std::vector<RawRecord> out;
    for (int i = 0; i < n; ++i) {
        const double z = 1 - 2.0 * (i + 0.5) / n;
        const double rho = std::sqrt(1 - z * z);
        const double phi = i * kPi * (3 - std::sqrt(5.0));
        out.push_back({0, 0, static_cast<std::int16_t>(std::lround(cx + r * rho * std::cos(phi))),
                       static_cast<std::int16_t>(std::lround(cy + r * rho * std::sin(phi))),
                       static_cast<std::int16_t>(std::lround(cz + r * z * zScale))});
    }
    return out;
}

}  // namespace

TEST(Results3D, SphereCentreFromPairsOfVectors)
{
    const auto vs = sphere(500, 10000, 250, -400, 600);
    const auto c = sphereCentre(vs);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x, 250, 0.3);
    EXPECT_NEAR(c->y, -400, 0.3);
    EXPECT_NEAR(c->z, 600, 0.3);
    EXPECT_FALSE(sphereCentre(std::span(vs).first(3)));
    const std::vector<RawRecord> same(50, RawRecord{0, 0, 5, 5, 5});
    EXPECT_FALSE(sphereCentre(same));
}

TEST(Results3D, TheZCorrectionIsChosenByTheFigures)
{
    const auto pts = [](const std::vector<RawRecord>& v) { return pointsOf(v); };
    struct Case {
        const char* what;
        std::vector<RawRecord> vectors;
        std::int16_t vReference;
        int wantZc;      // added to the set-up Z offset (100)
        int wantUserZ;   // from a set-up user Z offset of 10
    };
    const auto full = sphere(600, 10000, 250, -400, 600);
    // A turn with the compass level: Z hardly varies (compData 4 < CalMin3DzVar).
    const auto flat = turn(400, 5000, 8000, 250, -400, 1, 0, 0, 1, 0.8, 3);
    const Case cases[] = {
        {"full sphere: its centre is the Z correction", full, kNoVerticalReference, 600, 0},
        {"flat Z without a reference: no Z correction", flat, kNoVerticalReference, 0, 10},
        // Level points have Z = -8000; reference 7900 gives z_ref = 100.
        {"flat Z with a reference: the reference's correction", flat, 7900, 100, 110},
    };
    for (const Case& c : cases) {
        CompData comp{};
        const auto p = pts(c.vectors);
        const auto r = apply3DFit({c.vectors, p, {-5, 7, 100, 10, c.vReference, 1}, 15, 100}, comp);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(comp[CD_NEW_X_OFFSET], -5 + 250) << c.what;
        EXPECT_EQ(comp[CD_NEW_Y_OFFSET], 7 - 400) << c.what;
        EXPECT_EQ(comp[CD_NEW_Z_OFFSET], 100 + c.wantZc) << c.what;
        EXPECT_EQ(comp[CD_USER_Z_OFFSET], c.wantUserZ) << c.what;
        EXPECT_EQ(comp[CD_FIGURE], comp[CD_CHOSEN_VAR]) << c.what;
        if (c.vReference == kNoVerticalReference) {
            EXPECT_EQ(comp[CD_VAR_LEVEL_Z], 1000) << c.what;
            EXPECT_EQ(r->zRef, kNoVerticalReference) << c.what;
        }
    }
    // On the flat data the X and Y centre is still found.
    CompData comp{};
    ASSERT_TRUE(apply3DFit({flat, pts(flat), {}, 15, 100}, comp));
    EXPECT_NEAR(comp[CD_CENTRE_X], 250, 2);
    EXPECT_NEAR(comp[CD_CENTRE_Y], -400, 2);
    EXPECT_LT(comp[CD_VAR_RAW_Z], 100);
}

TEST(MatrixFile, LinesKeepTheirFormatInEveryLocale)
{
    setenv("TZ", "UTC", 1);
    tzset();
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1709647389));  // 2024-03-05 14:03:09 UTC
    const std::string prefix = matrixLinePrefix(65535, when);
    EXPECT_EQ(prefix, "65535\t2024-Mar-05 14:03:09\t");

    FitData fit = {0.125, -1e-7, 0.5, 12.5, -3, -0.99999, 12.25, 1.5, 1, 0, 1, 2.5, -0.75};
    CompData comp{};
    for (int i = 0; i < kCompDataSize; ++i)
        comp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 10 - 50);
    CircleFit circle{1.4, -2.6, 999.5, 5, true};
    EXPECT_EQ(matrixLine2D(prefix, fit, comp, circle),
              prefix +
                  "0.125\t-1e-07\t0.5\t12.5\t-3\t-0.99999\t1.5\t12.25\t2.5\t-0.75\t"
                  "50\t60\t70\t80\t90\t150\t160\t180\t170\t-50\t-40\t"
                  "1\t-3\t1000\t-20\t-10\t0\t10\t30\t40\n");
    EXPECT_EQ(matrixLine3D(prefix, comp, 32767, -8),
              prefix + "-50\t-40\t-30\t32767\t-20\t-10\t0\t10\t20\t190\t-8\n");
}

TEST(Offline, ProcessesARawDataFile)
{
    testkit::ScopedTestHome home;
    const auto path = home.root() / "RawCalData.txt";
    const auto recs = turn(300, 5000, 8000, -150, 220, 1.1, 0.05, 0.05, 0.9, 2, 5);
    {
        std::ofstream out(path);
        for (const RawRecord& r : recs)
            out << r.tanP << ' ' << r.tanR << ' ' << r.magX << ' ' << r.magY << ' ' << r.magZ << '\n';
    }
    std::vector<RawRecord> read(kMaxRecords);
    ASSERT_EQ(readRawDataFile(path, read).used, 300);
    EXPECT_EQ(read[17], recs[17]);

    CompData comp{};
    FitData fit = kNeutralFitData;
    OfflineInput in;
    in.records = std::span(read).first(300);
    in.tiltAvgNum = 2;
    in.setup.serialNumber = 42;
    const OfflineOutput out = processOffline(in, comp, fit);
    EXPECT_TRUE(out.fit2D);
    EXPECT_TRUE(out.fit3D);
    ASSERT_EQ(out.matrixLines.size(), 2u);
    EXPECT_TRUE(out.matrixLines[0].starts_with("42\t"));
    EXPECT_TRUE(out.matrixLines[1].starts_with("1111\t"));
    EXPECT_NEAR(comp[CD_CENTRE_X], -150, 2);
    EXPECT_NEAR(comp[CD_CENTRE_Y], 220, 2);
    // N = 300 - 2h points, one line each: raw record h + k, point, trace, mapped point.
    ASSERT_EQ(out.resultLines.size(), 296u);
    int mappedMin = 1 << 30, mappedMax = 0, traceMin = 1 << 30, traceMax = 0;
    for (std::size_t k = 0; k < out.resultLines.size(); ++k) {
        std::istringstream line(out.resultLines[k]);
        int v[14];
        for (int& x : v)
            ASSERT_TRUE(line >> x) << out.resultLines[k];
        EXPECT_EQ(v[2], recs[k + 2].magX);
        EXPECT_EQ(v[4], recs[k + 2].magZ);
        const int tr = static_cast<int>(std::lround(std::hypot(v[10], v[11])));
        const int mr = static_cast<int>(std::lround(std::hypot(v[12], v[13])));
        traceMin = std::min(traceMin, tr), traceMax = std::max(traceMax, tr);
        mappedMin = std::min(mappedMin, mr), mappedMax = std::max(mappedMax, mr);
    }
    // The traced ellipse and the points both map onto a circle.
    EXPECT_LT(traceMax - traceMin, 6);
    EXPECT_LT(mappedMax - mappedMin, 25);
    EXPECT_NEAR(traceMin, mappedMin, 25);
}

TEST(Offline, BrokenAndMissingFilesSayWhereAndWhat)
{
    testkit::ScopedTestHome home;
    struct Case {
        const char* text;
        int records;        // good records before the problem
        long badLine;       // 0: none
        const char* problem;
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 7 8 9 10", 2, 0, ""},
        {"1 2 3 4 5\n6 7 8 9", 1, 2, "the record has 4 of its 5 values"},
        {"1 2 3 4 5 6 7 x 9 10 11 12", 1, 1, "\"x\" is not a whole number"},
        {"1 2 3 4 5 6 7 8 9 40000", 1, 1, "\"40000\" is outside -32768 to 32767"},
        {"1 2 3 4 5\n\n99999999999999999999 0 0 0 0", 1, 3, "\"99999999999999999999\" is outside -32768 to 32767"},
        {"+1 -2 3 4 5\t6 7 8 9 -32768", 2, 0, ""},
        {"", 0, 0, ""},
        {"1.5 2 3 4 5", 0, 1, "\"1.5\" is not a whole number"},
        {"tanP tanR magX magY magZ\n1 2 3 4 5", 0, 1, "\"tanP\" is not a whole number"},
        {"1,2,3,4,5", 0, 1, "\"1,2,3,4,5\" is not a whole number"},
        {"1 2 3 4 5\n1 2 nan 4 5", 1, 2, "\"nan\" is not a whole number"},
        {"\x01\xff\x7f 2 3 4 5", 0, 1, "\"???\" is not a whole number"},
    };
    std::vector<RawRecord> out(kMaxRecords);
    for (const Case& c : cases) {
        const auto path = home.root() / "raw.txt";
        std::ofstream(path) << c.text;
        const RawDataRead r = readRawDataFile(path, out);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.used, c.records) << c.text;
        EXPECT_EQ(r.badLine, c.badLine) << c.text;
        EXPECT_EQ(r.problem, c.problem) << c.text;
    }
    EXPECT_EQ(out[1].magZ, -32768);
    EXPECT_FALSE(readRawDataFile(home.root() / "missing.txt", out).opened);
    // No more than the array holds; the rest are counted.
    {
        std::ofstream big(home.root() / "big.txt");
        for (int i = 0; i < kMaxRecords + 50; ++i)
            big << "1 2 3 4 5\n";
    }
    const RawDataRead big = readRawDataFile(home.root() / "big.txt", out);
    EXPECT_EQ(big.used, kMaxRecords);
    EXPECT_EQ(big.total, kMaxRecords + 50);
    EXPECT_EQ(big.badLine, 0);

    // Too little data for any fit: nothing changes, nothing is written.
    CompData comp{};
    FitData fit = kNeutralFitData;
    OfflineInput in;
    in.records = std::span(out).first(3);
    const OfflineOutput o = processOffline(in, comp, fit);
    EXPECT_FALSE(o.fit2D);
    EXPECT_FALSE(o.fit3D);
    EXPECT_TRUE(o.matrixLines.empty());
    EXPECT_EQ(comp, CompData{});
    EXPECT_EQ(fit, kNeutralFitData);
}
