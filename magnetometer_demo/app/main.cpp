// MirrakDemo: the demo program for the Mirrak three-axis magnetometer.

#include <QApplication>

#include <cstdio>
#include <cstring>

#include "demo_ui/qt_dialogs.h"
#include "mirrak_program.h"

// Entry point: "--help" or "-h" anywhere in the arguments prints a usage text and exits with 0
// before any Qt object exists. Otherwise it builds the application, message dialogs parented on
// whichever window is active, and the Mirrak program, shows the start-up window and runs the event
// loop.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: MirrakDemo\n"
                      "The demo for the Mirrak magnetometer. Pick the port number and the baud\n"
                      "rate in \"Mirrak Settings\" and press Continue; port numbers are mapped\n"
                      "to devices as docs/file-locations.md says (mirrak-sim registers its own).");
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName("MirrakDemo");
    demo_ui::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    mirrak::MirrakProgram program(dialogs);
    program.start();
    return QApplication::exec();
}
