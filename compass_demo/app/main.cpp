// WendryDemo: the demo program for the Wendry and Corvane compasses.

#include <QApplication>

#include <cstdio>
#include <cstring>

#include "demo_ui/qt_dialogs.h"
#include "wendry_program.h"

// Any --help or -h argument, wherever it appears, prints the usage and returns before the
// QApplication exists, so no window ever opens.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: WendryDemo\n"
                      "The demo for the Wendry and Corvane compasses. Pick the port number and the\n"
                      "baud rate in \"Compass Settings\" and press Continue; port numbers are mapped\n"
                      "to devices as docs/file-locations.md says (wendry-sim registers its own).");
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName("WendryDemo");
    // The dialogs look up the active window each time one is shown, not once here, so they parent
    // to whichever window is in front at that moment.
    demo_ui::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    wendry::WendryProgram program(dialogs);
    program.start();
    // start() only shows the start-up window; everything else happens in the event loop.
    return QApplication::exec();
}
