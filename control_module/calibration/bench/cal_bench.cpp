// How long the calibration's computations take on full record arrays.
//
// The results of a run are computed on the host's thread inside one
// progress step, so they must be quick beside the 73 ms between two CCD
// sentences. Figures for 1700 records (the array's size): the 2D results
// (continuous points with a tilt window, circle fit, ellipse fit, derived
// values, statistics, matrix line), the 3D results, offline processing of a
// 1700-record file, and the collector's cost per reading.
//
// Usage: tarsel_calibration_bench [repetitions]   (default 200)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "cal_engine.h"
#include "cal_results.h"
#include "levelling.h"
#include "offline.h"

using namespace tarsel;
using namespace tarsel::cal;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<RawRecord> records(int n)
{
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0, 2);
    std::vector<RawRecord> out;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        const double bx = 5000 * std::cos(t), by = 5000 * std::sin(t);
        const auto c = [](double v) { return static_cast<std::int16_t>(std::lround(v)); };
        out.push_back({c(300 * std::sin(5 * t) + noise(rng)), c(-200 * std::cos(3 * t) + noise(rng)),
                       c(1.07 * bx + 0.06 * by + 1200 + noise(rng)), c(0.06 * bx + 0.94 * by - 700 + noise(rng)),
                       c(8660 + 800 * std::sin(2 * t) + noise(rng))});
    }
    return out;
}

struct Stats {
    double medianMs, maxMs;
};

Stats time(int reps, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void print(const char* what, Stats s) { std::printf("%-48s median %8.3f ms   max %8.3f ms\n", what, s.medianMs, s.maxMs); }

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const auto recs = records(kMaxRecords);
    std::vector<CalPoint> points(kMaxRecords);
    std::int64_t sink = 0;

    print("2D results, 1700 records (h = 2)", time(reps, [&] {
              const int n = continuousPoints(recs, 2, false, points);
              CompData comp{};
              FitData fit = kNeutralFitData;
              const auto r = apply2DFit({std::span(points).first(static_cast<std::size_t>(n)),
                                         std::span(recs).subspan(2, static_cast<std::size_t>(n)), false,
                                         {}, 15, std::nullopt},
                                        comp, fit);
              if (r)
                  sink += static_cast<std::int64_t>(matrixLine2D(matrixLinePrefix(1, {}), fit, comp, r->circle).size());
          }));

    print("3D results, 1700 vectors", time(reps, [&] {
              const int n = continuousPoints(recs, 0, false, points);
              CompData comp{};
              const auto r = apply3DFit({recs, std::span(points).first(static_cast<std::size_t>(n)), {}, 15, 100}, comp);
              sink += r ? comp[0] : 0;
          }));

    const auto file = std::filesystem::temp_directory_path() / "tarsel_cal_bench_raw.txt";
    {
        std::ofstream out(file);
        for (const RawRecord& r : recs)
            out << r.tanP << ' ' << r.tanR << ' ' << r.magX << ' ' << r.magY << ' ' << r.magZ << '\n';
    }
    print("offline processing of a 1700-record file", time(reps, [&] {
              std::vector<RawRecord> read(kMaxRecords);
              const int n = readRawDataFile(file, read).used;
              CompData comp{};
              FitData fit = kNeutralFitData;
              OfflineInput in;
              in.records = std::span(read).first(static_cast<std::size_t>(std::max(n, 0)));
              in.tiltAvgNum = 2;
              sink += static_cast<std::int64_t>(processOffline(in, comp, fit).resultLines.size());
          }));
    std::filesystem::remove(file);

    // The collector: a detached continuous run fed 1690 readings.
    std::vector<CcdData> ccd;
    for (const RawRecord& r : recs)
        ccd.push_back({r.tanP, r.tanR, r.magX, r.magY, r.magZ, 0, 0, 0});
    platform::ManualClock clock;
    const Stats collect = time(reps, [&] {
        CalEngineContext ctx;
        ctx.clock = &clock;
        CCalEngine engine(CAL_MODE_CONTINUOUS, ctx);
        for (int i = 0; i < 1690; ++i) {
            clock.advance(73);
            engine.collect(ccd[static_cast<std::size_t>(i)]);
        }
        sink += engine.snapshot().readings;
    });
    std::printf("%-48s median %8.3f us   max %8.3f us\n", "collector, per reading", collect.medianMs * 1000 / 1690,
                collect.maxMs * 1000 / 1690);
    return sink == 42 ? 1 : 0;  // keeps the work from being optimised away
}
