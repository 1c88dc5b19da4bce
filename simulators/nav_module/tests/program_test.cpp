// The nav-module-sim program as a person runs it: it registers its port,
// takes commands on standard input, and unregisters the port on Ctrl+C.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module_output.h"
#include "platform/port_map.h"
#include "platform/serial_port.h"
#include "test_home.h"

// Runs the simulator program as a child process, feeding its standard input and capturing its
// standard output and error, then checks its exit code, what it printed and the port map. launch
// spawns the child and returns the parent's pipe ends. finish must be called once for each child:
// it reads output until end of file, then reaps the child and closes both ends. The serving test
// sends a request on the virtual port and a command on standard input, collects both answers, then
// interrupts the program and expects its port to leave the map.
extern char** environ;

using namespace std::chrono_literals;
using namespace simtest;

namespace {

struct Child {
    pid_t pid = -1;
    int input = -1;   // the program's standard input
    int output = -1;  // its standard output and error
};

// In the child, descriptor 0 becomes the read end of `in`, and descriptors 1 and 2 both become the
// write end of `out`; the parent's ends are closed there so each pipe can reach end of file.
Child launch(const std::vector<std::string>& args)
{
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    std::string program = SIM_PROGRAM;
    argv.push_back(program.data());
    // argv needs non-const char pointers, so the arguments are copied into a local vector that
    // lives until posix_spawn has returned.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child run;
    EXPECT_EQ(posix_spawn(&run.pid, SIM_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent has already closed the child's ends, so reading output returns 0 once the child
    // exits instead of waiting on a write end the parent still holds.
    run.input = in[1];
    run.output = out[0];
    return run;
}

// Waits for the program to end; its exit status and everything it printed.
std::pair<int, std::string> finish(Child& run)
{
    std::string text;
    char buf[512];
    // Output is drained before waitpid, so a child that prints more than a pipe buffer holds never
    // blocks while the test waits for it.
    for (ssize_t n; (n = ::read(run.output, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    ::close(run.output);
    if (run.input >= 0)
        ::close(run.input);
    // A child ended by a signal rather than by exit reports -1, which fails the tests that expect
    // 0.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace

TEST(Program, HelpAndBadOptions)
{
    Child help = launch({"--help"});
    auto [code, text] = finish(help);
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("Usage: nav-module-sim"), std::string::npos);
    EXPECT_NE(text.find("--port N"), std::string::npos);

    // Every one of these argument sets must make the program exit with code 2 and print a message
    // that starts with its name.
    const std::vector<std::vector<std::string>> bads = {
        {"--bogus"},         {"--baud", "1200"},      {"--port"},
        {"--lat", "north"},  {"--every", "xyz:5"},    {"--every", "reset:100"},
        {"--comp-time-limit", "-1"},
    };
    for (const std::vector<std::string>& bad : bads) {
        Child run = launch(bad);
        auto [badCode, badText] = finish(run);
        EXPECT_EQ(badCode, 2) << bad[0];
        EXPECT_NE(badText.find("nav-module-sim: "), std::string::npos) << badText;
    }
}

TEST(Program, ServesItsPortUntilInterruptedAndThenUnregistersIt)
{
    testkit::ScopedTestHome home;
    constexpr int kPort = 6;
    Child run = launch({"--port", std::to_string(kPort), "--orient-interval", "0", "--nmea-interval", "0",
                      "--wmm-file", WMM_FILE, "--serial", "4321"});
    // The port is opened only after the map lists it as Virtual; opening it earlier could fail.
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return platform::PortMap::describe(kPort).source == platform::PortSource::Virtual; }));

    platform::SerialPort port;
    ASSERT_TRUE(port.openNumber(kPort));
    ASSERT_TRUE(port.configure({9600, 8, platform::Parity::None, 1}));
    port.purge(platform::PurgeWhat::Receive);

    // A request from the port, and a command typed on its standard input.
    std::size_t written = 0;
    const Bytes ask = request(195);
    ASSERT_TRUE(port.write(ask.data(), ask.size(), written));
    const std::string typed = "rmc\n";
    ASSERT_EQ(::write(run.input, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

    // The module's power-up message may come too, if it started after the port was registered.
    Bytes got;
    std::vector<Frame> answers;
    const auto end = std::chrono::steady_clock::now() + 3s;
    // Everything received so far is parsed again on each pass, because a frame may be split across
    // reads. Frames with id 68 are dropped, so an optional power-up message is not counted as an
    // answer.
    while (answers.size() < 2 && std::chrono::steady_clock::now() < end) {
        port.wait(100ms);
        std::uint8_t buf[256];
        std::size_t n = 0;
        ASSERT_TRUE(port.read(buf, sizeof buf, n));
        got.insert(got.end(), buf, buf + n);
        answers.clear();
        for (const Frame& f : parse(got).frames)
            if (f.id != 68)
                answers.push_back(f);
    }
    ASSERT_EQ(answers.size(), 2u);
    std::vector<int> ids = {answers[0].id, answers[1].id};
    // The two answers may arrive in either order, so their ids are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{113, 195}));
    for (const Frame& f : answers) {
        if (f.id == 195) {
            // The answer to request 195 must carry the --serial value, 4321, in its field at
            // offset 6.
            EXPECT_EQ(f.i32(6), 4321);
        }
    }
    port.close();

    // SIGINT must end the program with exit code 0, after it has logged the typed command and the
    // removal of its port.
    ASSERT_EQ(::kill(run.pid, SIGINT), 0);
    auto [code, text] = finish(run);
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("sent DRMC"), std::string::npos) << text;
    EXPECT_NE(text.find("unregistered"), std::string::npos) << text;
    EXPECT_NE(platform::PortMap::describe(kPort).source, platform::PortSource::Virtual);
}

TEST(Program, MissingCoefficientFileIsReportedButTheModuleRuns)
{
    testkit::ScopedTestHome home;
    // A coefficient file that does not exist must not stop the program: it still registers port 7,
    // and quit on standard input ends it with code 0.
    Child run = launch({"--port", "7", "--wmm-file", "/no/such/file.COF", "--orient-interval", "0"});
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return platform::PortMap::describe(7).source == platform::PortSource::Virtual; }));
    const std::string quit = "quit\n";
    ASSERT_EQ(::write(run.input, quit.data(), quit.size()), static_cast<ssize_t>(quit.size()));
    auto [code, text] = finish(run);
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("/no/such/file.COF"), std::string::npos) << text;
    EXPECT_NE(text.find("WMM requests will be refused"), std::string::npos) << text;
}
