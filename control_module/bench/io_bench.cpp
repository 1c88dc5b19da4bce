// tarsel_io_bench: how fast the I/O thread hands things to the host, and
// what an idle session costs. A program, not a test: it prints figures.
//
// The compass is the simulator's device model on a virtual line, driven by
// this program's own compass thread so that the moment each sentence's last
// byte is written can be noted:
//
//   1. Notification delay: the compass sends HPR, CCD and HDT sentences on
//      its own (1200 per minute each); the delay of each runs from the
//      moment its last byte has been written to the moment the host's thread
//      is called back for it.
//   2. Query overhead: a parameter query round trip through CCompassIo,
//      minus the compass's own reply time (query read to reply written).
//      The round trip of a bare client on the same line is shown beside it.
//   3. Idle cost: CPU time of the process per second with the session open
//      and nothing arriving, minus the same with the session closed.
//
// Usage: tarsel_io_bench [--sentences N] [--queries N] [--idle-seconds S]

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compass_io.h"
#include "platform/auto_reset_event.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/virtual_port.h"
#include "tarsel/dispatcher.h"
#include "tarsel_sim/device.h"
#include "tarsel_sim/parameters.h"

using namespace tarsel;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

std::size_t countSentences(const std::string& out)
{
    std::size_t n = 0;
    for (std::size_t at = out.find('$'); at != std::string::npos; at = out.find('$', at + 1))
        ++n;
    return n;
}

// The simulated compass on its line, run by a thread of this program.
class Compass {
public:
    explicit Compass(platform::VirtualPort& line) : m_line(line), m_device(platform::Clock::system())
    {
        m_device.powerOn();
        for (int id = tarsel_sim::ID_cHDGrateIndex; id <= tarsel_sim::ID_cASCIIrateIndex; ++id)
            m_device.setParameter(id, 0);
        m_device.setParameter(tarsel_sim::ID_fRunStop, 1);
        m_sentWrites.reserve(1 << 16);
        m_thread = std::thread([this] { run(); });
    }
    ~Compass()
    {
        m_stop = true;
        m_wake.set();
        m_thread.join();
    }
    void setRate(int id, int index)
    {
        std::lock_guard lock(m_mutex);
        m_device.setParameter(id, index);
        m_wake.set();
    }
    // Write times of the sentences sent on the compass's own timer, in order.
    std::vector<Clock::time_point> sentenceWrites()
    {
        std::lock_guard lock(m_mutex);
        return m_sentWrites;
    }
    void clearSentenceWrites()
    {
        std::lock_guard lock(m_mutex);
        m_sentWrites.clear();
    }
    std::vector<double> replyTimes()
    {
        std::lock_guard lock(m_mutex);
        return m_replyMs;
    }

private:
    void run()
    {
        std::vector<char> buf(4096);
        while (!m_stop) {
            std::string out;
            std::int64_t next;
            Clock::time_point received{};
            {
                std::lock_guard lock(m_mutex);
                out = m_device.poll();
                next = m_device.nextEventMs();
                received = m_queryReadAt;
                m_queryReadAt = {};
            }
            if (!out.empty()) {
                m_line.write(out);
                const Clock::time_point written = Clock::now();
                std::lock_guard lock(m_mutex);
                if (received != Clock::time_point{})
                    m_replyMs.push_back(ms(written - received));
                else
                    for (std::size_t i = countSentences(out); i > 0; --i)
                        m_sentWrites.push_back(written);
            }
            std::int64_t sleep = 1000;
            if (next != INT64_MAX)
                sleep = std::clamp<std::int64_t>(next - platform::Clock::system().nowMs(), 0, 1000);
            const platform::WaitResult w = m_line.wait(std::chrono::milliseconds(sleep), &m_wake);
            if (w.readable) {
                std::size_t got = 0;
                m_line.read(buf.data(), buf.size(), got);
                std::lock_guard lock(m_mutex);
                m_device.receive(std::string_view(buf.data(), got));
                if (got > 0 && buf[0] == '#')
                    m_queryReadAt = Clock::now();
            }
        }
    }

    platform::VirtualPort& m_line;
    tarsel_sim::CompassDevice m_device;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_sentWrites;
    std::vector<double> m_replyMs;
    Clock::time_point m_queryReadAt{};
    std::atomic<bool> m_stop{false};
    platform::AutoResetEvent m_wake;
    std::thread m_thread;
};

class Host : public INotifyTarget {
public:
    Host() { calls.reserve(1 << 16); }
    void onNotify(int) override { calls.push_back(Clock::now()); }
    std::vector<Clock::time_point> calls;
};

std::vector<std::string> taskIds()
{
    std::vector<std::string> ids;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ids.push_back(e.path().filename().string());
    return ids;
}

