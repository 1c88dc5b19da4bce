// help-compile: turns the Markdown help pages into what qhelpgenerator
// builds each program's help file from.
//
//   help-compile PAGES_DIR OUT_DIR NAME=CONTENTS_PAGE...
//       writes OUT_DIR/NAME.qhp with the book's HTML pages and pictures
//   help-compile --check PAGES_DIR NAME=CONTENTS_PAGE...
//       only reads the books and names every fault
//
// Exit status 1 when any book has a fault (a link that leads nowhere, a
// missing page or picture), so a broken page breaks the build.

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "book.h"

namespace {

// A build tool has no session: the note about a missing runtime directory is noise.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith("QStandardPaths:"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    // Reading Markdown needs Qt's text layout, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool check = !args.isEmpty() && args.first() == "--check";
    if (check)
        args.removeFirst();
    const int fixed = check ? 1 : 2;
    if (args.size() <= fixed) {
        std::fputs("usage: help-compile [--check] PAGES_DIR [OUT_DIR] NAME=CONTENTS_PAGE...\n", stderr);
        return 2;
    }
    const QString root = args[0];
    const QString outDir = check ? QString() : args[1];

    int faults = 0;
    for (const QString& spec : args.mid(fixed)) {
        const QString name = spec.section('=', 0, 0);
        const QString contents = spec.section('=', 1);
        if (name.isEmpty() || contents.isEmpty()) {
            std::fprintf(stderr, "help-compile: not NAME=CONTENTS_PAGE: %s\n", qPrintable(spec));
            return 2;
        }
        QStringList errors;
        const help_compiler::Book book = help_compiler::readBook(root, contents, name, errors);
        for (const QString& e : errors)
            std::fprintf(stderr, "%s help: %s\n", qPrintable(name), qPrintable(e));
        faults += static_cast<int>(errors.size());
        if (!errors.isEmpty() || check)
            continue;
        QString error;
        if (!help_compiler::writeBook(book, root, outDir, "org.vantor-suite." + name.toLower(), error)) {
            std::fprintf(stderr, "help-compile: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (check && faults == 0)
        std::puts("help pages: every link, page and picture is in place");
    return faults == 0 ? 0 : 1;
}
