// tarselctl calibrate end to end: the real program, loading the control by
// its ProgID from a private registry, against the compass simulator on a
// virtual port; commands typed on its standard input. Each mode once, the
// output format, the files, the exit statuses.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tarsel_sim/compass_simulator.h"
#include "tarsel_sim/parameters.h"
#include "test_home.h"

using namespace std::chrono_literals;
namespace sim = tarsel_sim;

namespace {

// Port number the simulator opens in SetUp; each run that talks to the compass is pointed at it
// with onPort.
constexpr int kPort = 13;
// Key under the local-machine hive that setting() writes and the offline test reads back, so the
// program started after a setting() call sees the value.
constexpr const char* kKey = "Software\\Tarsel\\Control";

// Splits on each separator with getline, so empty items between two separators are kept but a
// trailing separator adds no empty last item: "a\nb\n" gives two lines and an empty text gives
// none, which the line counts below rely on.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep))
        out.push_back(item);
    return out;
}

// Reads the file as it is at this moment; while the program is still running this can be a partial
// file, which is why records() checks field counts before indexing.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Single quotes make a path with spaces one shell word in the popen and system command lines.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// tarselctl running with its standard input on a pipe and its output in files.
class Tarselctl {
public:
    // Starts the program at once through the shell, with its standard output and standard error
    // going to out.txt and err.txt in dir; popen in write mode hands the test its standard input.
    Tarselctl(const std::filesystem::path& dir, const std::string& args)
        : m_out(dir / "out.txt"), m_err(dir / "err.txt")
    {
        const std::string cmd = quote(TARSELCTL) + " " + args + " >" + quote(m_out) + " 2>" + quote(m_err);
        m_pipe = popen(cmd.c_str(), "w");
    }
    // A test that leaves early through a failed ASSERT still closes the program's input here and
    // waits for it, so no run outlives its test.
    ~Tarselctl()
    {
        if (m_pipe)
            finish();
    }
    void type(const std::string& line)
    {
        // The program reads whole lines, so the newline is needed; the flush pushes the line
        // through the pipe now, otherwise it would wait in the buffer until pclose.
        std::fputs((line + "\n").c_str(), m_pipe);
        std::fflush(m_pipe);
    }
    // Closes standard input and waits for the program to end.
    int finish()
    {
        // Closing the pipe gives the program end of file on standard input, and pclose then waits
        // for it to exit; a run ended by a signal is reported as -1, not as an exit status.
        const int status = pclose(m_pipe);
        // Cleared so the destructor does not close the pipe a second time.
        m_pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return readFile(m_out); }
    std::string err() const { return readFile(m_err); }
    // The tab-separated records of one kind.
    std::vector<std::vector<std::string>> records(const std::string& kind) const
    {
        std::vector<std::vector<std::string>> r;
        // Field 0 is the record kind ("progress", "comp_data", "fit_data"); the header line starts
        // with "#event" and so never matches a kind.
        for (const std::string& line : split(out(), '\n')) {
            auto f = split(line, '\t');
            if (!f.empty() && f[0] == kind)
                r.push_back(f);
        }
        return r;
    }

private:
    std::filesystem::path m_out, m_err;
    std::FILE* m_pipe = nullptr;
};

// Each test gets a registered control, a simulator sending only HDG sentences and a fixed hard
// iron, listening on kPort before the test body runs.
class CalibrateCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program must register the control before any run can load it; a non-zero exit status
        // stops the test.
        ASSERT_EQ(std::system((quote(TARSELCTL) + " register >/dev/null").c_str()), 0);
        // Every sentence rate is set to 0 and then HDG to 8, the values expectRestored checks once
        // a calibration has ended.
        for (int id = sim::ID_cHDGrateIndex; id <= sim::ID_cASCIIrateIndex; ++id)
            sim.setParameter(id, 0);
        sim.setParameter(sim::ID_cHDGrateIndex, 8);
        sim.setHardIron(kHardIron);
        ASSERT_TRUE(sim.start(kPort));
    }
    void setting(const char* name, std::uint32_t v)
    {
        platform::Registry().writeDword(platform::Hive::LocalMachine, kKey, name, v);
    }
    void setting(const char* name, const std::string& v)
    {
        platform::Registry().writeString(platform::Hive::LocalMachine, kKey, name, v);
    }
    std::string onPort(const std::string& args) { return "--port " + std::to_string(kPort) + " " + args; }
    // A calibration changes the compass's sentence rates; after every run, including the failed
    // one that got no results, HDG must be back at 8 and CCD at 0.
    void expectRestored()
    {
        EXPECT_EQ(sim.parameter(sim::ID_cHDGrateIndex), 8);
        EXPECT_EQ(sim.parameter(sim::ID_cCCDrateIndex), 0);
    }

    // The vertical-reference test expects x to be 5000 + (-600) = 4400 when the compass faces
    // north, level.
    const sim::Vec3 kHardIron{-600, 350, 200};
    testkit::ScopedTestHome home;
    sim::CompassSimulator sim;
};

}  // namespace

