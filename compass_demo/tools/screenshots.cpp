// wendry-demo-screenshots: WendryDemo against an in-process simulated
// compass, each window saved as a PNG picture (for the documentation, and
// to look at what a user sees). Run under a display, e.g. xvfb-run.
//
//   wendry-demo-screenshots DIR [--corvane]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "demo_ui/qt_dialogs.h"
#include "wendry_program.h"
#include "wendry_sim/simulator.h"

namespace {

// Runs a nested event loop for `ms` milliseconds, so the program's timers, serial reads and
// repaints keep going while `main` waits; a single-shot timer on the loop itself ends it.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget& window, const QDir& dir, const char* name)
{
    // Waits 300 ms so that pending repaints reach the window before it is grabbed. A failed save
    // is reported on stderr, but it does not change the exit code.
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
    // Without a directory argument the tool prints its usage and exits with 2, before any Qt
    // object exists.
    if (argc < 2) {
        std::fprintf(stderr, "usage: wendry-demo-screenshots DIR [--corvane]\n");
        return 2;
    }
    // `--corvane` is recognised only as the second argument and only when spelled exactly.
    const bool corvane = argc > 2 && std::strcmp(argv[2], "--corvane") == 0;
    QApplication app(argc, argv);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(".");
    const char* prefix = corvane ? "corvane" : "wendry";
    // Returns a pointer into one static buffer that the next call overwrites. This works because
    // `shoot` turns it into a QString path at once; for example, prefix "corvane" and view
    // "gauges" give "corvane-gauges.png".
    auto name = [&](const char* view) {
        static QByteArray keep;
        keep = QByteArray(prefix) + "-" + view + ".png";
        return keep.constData();
    };

    wendry_sim::Config config;
    config.model = corvane ? wendry_sim::Model::Corvane : wendry_sim::Model::Wendry;
    config.bootMs = 300;
    wendry_sim::Simulator sim(config);
    constexpr int kPort = 7;
    if (!sim.start(kPort)) {
        std::fprintf(stderr, "could not start the simulated compass\n");
        return 1;
    }

    demo_ui::QtDialogs dialogs;
    wendry::WendryProgram program(dialogs);
    program.session().setOnEnd([] {});
    program.start();
    // The start-up window gets the simulator's port number as text ("7") and 19200 as the baud
    // setting.
    program.startup().setSettings({std::to_string(kPort), "19200"});
    shoot(program.startup(), dir, name("startup"));

    program.connectToCompass();
    program.gaugesRun();
    pump(2500);
    shoot(*program.gauges(), dir, name("gauges"));
    program.gaugesStop();

    program.gaugesToText();
    program.textRun();
    pump(2500);
    shoot(*program.textView(), dir, name("text"));
    program.textStop();

    program.textToGraph();
    // `graphRunStop` is called in pairs around each wait: the first call starts the chart and the
    // second stops it before the next mode is chosen.
    program.graphRunStop();
    pump(6000);
    shoot(*program.graph(), dir, name("graph-heading"));
    program.graphRunStop();

    // Mode 0 is the magnetometer mode. Both the graph widget's selection and the program's mode
    // are set, so the view and the program agree.
    program.graph()->selectMode(0);
    program.graphMode(0);
    program.graphRunStop();
    pump(6000);
    shoot(*program.graph(), dir, name("graph-magnetometer"));
    program.graphRunStop();

    // Only the Wendry gets a pitch-roll picture.
    if (!corvane) {
        program.graph()->selectMode(1);
        program.graphMode(1);
        program.graphRunStop();
        pump(6000);
        shoot(*program.graph(), dir, name("graph-pitch-roll"));
        program.graphRunStop();
    }

    // The presenter shows the box, captures it and accepts it, so `about` returns without waiting
    // for a user.
    program.setAboutPresenter([&](demo_ui::AboutBox& box) {
        box.show();
        shoot(box, dir, name("about"));
        box.accept();
    });
    program.about(*program.graph(), false);
    sim.stop();
    return 0;
}
