// Orbisk, the host program for the navigation module.

#include <QApplication>
#include <QCommandLineParser>

#include <clocale>
#include <cstdio>

#include "ui/program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Log files and the module's texts use '.' for decimals whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Orbisk");
    QApplication::setApplicationVersion(QString::fromStdString(orbisk::aboutVersionText()).section(' ', -1));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Orbisk: the host program for the navigation module.\n"
        "Lists every message the module sends, shows its attitude, logs it to files, and\n"
        "reads and changes the module's settings. Serial ports are known by number\n"
        "(see docs/file-locations.md); a simulated module: nav-module-sim --port N.");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption port("port", "Use serial port N (1-8) and remember it, as the port dialog would.", "N");
    QCommandLineOption wmmFile("wmm-file", "World Magnetic Model coefficients for Orbisk's own declination "
                                           "(default: WMM2025.COF beside the program).", "PATH");
    parser.addOption(port);
    parser.addOption(wmmFile);
    parser.process(app);

    orbisk::ProgramOptions options;
    if (parser.isSet(port)) {
        bool ok = false;
        options.startPort = parser.value(port).toInt(&ok);
        if (!ok || options.startPort < 1 || options.startPort > 8) {
            std::fprintf(stderr, "Orbisk: --port takes a port number from 1 to 8\n");
            return 2;
        }
    }
    if (parser.isSet(wmmFile))
        options.wmmFile = parser.value(wmmFile).toStdString();

    orbisk::Program program(std::move(options));
    if (!program.modelError().empty())
        std::fprintf(stderr, "Orbisk: %s; the declination dialog cannot compare with its own model\n",
                     program.modelError().c_str());
    program.window().showMaximized();
    return app.exec();
}
