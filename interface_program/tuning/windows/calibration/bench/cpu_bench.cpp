// Vantor32's processor time during a 3D Continuous calibration at the
// compass's full rate (825 CCD sentences a minute): the whole program — its
// window thread, the control loaded by ProgID and its I/O thread — with the
// calibration window open and a run collecting. The simulated compass runs
// as a separate process (tarsel-sim, tumbling), so its time is not counted.
//
// Usage: calibration_cpu_bench [seconds]   (default 20)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "core/shell/main_window.h"
#include "core/testing/program_fixture.h"
#include "platform/registry.h"
#include "tarsel/loader.h"
#include "tuning/windows/calibration/calibration_window.h"

using namespace vantor;

namespace {

constexpr int kPort = 41;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;

    test::ProgramFixture f("[Application]\nPort=" + std::to_string(kPort) + "\nBaudIndex=4\n");
    const tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
    if (!status) {
        std::fprintf(stderr, "registering the control failed: %s\n", status.message.c_str());
        return 1;
    }
    f.controls = loaderControlFactory();
    // A long run: it must still be collecting when the measurement ends.
    platform::Registry().writeDword(platform::Hive::LocalMachine, kCalibrationKey, "MagCalVectors", 1550);

    QProcess compass;
    compass.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    compass.start(TARSEL_SIM, {"--port", QString::number(kPort), "--motion", "tumble", "--rate", "60",
                               "--hard-iron", "900,500,-400"});
    if (!compass.waitForStarted(5000) || !compass.waitForReadyRead(10000)) {
        std::fprintf(stderr, "tarsel-sim did not start\n");
        return 1;
    }
    Program& p = f.make();
    if (p.start() != Program::StartResult::Running) {
        std::fprintf(stderr, "Vantor32 did not connect to the simulator\n");
        return 1;
    }
    runEvents(500);
    auto* w = qobject_cast<CalibrationWindow*>(p.children().open(ChildKind::Calibration));
    if (!w) {
        std::fprintf(stderr, "the calibration window did not open\n");
        return 1;
    }
    w->workflow().okClicked();  // Start
    runEvents(2000);           // under way
    const int readings0 = w->readingsCounter()->text().toInt();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.elapsed() / 1000.0;
    const int readings = w->readingsCounter()->text().toInt() - readings0;
    const bool stillRunning = w->workflow().phase() == CalPhase::Running;
    w->workflow().okClicked();  // Cancel
    p.mainWindow()->close();
    compass.terminate();
    compass.waitForFinished(3000);

    std::printf("Vantor32 during a 3D Continuous calibration, %.1f s%s\n", elapsed,
                stillRunning ? "" : " (the run ended early: figures cover less)");
    std::printf("  processor time: %.3f s, %.2f %% of one core (target 5 %%)\n", cpu, 100.0 * cpu / elapsed);
    std::printf("  kept vectors: %d (%.1f a second; the compass sends 13.75, close ones are dropped)\n", readings,
                readings / elapsed);
    return 0;
}
