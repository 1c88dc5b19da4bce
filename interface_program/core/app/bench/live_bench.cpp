// Vantor32 under a busy line: the compass simulator sends HPR at 1200 a
// minute and XDR, HDG and CCD at 300 a minute each (about 80 % of what
// 19200 baud carries) while the live display, the NMEA monitor and the
// communication log window (logging every sentence) are open.
//
// Measures, over --seconds (default 60):
//   - CPU time of the program (every thread but the simulator's and this
//     bench's sampler) per second of wall time;
//   - the delay from a sentence's sending (its last byte written to the
//     line) to the live display's labels holding it: median and 99th
//     percentile;
// and the resident memory after one minute and after --minutes (default 10).
//
//   vantor_live_bench [--seconds 60] [--minutes 10]     (under xvfb-run or offscreen)
//
// The simulator runs in this process so that its send times are known
// exactly; its thread is left out of the CPU figure.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/link/compass_link.h"
#include "core/link/link_clients.h"
#include "core/shell/child_window.h"
#include "core/testing/program_fixture.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"

using namespace vantor;

namespace {

constexpr int kPort = 5;
constexpr double kDegreesPerSecond = 6;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long threadId() { return static_cast<long>(syscall(SYS_gettid)); }

// CPU time [s] of this process's threads, leaving out `skip`.
double cpuSeconds(const std::vector<long>& skip)
{
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const long tid = std::atol(e->d_name);
        if (std::find(skip.begin(), skip.end(), tid) != skip.end())
            continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        // Fields after the name: state is 3; utime 14 and stime 15.
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::stoull(f);
            if (i == 15)
                stime = std::stoull(f);
        }
        total += static_cast<double>(utime + stime) / tick;
    }
    closedir(dir);
    return total;
}

double residentMb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

struct Sent {
    std::int64_t ns;
    int headingX10;
};

// Stands between the link and the live display: the time each sentence's
// values are in the labels.
struct Timing final : LiveDisplayClient {
    LiveDisplayClient* window = nullptr;
    std::vector<Sent> shown;
    void updateLiveDisplay(const HprData& data) override
    {
        window->updateLiveDisplay(data);
        shown.push_back({nowNs(), data.headingX10});
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int minutes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(5, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);

    test::ProgramFixture f("[Application]\nPort=" + std::to_string(kPort) + "\nBaudIndex=4\n");
    if (tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY); !status) {
        std::fprintf(stderr, "registering the control failed: %s\n", status.message.c_str());
        return 1;
    }
    f.controls = loaderControlFactory();