TEST_F(CalibrateCli, ManualWithCommandsOnStandardInput)
{
    // Written before the run starts so the program picks the value up.
    setting("CalSampleNum", 10);
    sim.setAttitude({0, 0, 0});
    Tarselctl run(home.root(), onPort("calibrate manual"));
    // Samples completed so far: progress records going from 27 back to 20.
    const auto samples = [&] {
        int n = 0;
        std::string prev;
        for (const auto& r : run.records("progress")) {
            if (r.size() > 3 && prev == "CAL_SAMPLE_COLLECT" && r[3] == "CAL_SAMPLE_IGNORE")
                ++n;
            if (r.size() > 3)
                prev = r[3];
        }
        return n;
    };
    // The first progress record shows the compass is in calibration mode and streaming.
    ASSERT_TRUE(testkit::waitUntil([&] { return !run.records("progress").empty(); }, 10s)) << run.err();
    // With no sample taken, the program reports CAL_BAD_COMMAND on standard error and keeps
    // running.
    run.type("finish");  // too early: refused, the run goes on
    ASSERT_TRUE(testkit::waitUntil([&] { return run.err().find("CAL_BAD_COMMAND") != std::string::npos; }));
    int taken = 0;
    // Eight level headings 45 degrees apart spread the points evenly around the circle.
    for (double h : {20.0, 65.0, 110.0, 155.0, 200.0, 245.0, 290.0, 335.0}) {
        sim.setAttitude({h, 0, 0});
        const std::size_t seen = run.records("progress").size();
        // Three new progress records after the turn ensure readings at the new heading have
        // arrived before the sample is asked for.
        ASSERT_TRUE(testkit::waitUntil([&] { return run.records("progress").size() > seen + 2; }));
        // Even steps type an empty line and odd steps "sample" (taken 0 gives "", 1 gives
        // "sample"), so both inputs are shown to take a sample.
        run.type(taken % 2 ? "sample" : "");
        ASSERT_TRUE(testkit::waitUntil([&] { return samples() > taken; }, 5s)) << h;
        ++taken;
    }
    run.type("finish");
    // Typing "finish" produces fit_data once the fit is done; finish() then closes standard input,
    // and the run must exit with 0.
    ASSERT_TRUE(testkit::waitUntil([&] { return !run.records("fit_data").empty(); }, 5s)) << run.err();
    EXPECT_EQ(run.finish(), 0) << run.err();

    const auto comp = run.records("comp_data");
    ASSERT_EQ(comp.size(), 1u);
    // The kind column plus c0 to c27; since field 1 is c0, field 16 is c15 (the new X offset) and
    // field 17 is c16 (the new Y offset).
    ASSERT_EQ(comp[0].size(), 29u);
    EXPECT_NEAR(std::stoi(comp[0][16]), kHardIron.x, 3);  // c15 after the kind column
    EXPECT_NEAR(std::stoi(comp[0][17]), kHardIron.y, 3);
    const auto fit = run.records("fit_data");
    ASSERT_EQ(fit.size(), 1u);
    // The kind column plus f0 to f12; field 8 is f7, the axis ratio, which is 1 when the simulator
    // adds no soft iron.
    EXPECT_EQ(fit[0].size(), 14u);
    EXPECT_NEAR(std::stod(fit[0][8]), 1, 0.01);  // axis ratio: no soft iron
    const auto lines = split(run.out(), '\n');
    // The first output line is the header naming the progress columns; state_name is field 3, the
    // one samples() reads.
    EXPECT_EQ(lines[0], "#event\tms\tstate\tstate_name\treadings\trotation\tgraph_x\tgraph_y\tmag_h");
    expectRestored();
}

