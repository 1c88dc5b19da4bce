// What one progress event costs the calibration window with 1550 readings
// on its plot (the most a 3D run collects by the options window's limit):
//
//   plot     the plot alone: a new mark on the model, plotChanged(), and the
//            repaint of what changed, done at once (repaint, not update);
//   window   the whole window: the progress event through the link, the
//            workflow, the controls and the plot, painted at once;
//   redraw   for comparison, one full redraw of the plot with every mark
//            (what each event would cost without drawing only what changed).
//
// Usage: calibration_plot_bench [events] [plot side in pixels]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "core/logs/log_files.h"
#include "core/testing/link_fixture.h"
#include "core/testing/test_frame.h"
#include "tarsel/enums.h"
#include "tuning/windows/calibration/calibration_plot.h"
#include "tuning/windows/calibration/calibration_plot_widget.h"
#include "tuning/windows/calibration/calibration_window.h"

using namespace vantor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReadings = 1550;

// A reading of a tumbling compass with hard iron, in plot units.
std::pair<int, int> readingAt(int i)
{
    const double a = i * 0.37, b = i * 0.11;
    return {static_cast<int>(2500 + 14000 * std::sin(a) * std::cos(b)),
            static_cast<int>(-1500 - 14000 * std::cos(a) * std::cos(b))};
}

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int events = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int side = argc > 2 ? std::max(100, std::atoi(argv[2])) : 500;

    // ---- the plot alone
    CalibrationPlot plot;
    CalibrationPlotWidget widget;
    widget.resize(side, side);
    widget.setPlot(&plot);
    widget.show();
    for (int i = 0; i < kReadings; ++i) {
        const auto [x, y] = readingAt(i);
        plot.addPoint(x, y, MarkColour::DarkBlue);
    }
    widget.plotChanged();
    widget.repaint();
    const auto t0 = Clock::now();
    for (int i = 0; i < events; ++i) {
        const auto [x, y] = readingAt(kReadings + i);
        plot.addPoint(x, y, i % 7 == 0 ? MarkColour::LightGrey : MarkColour::DarkBlue);
        widget.plotChanged();
        widget.repaint(widget.lastDirty());
    }
    const double perEvent = microseconds(Clock::now() - t0) / events;

    // ---- a full redraw with every mark (a new overlay starts the picture again)
    const int redraws = std::max(10, events / 20);
    const auto t1 = Clock::now();
    for (int i = 0; i < redraws; ++i) {
        plot.setOverlay({});
        widget.plotChanged();
        widget.repaint();
    }
    const double perRedraw = microseconds(Clock::now() - t1) / redraws;

    // ---- the whole window, progress through the link
    double perWindowEvent = 0;
    {
        test::LinkFixture link;
        link.connect();
        test::TestFrame frame;
        TuneLog tuneLog{link.m_config, link.m_home.dataDir() / "LogFiles", {"D", "P", "O", "N", "R"}, 100000000};
        QMdiArea area;
        area.resize(side * 2, side * 3 / 2);
        area.show();
        auto* w = new CalibrationWindow(frame, {link.m_messages, link.m_link, link.m_state, link.m_settings,
                                                link.m_log, &tuneLog, &link.m_clock});
        QMdiSubWindow* sub = area.addSubWindow(w);
        w->load(sub);
        sub->resize(side * 2, side * 3 / 2);
        sub->show();
        link.fake().startCalibrateResults = {tarsel::CAL_COLLECT_OK};
        w->workflow().okClicked();
        const auto progress = [&](int i) {
            const auto [x, y] = readingAt(i);
            link.m_link.onCalibProgress(0, tarsel::CAL_COLLECT_OK, static_cast<std::int16_t>(i + 1), i / 10,
                                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 10000);
        };
        for (int i = 0; i < kReadings; ++i)
            progress(i);
        app.processEvents();
        const auto t2 = Clock::now();
        for (int i = 0; i < events; ++i) {
            progress(kReadings + i);
            app.processEvents();  // the repaints the event asked for
        }
        perWindowEvent = microseconds(Clock::now() - t2) / events;
        w->workflow().okClicked();  // Cancel
        sub->close();
    }

    std::printf("calibration plot, %d readings, %dx%d pixels, %d events\n", kReadings, side, side, events);
    std::printf("  plot:   %8.1f us per progress event (target 1000)\n", perEvent);
    std::printf("  window: %8.1f us per progress event, the whole window\n", perWindowEvent);
    std::printf("  redraw: %8.1f us for a full redraw of every mark (avoided per event)\n", perRedraw);
    return 0;
}
