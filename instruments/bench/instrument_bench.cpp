// instrument-bench: how long the instruments take to draw one update, and
// what the strip chart keeps after an hour of points. The budget at 20
// updates a second is 50 ms per update for a whole window.
//
// Times are the thread's CPU time, not the wall clock, and the best of a
// few rounds, so that a machine busy with other work gives figures that
// can still be compared.

#include "instruments/angular_gauge.h"
#include "instruments/attitude_indicator.h"
#include "instruments/compass_dial.h"
#include "instruments/heading_indicator.h"
#include "instruments/seven_segment_display.h"
#include "instruments/sliding_scale.h"
#include "instruments/strip_chart.h"

#include <QApplication>
#include <QImage>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace instruments;

namespace {

constexpr int kRounds = 5;
constexpr int kFrames = 100; // per round

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Mean CPU milliseconds, in the best round, to set a new value and paint
// the widget at `size`.
double msPerFrame(QWidget& widget, QSize size, const std::function<void(int)>& step)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    widget.render(&image); // warm-up: fonts, glyph caches
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const double start = threadCpuMs();
        for (int i = 0; i < kFrames; ++i) {
            step(round * kFrames + i);
            widget.render(&image);
        }
        best = std::min(best, (threadCpuMs() - start) / kFrames);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QSize size(400, 400);
    std::printf("%-28s %10s\n", "instrument (400x400)", "CPU ms/update");

    HeadingIndicator heading;
    std::printf("%-28s %10.2f\n", "heading indicator",
                msPerFrame(heading, size, [&](int i) { heading.setHeading(i * 1.7); }));
    AttitudeIndicator attitude;
    std::printf("%-28s %10.2f\n", "attitude indicator", msPerFrame(attitude, size, [&](int i) {
                    attitude.setAttitude(20 * std::sin(i / 9.0), 40 * std::sin(i / 13.0));
                }));
    AngularGauge gauge;
    gauge.setRange(-90, 90);
    gauge.setSweep(180);
    gauge.setTitle(QStringLiteral("Roll"));
    gauge.setUnits(QStringLiteral("Degrees"));
    gauge.setCurrentMax(20);
    gauge.setCurrentMin(-20);
    std::printf("%-28s %10.2f\n", "angular gauge",
                msPerFrame(gauge, size, [&](int i) { gauge.setValue(80 * std::sin(i / 11.0)); }));
    SlidingScale scale;
    scale.setTitle(QStringLiteral("Pitch"));
    std::printf("%-28s %10.2f\n", "sliding scale (200x480)",
                msPerFrame(scale, QSize(200, 480), [&](int i) { scale.setValue(30 * std::sin(i / 7.0)); }));
    CompassDial dial;
    std::printf("%-28s %10.2f\n", "compass dial",
                msPerFrame(dial, size, [&](int i) { dial.setAzimuth(i * 1.7); }));
    SevenSegmentDisplay display;
    std::printf("%-28s %10.2f\n", "seven-segment (320x140)",
                msPerFrame(display, QSize(320, 140), [&](int i) { display.setValue(i % 400 - 200); }));

    // The strip chart at the demos' rate: a point on each channel, then
    // the chart's own refresh and a paint.
    StripChart chart;
    chart.resize(1280, 400);
    double x = 0;
    auto addPass = [&] {
        x += 0.05;
        for (int ch = 0; ch < StripChart::kChannelCount; ++ch)
            chart.addPoint(ch, x, 1000 * std::sin(x + ch));
    };
    for (int i = 0; i < chart.windowSize(); ++i)
        addPass();
    QApplication::processEvents();
    std::printf("%-28s %10.2f\n", "strip chart (1280x400, full)", msPerFrame(chart, chart.size(), [&](int) {
                    addPass();
                    QApplication::processEvents();
                }));

    // An hour at 15 points a second on all four channels.
    const double start = threadCpuMs();
    for (int i = 0; i < 15 * 3600; ++i) {
        addPass();
        if (i % 15 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    std::printf("\nstrip chart after an hour at 15 points/s: %d points kept per channel (window %d), "
                "fed in %.1f s of CPU\n",
                chart.pointCount(0), chart.windowSize(), (threadCpuMs() - start) / 1e3);
    return 0;
}
