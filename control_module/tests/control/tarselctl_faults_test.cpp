// tarselctl against every fault switch of the simulated compass: the real
// tarsel-sim program with the switch, the real tarselctl, one row per
// switch. Each row is the contract for what a user sees: the exit status
// and, where a value is printed, that it is the right one.

#include <gmock/gmock.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"
#include "tarsel/enums.h"
#include "test_home.h"

using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace tarsel::test {
namespace {

constexpr int kPort = 41;

// tarsel-sim as a subprocess, registered as kPort until it is destroyed.
class SimProgram {
public:
    explicit SimProgram(const std::vector<std::string>& args)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::vector<std::string> all = {TARSEL_SIM_PROGRAM, "--port", std::to_string(kPort)};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(TARSEL_SIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Ready once the banner is out.
        std::string printed;
        const auto end = std::chrono::steady_clock::now() + 10s;
        char buf[512];
        while (std::chrono::steady_clock::now() < end && printed.find("Ctrl+C") == std::string::npos) {
            pollfd p {out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                printed.append(buf, static_cast<std::size_t>(n));
            }
        }
        m_ready = printed.find("Ctrl+C") != std::string::npos;
        m_out = out[0];
    }
    ~SimProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ready = false;
};

struct Step {
    std::vector<std::string> args;  // tarselctl's, after "--port 41"
    int exitCode;
    std::string says;               // on standard output (status 0) or standard error
    std::chrono::milliseconds pauseBefore {0};
    std::function<void(const ProcessResult&)> check = {};
};

struct FaultRow {
    const char* name;
    std::vector<std::string> simArgs;
    std::vector<Step> steps;
};

// The value column of `get`'s one record.
std::string printedValue(const ProcessResult& r)
{
    const auto lines = splitLines(r.out);
    return lines.size() == 2 && splitTabs(lines[1]).size() == 3 ? splitTabs(lines[1])[2] : "?";
}

void expectValue(const ProcessResult& r, const std::string& value) { EXPECT_EQ(printedValue(r), value) << r.out; }

// The `heading` row of `average CCD`: avg, max, min, six_std_dev.
std::vector<long> headingRow(const ProcessResult& r)
{
    for (const std::string& line : splitLines(r.out)) {
        const auto f = splitTabs(line);
        if (f.size() == 5 && f[0] == "heading")
            return {std::atol(f[1].c_str()), std::atol(f[2].c_str()), std::atol(f[3].c_str()), std::atol(f[4].c_str())};
    }
    return {};
}

class TarselctlFaults : public ::testing::TestWithParam<FaultRow> {
protected:
    void SetUp() override
    {
        const ProcessResult r = runProcess({TARSELCTL, "register"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    testkit::ScopedTestHome home;
};

TEST_P(TarselctlFaults, ExitStatusAndPrintedValues)
{
    const FaultRow& row = GetParam();
    SimProgram sim(row.simArgs);
    ASSERT_TRUE(sim.ready());
    for (const Step& step : row.steps) {
        std::this_thread::sleep_for(step.pauseBefore);  // the scenario's own timing, not a wait for something
        std::vector<std::string> argv = {TARSELCTL, "--port", std::to_string(kPort)};
        argv.insert(argv.end(), step.args.begin(), step.args.end());
        const auto started = std::chrono::steady_clock::now();
        const ProcessResult r = runProcess(argv, 30s);
        const auto took = std::chrono::steady_clock::now() - started;
        SCOPED_TRACE(::testing::PrintToString(step.args));
        EXPECT_EQ(r.exitCode, step.exitCode) << r.out << r.err;
        if (step.exitCode == 0)
            EXPECT_THAT(r.out, HasSubstr(step.says)) << r.err;
        else {
            EXPECT_THAT(r.err, HasSubstr(step.says));
            // What a stream printed before the end stands; a failed read prints no value.
            const bool streams = step.args[0] == "stream" || step.args[0] == "calibrate";
            if (!streams) {
                EXPECT_EQ(r.out, "") << "a failed command prints no value";
            }
        }
        // Nothing waits out a time-out longer than its own.
        EXPECT_LT(took, 10s);
        if (step.check)
            step.check(r);
    }
}

const std::string kRateIndex = "ID_cHDGrateIndex";  // the simulator's factory value is 8

INSTANTIATE_TEST_SUITE_P(
    Switches, TarselctlFaults,
    ::testing::Values(
        FaultRow {"none", {}, {
            {{"get", kRateIndex}, 0, kRateIndex, 0ms, [](const ProcessResult& r) { expectValue(r, "8"); }},
            {{"get", "ID_iVariation"}, 0, "ID_iVariation", 0ms, [](const ProcessResult& r) { expectValue(r, "0"); }}}},
        // A late reply is not the next request's answer.
        FaultRow {"slow_replies_3000", {"--slow-replies", "3000"}, {
            {{"get", kRateIndex}, TUNE_TIMEOUT, "did not answer in time"},
            {{"get", "ID_iVariation"}, TUNE_TIMEOUT, "did not answer in time", 1600ms},
            {{"version"}, TUNE_TIMEOUT, "did not answer in time"},
            {{"rate", "HDG"}, TUNE_TIMEOUT, "did not answer in time", 1600ms}}},
        FaultRow {"slow_replies_300", {"--slow-replies", "300"}, {
            {{"get", kRateIndex}, 0, kRateIndex, 0ms, [](const ProcessResult& r) { expectValue(r, "8"); }}}},
        // A refused read is the error of its digit, never 0.
        FaultRow {"error_replies_8", {"--error-replies", "8"}, {
            {{"get", kRateIndex}, TUNE_EE_ERROR, "TUNE_EE_ERROR"},
            {{"rate", "HDG"}, TUNE_EE_ERROR, "TUNE_EE_ERROR"},
            {{"set", kRateIndex, "3"}, TUNE_EE_ERROR, "TUNE_EE_ERROR"},
            {{"version"}, TUNE_EE_ERROR, "TUNE_EE_ERROR"}}},
        FaultRow {"error_replies_6", {"--error-replies", "6"}, {
            {{"get", kRateIndex}, TUNE_WR_PROT, "write-protected"},
            {{"set", kRateIndex, "3"}, TUNE_WR_PROT, "write-protected"}}},
        FaultRow {"no_replies", {"--no-replies"}, {
            {{"get", kRateIndex}, TUNE_TIMEOUT, "did not answer in time"},
            {{"query", "HDT"}, TUNE_TIMEOUT, "did not answer in time"}}},
        // Only garbled replies: still a time-out, and it says what came.
        FaultRow {"bad_checksum_1", {"--bad-checksum", "1"}, {
            {{"get", kRateIndex}, TUNE_TIMEOUT, "with bad checksums arrived)"}}},
        FaultRow {"missing_lf_1", {"--missing-lf", "1"}, {
            {{"get", kRateIndex}, TUNE_TIMEOUT, "did not answer in time"}}},
        FaultRow {"garbage_1", {"--garbage", "1"}, {
            {{"get", kRateIndex}, 0, kRateIndex, 0ms, [](const ProcessResult& r) { expectValue(r, "8"); }},
            {{"stats"}, 0, "frames"}}},
        FaultRow {"unknown_1", {"--unknown", "1"}, {
            {{"get", kRateIndex}, 0, kRateIndex, 0ms, [](const ProcessResult& r) { expectValue(r, "8"); }}}},
        // The alert bits reach the host in the first status byte.
        FaultRow {"alert_3f", {"--alert", "0x3F"}, {
            {{"version"}, 0, ",7F*"}}},
        // Restarts silence the compass for a while; the session goes on.
        FaultRow {"restart_every_1", {"--restart-every", "1"}, {
            {{"stats", "--seconds", "2.5"}, 0, "frames\tunknown\tbad_checksum\torphan_chars"}}},
        // A vanished port is reported at once, and as such, by every command.
        FaultRow {"hang_up_average", {"--hang-up-after", "1"}, {
            {{"average", "CCD", "50"}, TUNE_THREAD_EXIT_ERROR, "the port went away"}}},
        FaultRow {"hang_up_stream", {"--hang-up-after", "1"}, {
            {{"stream", "--seconds", "8"}, TUNE_THREAD_EXIT_ERROR, "the port went away"}}},
        FaultRow {"hang_up_stats", {"--hang-up-after", "1"}, {
            {{"stats", "--seconds", "8"}, TUNE_THREAD_EXIT_ERROR, "the port went away"}}},
        FaultRow {"hang_up_log", {"--hang-up-after", "1"}, {
            {{"log", "--seconds", "8"}, TUNE_THREAD_EXIT_ERROR, "the port went away"}}},
        FaultRow {"hang_up_calibrate", {"--hang-up-after", "1"}, {
            {{"calibrate", "continuous", "--seconds", "8"}, TUNE_THREAD_EXIT_ERROR, "the port went away"}}},
        // Near north the heading averages to north.
        FaultRow {"near_north", {"--heading", "0", "--noise", "30"}, {
            {{"average", "CCD", "30"}, 0, "heading", 0ms, [](const ProcessResult& r) {
                 const auto h = headingRow(r);
                 ASSERT_EQ(h.size(), 4u) << r.out;
                 EXPECT_TRUE(h[0] <= 20 || h[0] >= 3580) << "average " << h[0];
                 EXPECT_LT(h[3], 300) << "six sigma " << h[3];
             }}}},
        FaultRow {"usage", {}, {
            {{"--baud", "1234", "version"}, 2, "--baud must be 2400, 4800, 9600 or 19200"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarsel::test
