// Orbisk at the module's fastest orientation rate, for as long as asked
// (10 minutes by default): the simulator (a separate process, so its work is
// not counted) sends an orientation message every 20 ms and a heading
// sentence every second; Orbisk runs with its window open, logging on, and
// the Status View, Nav Console and plot shown.
//
// Reported: messages lost to the one-slot mailbox (target 0), orientation
// lines logged against those the module sent, Orbisk's CPU time as a share
// of one core (target <= 3 %), and its memory growth after a warm-up
// (target <= 5 MB).
//
//   orbisk-bench [--seconds N] [--interval MS] [--port N]
//                [--no-extras | --only status|console|plot ...]
//
// Runs in a private settings and data home; run it under xvfb-run (or with
// QT_QPA_PLATFORM=offscreen) on a machine without a display.

#include <QApplication>
#include <QTimer>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/locations.h"
#include "platform/port_map.h"
#include "test_home.h"
#include "ui/program.h"

namespace {

struct Options {
    int seconds = 600;
    int intervalMs = 20;
    int port = 4;
    // What is shown beside the main window.
    bool statusView = true;
    bool navConsole = true;
    bool plot = true;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Resident memory in kB.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

long linesIn(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    long n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// The simulator as a child process whose standard input and output the
// bench holds, to ask it how much it has sent.
struct SimulatorProcess {
    pid_t pid = -1;
    std::FILE* commands = nullptr;
    std::FILE* replies = nullptr;

    // Frames and sentences sent so far, from the simulator's "state" line.
    bool sent(unsigned long long& frames, unsigned long long& sentences)
    {
        std::fputs("state\n", commands);
        std::fflush(commands);
        char line[1024];
        while (std::fgets(line, sizeof line, replies)) {
            const char* at = std::strstr(line, "| sent ");
            if (at && std::sscanf(at, "| sent %llu frames, %llu sentences", &frames, &sentences) == 2)
                return true;
        }
        return false;
    }
};

SimulatorProcess startSimulator(const Options& o)
{
    const std::string program = (platform::programDir() / "nav-module-sim").string();
    const std::string port = std::to_string(o.port);
    const std::string interval = std::to_string(o.intervalMs);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(program.c_str(), program.c_str(), "--port", port.c_str(), "--orient-interval", interval.c_str(),
              "--nmea-interval", "1000", "--turn-rate", "6", "--roll-sway", "5", "--pitch-sway", "2",
              static_cast<char*>(nullptr));
        std::perror("nav-module-sim");
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    SimulatorProcess p;
    p.pid = pid;
    p.commands = fdopen(in[1], "w");
    p.replies = fdopen(out[0], "r");
    return p;
}

}  // namespace

int main(int argc, char* argv[])
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--seconds")
            o.seconds = next();
        else if (a == "--interval")
            o.intervalMs = next();
        else if (a == "--port")
            o.port = next();
        else if (a == "--no-extras")
            o.statusView = o.navConsole = o.plot = false;
        else if (a == "--only")  // status, console or plot
            o.statusView = o.navConsole = o.plot = false;
        else if (a == "status" || a == "console" || a == "plot")
            (a == "status" ? o.statusView : a == "console" ? o.navConsole : o.plot) = true;
        else {
            std::fprintf(stderr, "usage: orbisk-bench [--seconds N] [--interval MS] [--port N] [--no-extras | --only status|console|plot...]\n");
            return 2;
        }
    }
    if (o.seconds < 10 || o.intervalMs < 10) {
        std::fprintf(stderr, "orbisk-bench: at least 10 seconds and an interval of 10 ms or more\n");
        return 2;
    }

    testkit::ScopedTestHome home;
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    SimulatorProcess sim = startSimulator(o);
    const auto registered = [&] { return platform::PortMap::describe(o.port).source == platform::PortSource::Virtual; };
    if (sim.pid < 0 || !testkit::waitUntil(registered, std::chrono::seconds(5))) {
        std::fprintf(stderr, "orbisk-bench: the simulator did not come up on port %d\n", o.port);
        return 1;
    }

