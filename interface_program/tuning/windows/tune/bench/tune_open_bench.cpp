// How long opening the tune window takes against the compass simulator, at
// 19200 and at 2400 baud, next to the time the bytes exchanged need on the
// wire (both directions, 10 bits a byte). Each tab is measured from the
// command to the last value shown; the bytes come from the communication
// log's Send and Recv lines of that span.
//
//   build/bin/vantor-tune-open-bench [repetitions]
//
// The simulator answers at once (no reply delay), so the target is
// elapsed <= 1.2 x wire time. Its virtual line (a pseudo-terminal) carries
// bytes without the line rate's pacing, so `elapsed` is the time the
// program, the control and the simulator spend besides the wire; `line_ms`
// adds the wire time to it (as if none of that work overlapped the
// transfer), the most a real line at that rate would take, and `line_ratio`
// is what the target is about.

#include <QApplication>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/testing/program_fixture.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"
#include "tuning/windows/tune/tune_window.h"

using namespace vantor;

namespace {

// Bytes on the line in a stretch of the communication log: every Send and
// Recv text with its CR LF.
long lineBytes(const std::string& log)
{
    long bytes = 0;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        for (const char* tag : {"Send:\t", "Recv:\t"}) {
            const std::size_t p = line.find(tag);
            if (p == std::string::npos)
                continue;
            std::string text = line.substr(p + 6);
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
                text.pop_back();
            bytes += static_cast<long>(text.size()) + 2;
        }
    }
    return bytes;
}

struct Figure {
    std::vector<double> ms;
    long bytes = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("tab\tbaud\telapsed_ms\tbytes\twire_ms\tratio\tline_ms\tline_ratio\n");
    for (const int baudIndex : {4, 1}) {
        const int baud = kBaudTable[static_cast<std::size_t>(baudIndex)];
        test::ProgramFixture f("[Application]\nPort=3\nBaudIndex=" + std::to_string(baudIndex) + "\nTuneKey=MARBLEFOX\n");
        // The control is registered in the fixture's private home.
        const tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
        if (!status) {
            std::fprintf(stderr, "registering the control failed: %s\n", status.message.c_str());
            return 1;
        }
        tarsel_sim::CompassSimulator sim;
        sim.setParameter(tarsel_sim::ID_cBaudIndex, baudIndex);
        sim.setParameter(tarsel_sim::ID_cHDGrateIndex, 0);  // only the tune window's exchange on the line
        sim.setParameter(tarsel_sim::ID_cXDRrateIndex, 0);
        if (!sim.start(3).isOk())
            return 1;
        f.controls = loaderControlFactory();
        Program& p = f.make();
        if (p.start() != Program::StartResult::Running) {
            std::fprintf(stderr, "no connection at %d baud\n", baud);
            return 1;
        }
        std::array<Figure, kTuneTabCount> figures;
        const auto logNow = [&] { return test::readFile(p.commLog().path()); };
        for (int r = 0; r < repetitions; ++r) {
            // Opening: the command to the General tab shown.
            std::string before = logNow();
            p.config().write("Application", "PropTab", "0");
            const auto t0 = std::chrono::steady_clock::now();
            auto* w = qobject_cast<TuneWindow*>(p.children().open(ChildKind::Tune));
            const auto t1 = std::chrono::steady_clock::now();
            figures[0].ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            figures[0].bytes = lineBytes(logNow().substr(before.size()));
            for (int t = 1; t < kTuneTabCount; ++t) {
                before = logNow();
                const auto s0 = std::chrono::steady_clock::now();
                w->tabs()->setCurrentIndex(t);
                const auto s1 = std::chrono::steady_clock::now();
                figures[static_cast<std::size_t>(t)].ms.push_back(std::chrono::duration<double, std::milli>(s1 - s0).count());
                figures[static_cast<std::size_t>(t)].bytes = lineBytes(logNow().substr(before.size()));
            }
            w->subWindow()->close();
            QApplication::processEvents();
        }
        const char* names[] = {"General (opening)", "Tilt", "Magnetic", "Serial Output"};
        for (int t = 0; t < kTuneTabCount; ++t) {
            const Figure& fig = figures[static_cast<std::size_t>(t)];
            const double wire = fig.bytes * 10.0 * 1000.0 / baud;
            const double elapsed = median(fig.ms);
            std::printf("%s\t%d\t%.1f\t%ld\t%.1f\t%.2f\t%.1f\t%.2f\n", names[t], baud, elapsed, fig.bytes, wire,
                        wire > 0 ? elapsed / wire : 0.0, elapsed + wire, wire > 0 ? (elapsed + wire) / wire : 0.0);
        }
        p.shutdown();
        sim.stop();
    }
    return 0;
}