TEST_F(CalibrateCli, TumblingIn3DAsJsonWithTheMatrixFile)
{
    const auto matrix = home.dataDir() / "matrix.txt";
    setting("MagCalVectors", 120);
    setting("CalMatrixFile", matrix.string());
    sim.setMotion(sim::MotionScript::tumble(40));
    // The --seconds bound ends the run; with --json each line is one JSON object, progress first
    // and comp_data and fit_data last.
    Tarselctl run(home.root(), onPort("--json calibrate 3d --seconds 60"));
    EXPECT_EQ(run.finish(), 0) << run.err();
    const auto lines = split(run.out(), '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("{\"event\":\"progress\",\"ms\":")) << lines[0];
    EXPECT_NE(lines[0].find("\"state_name\":\"CAL_COLLECT_OK\""), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("{\"event\":\"comp_data\",\"c0\":")) << lines[lines.size() - 2];
    EXPECT_TRUE(lines.back().starts_with("{\"event\":\"fit_data\",\"f0\":1,")) << lines.back();
    const std::string c15 = "\"c15\":";
    const auto at = lines[lines.size() - 2].find(c15);
    ASSERT_NE(at, std::string::npos);
    // stoi stops at the comma after the number, so the substring from just past the key parses c15
    // alone.
    EXPECT_NEAR(std::stoi(lines[lines.size() - 2].substr(at + c15.size())), kHardIron.x, 4);
    const auto m = split(readFile(matrix), '\n');
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(split(m[0], '\t').size(), 13u);  // serial, time, 4 + 7 values
    expectRestored();
}

TEST_F(CalibrateCli, VerticalReferenceStreamsLevelledComponents)
{
    sim.setAttitude({0, 0, 0});
    // --count 3 gives a header and three records, four lines in all after split drops the trailing
    // newline.
    Tarselctl run(home.root(), onPort("calibrate vref --count 3"));
    EXPECT_EQ(run.finish(), 0) << run.err();
    const auto lines = split(run.out(), '\n');
    ASSERT_EQ(lines.size(), 4u) << run.out();
    EXPECT_EQ(lines[0], "#event\tms\tstate\tstate_name\ttan_p\ttan_r\tx\ty\tz");
    const auto r = split(lines[3], '\t');
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[3], "CAL_CALCULATE");
    // Facing north, level: x the horizontal field plus hard iron, z the
    // vertical field (down positive) plus the Z iron and the user Z offset (0).
    EXPECT_NEAR(std::stoi(r[6]), 5000 + kHardIron.x, 20);
    // Field 6 is x and field 8 is z; the 20-count tolerance allows for the simulator's noise on
    // one reading.
    EXPECT_NEAR(std::stoi(r[8]), 8660 + kHardIron.z, 20);
    expectRestored();
}

TEST_F(CalibrateCli, FailuresAndTheirExitStatuses)
{
    // No answer to the set-up's queries.
    sim::Faults silent;
    silent.noReplies = true;
    sim.setFaults(silent);
    Tarselctl setup(home.root(), onPort("calibrate continuous"));
    // Exit status 4 means the calibration failed; the message names the set-up step that got no
    // reply.
    EXPECT_EQ(setup.finish(), 4);
    EXPECT_TRUE(setup.err().starts_with("CAL_SETUP_ERR: StartCalibrate: Problem putting compass into Calibrate mode"))
        << setup.err();
    // Faults are cleared before the next case so only the first run is silent.
    sim.setFaults({});

    // A compass that never turns: no results in time, and the compass is put back.
    sim.setAttitude({0, 0, 0});
    Tarselctl still(home.root(), onPort("calibrate continuous --seconds 2"));
    EXPECT_EQ(still.finish(), 4);
    EXPECT_NE(still.err().find("no results within 2 s"), std::string::npos) << still.err();
    expectRestored();

    // Exit status 2 for an unknown mode and 1 for an offline file that cannot be read; the offline
    // run needs no port.
    Tarselctl usage(home.root(), onPort("calibrate spin"));
    EXPECT_EQ(usage.finish(), 2);
    Tarselctl missing(home.root(), "calibrate offline " + quote((home.root() / "none.txt").string()));
    EXPECT_EQ(missing.finish(), 1);
    EXPECT_NE(missing.err().find("cannot read"), std::string::npos);
}