// Nanoseconds a thread of this process has run (first field of its schedstat).
double threadCpuSeconds(const std::string& tid)
{
    std::ifstream in("/proc/self/task/" + tid + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns * 1e-9;
}

struct IdleCost {
    double process = 0;   // CPU seconds per second, whole process
    double ioThread = 0;  // CPU seconds per second, the I/O thread alone
};

IdleCost idleCpuPerSecond(double seconds, const std::string& ioThread)
{
    const double cpu0 = cpuSeconds();
    const double thread0 = ioThread.empty() ? 0 : threadCpuSeconds(ioThread);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    IdleCost c;
    c.process = (cpuSeconds() - cpu0) / wall;
    if (!ioThread.empty())
        c.ioThread = (threadCpuSeconds(ioThread) - thread0) / wall;
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    int sentences = 1500, queries = 500;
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
    QueueDispatcher dispatcher(1 << 16);
    Host host;
    CompassIoOptions o;
    o.commPort = kPort;
    o.commBaud = KVX_BAUD_19200;
    o.dispatcher = &dispatcher;
    o.notifyTarget = &host;

    // 3a. Idle cost without a session, the compass quiet.
    const double idleWithout = idleCpuPerSecond(idleSeconds / 2, {}).process;

    const std::vector<std::string> before = taskIds();
    auto io = std::make_unique<CCompassIo>(o);
    std::string ioThread;
    for (const std::string& id : taskIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            ioThread = id;
    if (io->threadState() != THREAD_IDLE) {
        std::fprintf(stderr, "cannot open the session: %s\n", io->openError().c_str());
        return 1;
    }
    io->setLogAll(false);

    // 3b. Idle cost with the session open.
    const IdleCost idleWith = idleCpuPerSecond(idleSeconds, ioThread);

    // 2. Query round trips through CCompassIo.
    std::vector<double> viaIo;
    for (int i = 0; i < queries; ++i) {
        const auto t0 = Clock::now();
        if (io->request(REQ_GET_PARAM, ID_cHDGrateIndex, kWaitParamMs) != TUNE_SUCCESS) {
            std::fprintf(stderr, "query failed\n");
            return 1;
        }
        viaIo.push_back(ms(Clock::now() - t0));
    }
    const std::vector<double> compassReply = compass.replyTimes();

    // 1. Sentences the compass sends on its own, to the host's call.
    compass.clearSentenceWrites();
    for (int id : {tarsel_sim::ID_cHPRrateIndex, tarsel_sim::ID_cCCDrateIndex, tarsel_sim::ID_cHDTrateIndex})
        compass.setRate(id, 15);  // 1200 per minute
    while (host.calls.size() < static_cast<std::size_t>(sentences))
        dispatcher.pumpFor(std::chrono::milliseconds(200));
    for (int id : {tarsel_sim::ID_cHPRrateIndex, tarsel_sim::ID_cCCDrateIndex, tarsel_sim::ID_cHDTrateIndex})
        compass.setRate(id, 0);
    const std::vector<Clock::time_point> writes = compass.sentenceWrites();
    std::vector<double> delays;
    for (std::size_t i = 0; i < std::min(writes.size(), host.calls.size()); ++i)
        delays.push_back(ms(host.calls[i] - writes[i]));
    io.reset();

    // The bare client's round trip on the same line, for comparison.
    std::vector<double> bare;
    platform::SerialPort client;
    if (!client.openNumber(kPort) || !client.configure({19200, 8, platform::Parity::None, 1})) {
        std::fprintf(stderr, "cannot open the bare client\n");
        return 1;
    }
    const std::string query = "#BAA?*7D\r\n";
    for (int i = 0; i < queries; ++i) {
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
        bare.push_back(ms(Clock::now() - t0));
    }

    std::printf("notification delay (last byte written -> host call), %zu sentences:\n", delays.size());
    std::printf("  median %.3f ms   p99 %.3f ms   max %.3f ms   (target p99 <= 2 ms)\n", percentile(delays, 50),
                percentile(delays, 99), percentile(delays, 100));
    std::printf("parameter query round trip, %d queries:\n", queries);
    std::printf("  through CCompassIo median %.3f ms; the compass's own reply time median %.3f ms\n",
                percentile(viaIo, 50), percentile(compassReply, 50));
    std::printf("  overhead median %.3f ms   (target <= 1 ms)\n", percentile(viaIo, 50) - percentile(compassReply, 50));
    std::printf("  (a bare client's round trip on the same line: median %.3f ms)\n", percentile(bare, 50));
    std::printf("idle session: the I/O thread used %.4f ms CPU per second = %.5f %% of a core   (target <= 0.1 %%)\n",
                idleWith.ioThread * 1000.0, idleWith.ioThread * 100.0);
    std::printf("  (whole process, compass thread included: %.4f %% with the session open, %.4f %% without)\n",
                idleWith.process * 100.0, idleWithout * 100.0);
    return 0;
}