    tarsel_sim::CompassSimulator sim;
    sim.setNoise({0, 0});
    sim.setMotion(tarsel_sim::MotionScript::rotate(kDegreesPerSecond));
    std::atomic<long> simThread{0};
    sim.setLineObserver([&](const std::string&) { simThread = threadId(); });
    if (!sim.start(kPort).isOk()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    Program& p = f.make();
    if (p.start() != Program::StartResult::Running || !p.currentUnit().state.connected) {
        std::fprintf(stderr, "Vantor32 did not connect to the simulator\n");
        return 1;
    }
    CompassLink& link = p.link();
    const bool rates = link.changeRate(0, NmeaType::HPR, TextId::WriteHprRateFailed, 1200) &&
                       link.changeRate(0, NmeaType::XDR, TextId::None, 300) &&
                       link.changeRate(0, NmeaType::HDG, TextId::None, 300) &&
                       link.changeRate(0, NmeaType::CCD, TextId::None, 300);
    if (!rates) {
        std::fprintf(stderr, "the compass refused the rates\n");
        return 1;
    }
    p.children().open(ChildKind::LiveDisplay);
    p.children().open(ChildKind::NmeaMonitor);
    ChildWindow* log = p.children().open(ChildKind::CommLog);
    if (auto* all = log->findChild<QCheckBox*>("logAll"); all && !all->isChecked())
        all->click();

    Timing timing;
    timing.window = dynamic_cast<LiveDisplayClient*>(p.children().find(ChildKind::LiveDisplay));
    link.setLiveDisplay(&timing);

    // The sampler: when the simulator's HPR count moves, the sentence has
    // just been put on the line.
    std::vector<Sent> sent;
    std::mutex sentMutex;
    std::atomic<bool> sampling{true};
    std::atomic<long> samplerThread{0};
    std::thread sampler([&] {
        samplerThread = threadId();
        std::uint64_t last = sim.sentCount(tarsel_sim::SentenceType::HPR);
        while (sampling) {
            const std::uint64_t n = sim.sentCount(tarsel_sim::SentenceType::HPR);
            if (n != last) {
                last = n;
                const double h = sim.lastReading().heading;
                std::lock_guard lock(sentMutex);
                sent.push_back({nowNs(), static_cast<int>(std::lround(h * 10)) % 3600});
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::printf("Vantor32 against the simulator: HPR 1200/min, XDR, HDG, CCD 300/min; live display, monitor and "
                "communication log (all sentences) open\n");
    std::fflush(stdout);
    double cpuStart = 0, cpuEnd = 0, rss1 = 0, rssN = 0;
    QElapsedTimer wall;
    qint64 wallStart = 0, wallEnd = 0;
    std::size_t shownFrom = 0;
    // A few seconds to settle, then the measuring window.
    QTimer::singleShot(3000, &app, [&] {
        cpuStart = cpuSeconds({simThread, samplerThread});
        wall.start();
        wallStart = 0;
        shownFrom = timing.shown.size();
    });
    QTimer::singleShot(3000 + seconds * 1000, &app, [&] {
        cpuEnd = cpuSeconds({simThread, samplerThread});
        wallEnd = wall.elapsed();
        std::vector<double> delays;
        std::size_t unmatched = 0;
        {
            std::lock_guard lock(sentMutex);
            std::size_t from = 0;
            for (std::size_t i = shownFrom; i < timing.shown.size(); ++i) {
                const Sent& s = timing.shown[i];
                // The latest sending of that heading before it was shown.
                while (from < sent.size() && sent[from].ns < s.ns - 2'000'000'000LL)
                    ++from;
                const Sent* match = nullptr;
                for (std::size_t j = from; j < sent.size() && sent[j].ns <= s.ns; ++j)
                    if (std::abs(sent[j].headingX10 - s.headingX10) <= 1)
                        match = &sent[j];
                if (match)
                    delays.push_back(static_cast<double>(s.ns - match->ns) / 1e6);
                else
                    ++unmatched;
            }
        }
        const double wallSeconds = static_cast<double>(wallEnd - wallStart) / 1000.0;
        std::printf("over %.0f s: %zu HPR shown (%zu not matched to a sending)\n", wallSeconds,
                    timing.shown.size() - shownFrom, unmatched);
        std::printf("CPU of Vantor32: %.2f %% of a core\n", 100.0 * (cpuEnd - cpuStart) / wallSeconds);
        std::printf("delay sentence sent -> live display labels: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    percentile(delays, 0.5), percentile(delays, 0.99), percentile(delays, 1.0));
        std::fflush(stdout);
    });
    QTimer::singleShot(60'000, &app, [&] {
        rss1 = residentMb();
        std::printf("resident memory after 1 min: %.1f MB\n", rss1);
        std::fflush(stdout);
    });
    // The sentences the timing keeps are dropped now and then: only the measuring window needs them.
    QTimer trim;
    QObject::connect(&trim, &QTimer::timeout, &app, [&] {
        if (wallEnd > 0) {
            timing.shown.clear();
            timing.shown.shrink_to_fit();
            std::lock_guard lock(sentMutex);
            sent.clear();
            sent.shrink_to_fit();
        }
    });
    trim.start(10'000);
    QTimer::singleShot(std::max(seconds + 10, minutes * 60) * 1000, &app, [&] {
        rssN = residentMb();
        std::printf("resident memory after %d min: %.1f MB (growth %.1f MB)\n", minutes, rssN, rssN - rss1);
        std::fflush(stdout);
        app.quit();
    });
    const int rc = app.exec();
    sampling = false;
    sampler.join();
    link.setLiveDisplay(timing.window);
    sim.stop();
    return rc;
}
