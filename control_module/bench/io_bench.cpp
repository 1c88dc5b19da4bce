// tarsel_io_bench: how fast the I/O thread hands things to the host, and
// what an idle session costs. A program, not a test: it prints figures.
//
//   1. Notification delay: a compass on a virtual line writes one HPR
//      sentence at a time; the delay runs from the moment its last byte has
//      been written to the moment the host's thread is called back.
//   2. Query overhead: a parameter query round trip through CCompassIo,
//      minus the same query's round trip from a bare client on the same line
//      (the compass's own reply time plus the line).
//   3. Idle cost: CPU time of the process per second with the session open
//      and nothing arriving.
//
// Usage: tarsel_io_bench [--sentences N] [--queries N] [--idle-seconds S]

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compass_io.h"
#include "platform/auto_reset_event.h"
#include "platform/locations.h"
#include "platform/serial_port.h"
#include "platform/virtual_port.h"
#include "tarsel/dispatcher.h"

using namespace tarsel;
using Clock = std::chrono::steady_clock;

namespace {

std::string framed(const std::string& body)
{
    unsigned sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i)
        sum ^= static_cast<unsigned char>(body[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return body + tail;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size())));
    return v[i];
}

// The compass: answers every '#' query at once with "#12" and otherwise
// sleeps on the line (no periodic wake-ups of its own).
class Compass {
public:
    explicit Compass(platform::VirtualPort& line) : m_line(line), m_thread([this] { run(); }) {}
    ~Compass()
    {
        m_stop = true;
        m_wake.set();
        m_thread.join();
    }
    // Writes a sentence from the compass's thread; returns when its last byte is written.
    Clock::time_point send(const std::string& bytes)
    {
        std::lock_guard lock(m_io);
        m_line.write(bytes);
        return Clock::now();
    }

private:
    void run()
    {
        std::string partial;
        while (!m_stop) {
            m_line.wait(std::chrono::milliseconds(-1), &m_wake);
            char buf[256];
            std::size_t got = 0;
            {
                std::lock_guard lock(m_io);
                m_line.read(buf, sizeof buf, got);
            }
            partial.append(buf, got);
            std::size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                const bool query = partial[0] == '#' && partial.find('?') < nl;
                partial.erase(0, nl + 1);
                if (query)
                    send(m_reply);
            }
        }
    }
    platform::VirtualPort& m_line;
    const std::string m_reply = framed("#12");
    std::mutex m_io;
    std::atomic<bool> m_stop{false};
    platform::AutoResetEvent m_wake;
    std::thread m_thread;
};

class Host : public INotifyTarget {
public:
    void onNotify(int kind) override
    {
        if (kind == NOTIFY_HPR)
            lastNotify = Clock::now();
        ++count;
    }
    Clock::time_point lastNotify{};
    int count = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    int sentences = 2000, queries = 500;
    double idleSeconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sentences"))
            sentences = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--queries"))
            queries = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--idle-seconds"))
            idleSeconds = std::atof(argv[i + 1]);
    }
    // Keep the port registration away from a person's own settings.
    if (!std::getenv("VANTOR_CONFIG_HOME")) {
        char dir[] = "/tmp/tarsel-bench-XXXXXX";
        if (::mkdtemp(dir))
            ::setenv("VANTOR_CONFIG_HOME", dir, 1);
    }

    constexpr int kPort = 41;
    platform::VirtualPort line;
    if (!line.create(kPort)) {
        std::fprintf(stderr, "cannot create a virtual line\n");
        return 1;
    }
    Compass compass(line);
    QueueDispatcher dispatcher;
    Host host;
    CompassIoOptions o;
    o.commPort = kPort;
    o.commBaud = 19200;
    o.dispatcher = &dispatcher;
    o.notifyTarget = &host;
    auto io = std::make_unique<CCompassIo>(o);
    if (io->threadState() != THREAD_IDLE) {
        std::fprintf(stderr, "cannot open the session: %s\n", io->openError().c_str());
        return 1;
    }
    io->setLogAll(false);

    // 1. Sentence to host notification.
    const std::string hpr = framed("$PKVXHPR,123.4,N,-1.2,N,0.5,N");
    std::vector<double> delays;
    delays.reserve(static_cast<std::size_t>(sentences));
    for (int i = 0; i < sentences; ++i) {
        const int before = host.count;
        const Clock::time_point written = compass.send(hpr);
        while (host.count == before)
            dispatcher.pumpFor(std::chrono::milliseconds(100));
        delays.push_back(std::chrono::duration<double, std::milli>(host.lastNotify - written).count());
        std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 37) % 1500));
    }

    // 2. Idle cost, with the session open.
    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idleCpu = cpuSeconds() - cpu0;
    const double idleWall = std::chrono::duration<double>(Clock::now() - wall0).count();
    io.reset();

    // 3. Query round trips, in alternating blocks through CCompassIo and by a
    // bare client, so that both see the same machine load.
    std::vector<double> viaIo, bare;
    const std::string query = "#BAA?*7D\r\n";
    constexpr int kBlocks = 5;
    for (int block = 0; block < kBlocks; ++block) {
        io = std::make_unique<CCompassIo>(o);
        for (int i = 0; i < queries / kBlocks; ++i) {
            const auto t0 = Clock::now();
            if (io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs) != TUNE_SUCCESS) {
                std::fprintf(stderr, "query failed\n");
                return 1;
            }
            viaIo.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        io.reset();

        platform::SerialPort client;
        if (!client.openNumber(kPort) || !client.configure({19200, 8, platform::Parity::None, 1})) {
            std::fprintf(stderr, "cannot open the bare client\n");
            return 1;
        }
        for (int i = 0; i < queries / kBlocks; ++i) {
            const auto t0 = Clock::now();
            std::size_t written = 0;
            client.write(query.data(), query.size(), written);
            std::string reply;
            while (reply.find('\n') == std::string::npos) {
                client.wait(std::chrono::milliseconds(1000));
                char buf[64];
                std::size_t got = 0;
                client.read(buf, sizeof buf, got);
                reply.append(buf, got);
            }
            bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }

    std::printf("notification delay (last byte written -> host call), %d sentences:\n", sentences);
    std::printf("  median %.3f ms   p99 %.3f ms   max %.3f ms   (target p99 <= 2 ms)\n", percentile(delays, 50),
                percentile(delays, 99), percentile(delays, 100));
    std::printf("parameter query round trip, %d queries:\n", queries);
    std::printf("  through CCompassIo median %.3f ms, bare client median %.3f ms\n", percentile(viaIo, 50),
                percentile(bare, 50));
    std::printf("  overhead median %.3f ms   (target <= 1 ms)\n", percentile(viaIo, 50) - percentile(bare, 50));
    std::printf("idle session: %.4f ms CPU per second = %.4f %% of a core over %.1f s   (target <= 0.1 %%)\n",
                idleCpu / idleWall * 1000.0, idleCpu / idleWall * 100.0, idleWall);
    return 0;
}