TEST_F(CalibrateCli, OfflineProcessingNeedsNoCompass)
{
    const auto raw = home.root() / "raw.txt";
    const auto results = home.dataDir() / "results.txt";
    setting("CalResultsFile", results.string());
    {
        std::ofstream out(raw);
        // 400 points on a circle of radius 5000 centred on (321, -123), one record per line as
        // tanP tanR magX magY magZ, with magZ cycling through 8000, 8001 and 8002.
        for (int i = 0; i < 400; ++i) {
            const double a = 2 * std::numbers::pi * i / 400;
            out << 0 << ' ' << 0 << ' ' << std::lround(5000 * std::cos(a) + 321) << ' '
                << std::lround(5000 * std::sin(a) - 123) << ' ' << 8000 + (i % 3) << '\n';
        }
    }
    sim.stop();  // no compass at all
    Tarselctl run(home.root(), "calibrate offline " + quote(raw.string()));
    EXPECT_EQ(run.finish(), 0) << run.err();
    const auto comp = run.records("comp_data");
    ASSERT_EQ(comp.size(), 1u);
    // Compared as exact strings: the circle's centre is recovered to the count.
    EXPECT_EQ(comp[0][16], "321");
    EXPECT_EQ(comp[0][17], "-123");
    // The results file has one line per input record.
    EXPECT_EQ(split(readFile(results), '\n').size(), 400u);
    // The registry keeps what it had: the file was named for this run only.
    std::string value;
    // The file name given for this run must not have been stored as a setting.
    EXPECT_NE(platform::Registry().readString(platform::Hive::LocalMachine, kKey, "CalRawDataFile", value),
              platform::RegResult::Ok);
}

// Offline processing refuses nonsense and says why; records past the
// engine's limit are reported; a results file that cannot be written fails
// the run. Each case: the file's text, the exit status, what standard error says.
TEST_F(CalibrateCli, OfflineProcessingRefusesNonsenseAndSaysWhy)
{
    sim.stop();
    std::string turn;
    for (int i = 0; i < 400; ++i) {
        const double a = 2 * std::numbers::pi * i / 400;
        turn += "0 0 " + std::to_string(std::lround(5000 * std::cos(a) + 321)) + " " +
                std::to_string(std::lround(5000 * std::sin(a) - 123)) + " 8000\n";
    }
    std::string long200k;
    long200k.reserve(200000 * 12);
    for (int i = 0; i < 200; ++i)
        long200k += turn.substr(0, turn.size());  // 80 000 records
    long200k += long200k + long200k.substr(0, long200k.size() / 2);  // 200 000
    struct Case {
        const char* name;
        std::string text;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", 4, "too few records: 0 read, at least"},
        {"one record", "1 2 3 4 5\n", 4, "too few records: 1 read, at least"},
        {"random bytes", "\x13\x87zq\x01 9 9 9 9\n", 4, "line 1: \"??zq?\" is not a whole number"},
        {"header line", "tanP tanR magX magY magZ\n" + turn, 4, "line 1: \"tanP\" is not a whole number"},
        {"commas", "1,2,3,4,5\n", 4, "line 1: \"1,2,3,4,5\" is not a whole number"},
        {"nan mid-file", turn.substr(0, 120) + "0 0 nan 1 1\n" + turn, 4, "is not a whole number"},
        {"huge value", "0 0 1e30 1 1\n", 4, "line 1: \"1e30\" is not a whole number"},
        {"cut short", turn + "1 2 3\n", 4, "line 401: the record has 3 of its 5 values"},
        {"all the same", std::string() + [] { std::string s; for (int i = 0; i < 50; ++i) s += "0 0 100 100 100\n"; return s; }(), 4, "gave no fit"},
        {"200000 records", long200k, 0, "used the first 1700 of 200000 records"},
    };
    const auto raw = home.root() / "raw.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Binary mode writes the case's bytes exactly as they are.
        std::ofstream(raw, std::ios::binary) << c.text;
        Tarselctl run(home.root(), "calibrate offline " + quote(raw.string()));
        EXPECT_EQ(run.finish(), c.status) << run.err();
        EXPECT_NE(run.err().find(c.says), std::string::npos) << run.err();
        // A comp_data record appears only when the run succeeds.
        EXPECT_EQ(run.records("comp_data").size(), c.status == 0 ? 1u : 0u);
    }

    // A results file that cannot be written: the results are still shown, and the run fails.
    std::ofstream(raw) << turn;
    // A path in a directory that does not exist: the results are still printed, but the run exits
    // with 4.
    setting("CalResultsFile", (home.root() / "no-such-dir" / "results.txt").string());
    Tarselctl run(home.root(), "calibrate offline " + quote(raw.string()));
    EXPECT_EQ(run.finish(), 4);
    EXPECT_NE(run.err().find("cannot write the results file"), std::string::npos) << run.err();
    EXPECT_EQ(run.records("comp_data").size(), 1u);
}
