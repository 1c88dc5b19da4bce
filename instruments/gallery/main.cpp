// instrument-gallery: shows every instrument moved by a slow synthetic
// flight; with --screenshot it saves the window to a PNG file and exits.

#include "gallery_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <cstdio>

// Returns 0 after the help text or a saved screenshot, 2 for any rejected option or argument, 1
// when the screenshot cannot be written, and otherwise what the event loop ends with.
int main(int argc, char* argv[])
{
    // Options are read before the application exists, so that --help and
    // mistakes are answered without a display.
    QStringList arguments;
    // parse() gets this explicit list and reports errors back instead of ending the program, so
    // every mistake goes through fail() below.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the heading and attitude indicators, the strip chart and the console "
                       "instruments, moved by a slow synthetic flight."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window to <file> (PNG) after a moment and exit."),
                                        QStringLiteral("file"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, e.g. 1280x860 (the default)."),
                                  QStringLiteral("WxH"));
    // Both --delay and --time have defaults, so value() returns "1500" or "0" when they are absent
    // and the checks below always have text to convert.
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Milliseconds before the screenshot (default 1500)."),
                                   QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption time(QStringLiteral("time"),
                                  QStringLiteral("Second of the synthetic flight to start at (default 0)."),
                                  QStringLiteral("seconds"), QStringLiteral("0"));
    parser.addOptions({help, screenshot, size, delay, time});

    // Every option error prints one prefixed line on standard error and ends with exit code 2.
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "instrument-gallery: %s\n", qPrintable(message));
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        // Without an application the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("instrument-gallery"));
        std::printf("%s", qPrintable(text));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));
    bool ok = false;
    const double start = parser.value(time).toDouble(&ok);
    // Rejects a conversion that succeeds yet yields an infinite or not-a-number start.
    if (!ok || !std::isfinite(start))
        return fail(QStringLiteral("--time needs a number of seconds, not \"%1\"").arg(parser.value(time)));
    const int delayMs = parser.value(delay).toInt(&ok);
    // Zero is accepted: the screenshot is then taken as soon as the event loop runs its timers.
    if (!ok || delayMs < 0)
        return fail(QStringLiteral("--delay needs milliseconds, not \"%1\"").arg(parser.value(delay)));
    QSize windowSize(1280, 860);
    if (parser.isSet(size)) {
        // Two to five digits on each side: "1280x860" gives 1280 by 860, while "9x9", "1280x" or
        // "-5x100" are refused.
        const auto match = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(parser.value(size));
        if (!match.hasMatch())
            return fail(QStringLiteral("--size needs WIDTHxHEIGHT, not \"%1\"").arg(parser.value(size)));
        windowSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("instrument-gallery"));
    GalleryWindow window(start);
    window.resize(windowSize);
    window.show();

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // The capture by reference relies on the window living on main's stack until exec()
        // returns.
        QTimer::singleShot(delayMs, &window, [&window, file] {
            // The format is named, so the file is PNG whatever its extension; a failed save ends
            // the loop with code 1.
            if (!window.grab().save(file, "PNG")) {
                std::fprintf(stderr, "instrument-gallery: cannot write %s\n", qPrintable(file));
                QApplication::exit(1);
                return;
            }
            QApplication::exit(0);
        });
    }
    return QApplication::exec();
}
