// wendry-demo-idle-bench: the processor time WendryDemo's window thread
// takes while the compass is stopped (nothing should run) and while the
// gauges read ten lines a second, against an in-process simulated compass.
// Built, not run by the tests. Prints milliseconds of CPU per second.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

#include "demo_ui/qt_dialogs.h"
#include "wendry_program.h"
#include "wendry_sim/simulator.h"

namespace {

double threadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU milliseconds per second of the window thread over `seconds` of its event loop.
double measure(int seconds)
{
    const double before = threadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (threadCpuMs() - before) / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    wendry_sim::Config config;
    config.bootMs = 300;
    wendry_sim::Simulator sim(config);
    if (!sim.start(9)) {
        std::fprintf(stderr, "could not start the simulated compass\n");
        return 1;
    }
    demo_ui::QtDialogs dialogs;
    wendry::WendryProgram program(dialogs);
    program.session().setOnEnd([] {});
    program.start();
    program.startup().setSettings({"9", "19200"});
    program.connectToCompass();

    const int seconds = 5;
    measure(1);  // the first paint of the gauges
    const double idle = measure(seconds);
    program.gaugesRun();
    const double gauges = measure(seconds);
    program.gaugesStop();
    program.gaugesToText();
    program.textRun();
    const double text = measure(seconds);
    program.textStop();
    const double idleAgain = measure(seconds);
    std::printf("window thread CPU, ms per second (%d s each):\n", seconds);
    std::printf("  connected, compass stopped   %6.2f\n", idle);
    std::printf("  gauges, 10 lines/s           %6.2f\n", gauges);
    std::printf("  text view, 10 lines/s        %6.2f\n", text);
    std::printf("  stopped again                %6.2f\n", idleAgain);
    sim.stop();
    return 0;
}
