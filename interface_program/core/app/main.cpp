// Vantor32, the Vantor Interface.

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "core/app/window_builders.h"
#include "core/shell/program.h"

namespace {

// Support aid: VANTOR_SCREENSHOT=shot.png saves a picture of the screen after
// VANTOR_SCREENSHOT_DELAY ms (default 2000); a name holding "%n" keeps taking
// numbered pictures at that interval, through every dialog and box.
void scheduleScreenshots()
{
    const QString name = qEnvironmentVariable("VANTOR_SCREENSHOT");
    if (name.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("VANTOR_SCREENSHOT_DELAY", &ok);
    if (!ok || delay <= 0)
        delay = 2000;
    auto* timer = new QTimer(qApp);
    timer->setInterval(delay);
    timer->setSingleShot(!name.contains("%n"));
    QObject::connect(timer, &QTimer::timeout, qApp, [name, n = 0]() mutable {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString(name).replace("%n", QString::number(++n)));
    });
    timer->start();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantor32");
    // The program ends through Shutdown and its exit timer, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    scheduleScreenshots();

    vantor::ProgramOptions options = vantor::ProgramOptions::forThisExecutable();
    options.windows = vantor::windowBuilders();
    vantor::Program program(std::move(options));
    if (program.start() != vantor::Program::StartResult::Running)
        return program.exitCode();
    return QApplication::exec();
}
