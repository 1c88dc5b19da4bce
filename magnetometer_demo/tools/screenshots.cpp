// mirrak-demo-screenshots: MirrakDemo against an in-process simulated
// magnetometer, each window saved as a PNG picture. Run under a display,
// e.g. xvfb-run.
//
//   mirrak-demo-screenshots DIR

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

#include "demo_ui/qt_dialogs.h"
#include "mirrak_program.h"
#include "mirrak_sim/simulator.h"

namespace {

// Runs a nested event loop for `ms` milliseconds, so timers, serial traffic and repaints proceed
// while main waits; the single-shot timer ends the loop.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget& window, const QDir& dir, const char* name)
{
    // The 300 ms pause lets pending paints finish before grab() captures the widget. A failed save
    // is only reported, and the run continues.
    pump(300);
    const QString path = dir.filePath(name);
    if (!window.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirrak-demo-screenshots DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates DIR and its parents. The result is unchecked, so an unwritable directory shows up
    // only as failed saves.
    dir.mkpath(".");

    mirrak_sim::Simulator sim;
    // The same number is passed to the startup settings below as text, so the program opens the
    // line the simulator started under it.
    constexpr int kPort = 8;
    if (!sim.start(kPort)) {
        std::fprintf(stderr, "could not start the simulated magnetometer\n");
        return 1;
    }
    demo_ui::QtDialogs dialogs;
    mirrak::MirrakProgram program(dialogs);
    program.session().setOnEnd([] {});
    program.start();
    program.startup().setSettings({std::to_string(kPort), "9600"});
    shoot(program.startup(), dir, "mirrak-startup.png");

    program.connectToMagnetometer();
    program.graphRunStop();
    // Eight seconds let the graph fill with samples; the second graphRunStop() call below toggles
    // the run off.
    pump(8000);
    shoot(*program.graph(), dir, "mirrak-graph.png");
    program.graphRunStop();

    program.toCompass(*program.graph());
    program.setCompassUnits(mirrak::Units::Milligauss);
    program.compassRun();
    pump(2500);
    shoot(*program.compass(), dir, "mirrak-compass.png");
    program.compassStop();

    program.toText(*program.compass());
    program.textRun();
    pump(2500);
    shoot(*program.textView(), dir, "mirrak-text.png");
    program.textStop();

    // Must be installed before about(): it shows, captures and accepts the box itself, so no user
    // input is needed to close it.
    program.setAboutPresenter([&](demo_ui::AboutBox& box) {
        box.show();
        shoot(box, dir, "mirrak-about.png");
        box.accept();
    });
    program.about(*program.textView(), false);
    sim.stop();
    return 0;
}