    orbisk::ScriptedMessages boxes;
    const std::filesystem::path log = home.dataDir() / "CompassLog01.dta";
    orbisk::ProgramOptions options;
    options.startPort = o.port;
    options.messages = &boxes;
    options.chooseLogFile = [&](const std::filesystem::path&, const std::string&)
        -> std::optional<std::filesystem::path> { return log; };
    orbisk::Program program(std::move(options));
    orbisk::MainWindow& window = program.window();
    window.resize(1200, 800);
    window.show();

    const int warmUpMs = 5000;
    double cpu0 = 0;
    long rss0 = 0, rssMax = 0;
    long linesAtStart = 0;
    unsigned long long frames0 = 0, sentences0 = 0;
    std::chrono::steady_clock::time_point wall0;

    QTimer::singleShot(1000, &window, [&] {
        window.run(orbisk::MainWindow::Command::LogOpen);
        if (o.statusView)
            window.run(orbisk::MainWindow::Command::StatusView);
        if (o.navConsole)
            window.run(orbisk::MainWindow::Command::NavConsole);
        if (o.plot)
            window.run(orbisk::MainWindow::Command::Plot);
    });
    QTimer::singleShot(warmUpMs, &window, [&] {
        cpu0 = cpuSeconds();
        rss0 = rssMax = residentKb();
        linesAtStart = linesIn(orbisk::attitudeCsvPath(log));
        sim.sent(frames0, sentences0);
        wall0 = std::chrono::steady_clock::now();
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssMax = std::max(rssMax, residentKb()); });
    sampler.start(10000);
    QTimer::singleShot(warmUpMs + o.seconds * 1000, &app, [&] {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = cpuSeconds() - cpu0;
        const long rss = residentKb();
        rssMax = std::max(rssMax, rss);
        // The module falls silent; what it sent before reaches the log, and
        // then what it sent and what was logged are compared.
        std::fputs("silent on\n", sim.commands);
        std::fflush(sim.commands);
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < settle)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        unsigned long long frames = 0, sentences = 0;
        sim.sent(frames, sentences);
        const long logged = linesIn(orbisk::attitudeCsvPath(log)) - linesAtStart;
        std::printf("orbisk-bench: %d s at one orientation message every %d ms, window open, logging on%s%s%s\n",
                    o.seconds, o.intervalMs, o.statusView ? ", Status View" : "", o.navConsole ? ", Nav Console" : "",
                    o.plot ? ", plot" : "");
        std::printf("  messages delivered            %llu\n",
                    static_cast<unsigned long long>(program.link().DeliveredMessages()));
        std::printf("  messages lost (mailbox)       %llu   (target 0)\n",
                    static_cast<unsigned long long>(program.host().lostMessages()));
        std::printf("  module sent meanwhile         %llu frames (orientation), %llu sentences\n", frames - frames0,
                    sentences - sentences0);
        std::printf("  orientation lines logged      %ld\n", logged);
        std::printf("  CPU of Orbisk                 %.2f %% of one core   (target <= 3 %%)\n", 100.0 * cpu / wall);
        std::printf("  resident memory               %.1f MB after warm-up, %.1f MB at the end, %.1f MB at most\n",
                    rss0 / 1024.0, rss / 1024.0, rssMax / 1024.0);
        std::printf("  memory growth                 %.2f MB   (target <= 5 MB)\n", (rss - rss0) / 1024.0);
        std::printf("  message boxes                 %zu\n", boxes.count());
        for (const auto& b : boxes.shown())
            std::printf("    %s: %s\n", b.title.c_str(), b.text.c_str());
        app.quit();
    });
    const int result = app.exec();
    window.close();
    kill(sim.pid, SIGTERM);
    waitpid(sim.pid, nullptr, 0);
    return result;
}
