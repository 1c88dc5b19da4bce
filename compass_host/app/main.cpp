// Orbisk, the host program for the navigation module.

#include <QApplication>
#include <QCommandLineParser>

#include <clocale>
#include <cstdio>
#include <string>

#include "ui/program.h"

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption port{"port", "Use serial port N (1-8) and remember it, as the port dialog would.", "N"};
    QCommandLineOption wmmFile{"wmm-file",
                               "World Magnetic Model coefficients for Orbisk's own declination "
                               "(default: the WMM2025.COF shipped with it).",
                               "PATH"};
    Parser()
    {
        parser.setApplicationDescription(
            "Orbisk: the host program for the navigation module.\n"
            "Lists every message the module sends, shows its attitude, logs it to files, and\n"
            "reads and changes the module's settings. Serial ports are known by number\n"
            "(see docs/file-locations.md); a simulated module: nav-module-sim --port N.");
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(port);
        parser.addOption(wmmFile);
    }
};

void describe(QCoreApplication& app)
{
    app.setApplicationName("Orbisk");
    // The application version is the last space-separated word of `aboutVersionText()`.
    app.setApplicationVersion(QString::fromStdString(orbisk::aboutVersionText()).section(' ', -1));
}

}  // namespace

int main(int argc, char* argv[])
{
    // Help and version need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version") {
            QCoreApplication app(argc, argv);
            describe(app);
            Parser p;
            // `process` prints the help or version text and exits the process itself; the `return
            // 0` follows only as a fallback.
            p.parser.process(app);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // Log files and the module's texts use '.' for decimals whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    describe(app);
    Parser p;
    // `process` also ends the program with an error message on an unknown option, before any
    // window is built.
    p.parser.process(app);

    orbisk::ProgramOptions options;
    if (p.parser.isSet(p.port)) {
        bool ok = false;
        options.startPort = p.parser.value(p.port).toInt(&ok);
        // A value that is not an integer, or lies outside 1 to 8 (for example "9" or "x"), ends
        // the program with exit code 2.
        if (!ok || options.startPort < 1 || options.startPort > 8) {
            std::fprintf(stderr, "Orbisk: --port takes a port number from 1 to 8\n");
            return 2;
        }
    }
    if (p.parser.isSet(p.wmmFile))
        options.wmmFile = p.parser.value(p.wmmFile).toStdString();

    orbisk::Program program(std::move(options));
    // A model error is only reported; the program still starts, and only the declination
    // comparison loses its own model.
    if (!program.modelError().empty())
        std::fprintf(stderr, "Orbisk: %s; the declination dialog cannot compare with its own model\n",
                     program.modelError().c_str());
    program.window().showMaximized();
    return app.exec();
}
