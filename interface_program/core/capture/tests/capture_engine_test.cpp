// The capture engine: starting and stopping, the file series, count limits,
// the reminders, the [Capture] lines, and files that cannot be written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "core/capture/capture_engine.h"
#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/testing/test_files.h"
#include "core/texts/messages.h"
#include "core/texts/text_store.h"
#include "platform/clock.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// The stamp function passed to the engine always returns this text, so expected lines can be built
// with line().
constexpr const char* kStamp = "3/5/24 2:07:09 PM";

// Logs every captureStateChanged value in order, so tests can check that each start and stop was
// announced, including stops the engine makes by itself.
struct Recorder final : CaptureObserver {
    void captureStateChanged(bool on) override { states.push_back(on); }
    void captureEntriesChanged() override { ++entryChanges; }
    std::vector<bool> states;
    int entryChanges = 0;
};

class CaptureEngineTest : public ::testing::Test {
protected:
    // Sets up one unit in run mode with radix 1, tenths and nonzero rates. The Reminders test
    // changes these fields before building its engine.
    CaptureEngineTest()
    {
        TextError error;
        m_store.load(SHIPPED_TEXT_STORE, error);
        m_messages.setProgramTitle("Tarsel");
        m_units[0].state.operatingMode = kModeRun;
        m_units[0].state.radix = 1;
        m_units[0].state.anglesX10 = true;
        m_units[0].state.rates = {60, 60, 60, 300, 60, 60, 60};
        m_dir = m_home.dataDir() / "CapturedData";
        fs::create_directories(m_dir);
        // Points every type's default file into the test's data directory; engine() then lays the
        // [Capture] text over these defaults.
        m_specs.setDefaults(m_dir, {"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"});
    }

    // Reads [Capture] as start-up does, then builds the engine.
    CaptureEngine& engine(const std::string& captureSection)
    {
        // The file must be written before m_specs.read so the specs pick up this section. Judging
        // by these tests, an entry's fields are: enabled, count limit, append, series length,
        // series index and file.
        writeFile(m_config.path(), "[Capture]\n" + captureSection);
        m_specs.read(m_config);
        m_engine = std::make_unique<CaptureEngine>(CaptureEngine::Deps{
            m_specs, m_config, m_messages, m_units, m_state, m_clock, [](auto) { return std::string(kStamp); }});
        // The observer is attached after construction, so m_observer.states records only the
        // starts and stops that follow.
        m_engine->addObserver(&m_observer);
        return *m_engine;
    }
    // Mirrors captureLine for a single joined field string.
    std::string line(const std::string& fields) { return fields + "\t" + kStamp + "\r\n"; }
    // Dereferences the result of byBit without a check, so the bit must name a known type.
    CaptureSpec& entry(int bit) { return *m_specs.byBit(bit); }

    testkit::ScopedTestHome m_home;
    fs::path m_dir;
    ConfigFile m_config{m_home.configDir() / "Vantor32.INI"};
    TextStore m_store;
    ScriptedMessages m_boxes;
    Messages m_messages{m_boxes, m_store};
    std::vector<UnitSlot> m_units = std::vector<UnitSlot>(1);
    ProgramState m_state;
    platform::ManualClock m_clock{0};
    CaptureSpecs m_specs;
    Recorder m_observer;
    std::unique_ptr<CaptureEngine> m_engine;
};

TEST_F(CaptureEngineTest, SeriesOfThreeFilesWrapsToTheFirst)
{
    // A series of three starting at slot 1 and not appending: runs 0 to 3 write HDG-1, HDG-2,
    // HDG-3 and then wrap to HDG-1, which is rewritten from empty.
    CaptureEngine& e = engine("HDG=1,0,0,3,1," + (m_dir / "HDG.txt").string() + "\n");
    const std::string files[] = {"HDG-1.txt", "HDG-2.txt", "HDG-3.txt", "HDG-1.txt"};
    for (int run = 0; run < 4; ++run) {
        ASSERT_TRUE(e.startCapture()) << "run " << run;
        EXPECT_EQ(e.openFile(kBitHDG), m_dir / files[run]) << "run " << run;
        // Heading 100 + run in tenths gives "10.0" for run 0 up to "10.3" for run 3, so each file
        // shows which run wrote it.
        e.captureSentence(HdgData{static_cast<std::int16_t>(100 + run), 0, 0, 0}, false);
        e.stopCapture();
        EXPECT_EQ(readFile(m_dir / files[run]), line("10." + std::to_string(run) + "\t0.0\tE\t0.0\tE"))
            << "run " << run << ": the file starts afresh";
        if (run == 0) {
            EXPECT_EQ(m_config.read("Capture", "HDG"), "1,0,0,3,2," + (m_dir / "HDG.txt").string())
                << "the entry names the slot the next capture uses";
        }
    }
    // Each of the four runs contributes one true at start and one false at stop.
    EXPECT_EQ(m_observer.states, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    EXPECT_EQ(m_boxes.count(), 0u);
}

TEST_F(CaptureEngineTest, AppendKeepsWhatIsThere)
{
    writeFile(m_dir / "hpr.log", "earlier\r\n");
    CaptureEngine& e = engine("HPR=1,0,1,5,1," + (m_dir / "hpr.log").string() + "\n");
    ASSERT_TRUE(e.startCapture());
    EXPECT_EQ(entry(kBitHPR).nextPos, 10);
    // Roll carries status 'L', so its value box is empty and the line ends "\t\tL".
    e.captureSentence(HprData{905, 'N', -3, 'N', 125, 'L'}, false);
    // Each line is in the file as soon as it is written, before any close.
    EXPECT_EQ(readFile(m_dir / "hpr.log"), "earlier\r\n" + line("90.5\tN\t-0.3\tN\t\tL"));
    e.stopCapture();
    EXPECT_EQ(m_config.read("Capture", "HPR"), "1,0,1,5,1," + (m_dir / "hpr.log").string())
        << "an appending entry has no series to move on";
}

TEST_F(CaptureEngineTest, CountLimitStopsTheTypeAndThenCapture)
{
    // HDT has a count limit of 10 and XDR a limit of 0, which these checks show to mean no limit.
    CaptureEngine& e = engine("HDT=1,10,0,5,1," + (m_dir / "HDT.txt").string() + "\nXDR=1,0,0,5,1," +
                              (m_dir / "XDR.txt").string() + "\n");
    ASSERT_TRUE(e.startCapture());
    // Twelve sentences are sent so that the two past the limit can be seen to be dropped.
    for (int i = 0; i < 12; ++i)
        e.captureSentence(HdtData{static_cast<std::int16_t>(i), 0}, false);
    std::istringstream hdt(readFile(m_dir / "HDT-1.txt"));
    int lines = 0;
    for (std::string l; std::getline(hdt, l);)
        ++lines;
    EXPECT_EQ(lines, 10) << "no HDT line after the tenth";
    EXPECT_TRUE(e.isCapturing()) << "XDR is still being captured";
    EXPECT_EQ(m_specs.activeTypes, kBitXDR);
    // XDR is still written after HDT has dropped out of activeTypes.
    e.captureSentence(XdrData{1, 2, 0, 0, 0, 0, 3}, false);
    e.stopCapture();
    EXPECT_EQ(m_specs.activeTypes, kBitHDT | kBitXDR) << "stopping restores the configured set";

    // HDT alone: its tenth line ends capture.
    m_specs.enabledTypes = kBitHDT;
    ASSERT_TRUE(e.startCapture());
    // The first stop moved the series index on, so this run writes HDT-2 rather than HDT-1.
    EXPECT_EQ(e.openFile(kBitHDT), m_dir / "HDT-2.txt") << "the next start captures HDT again";
    for (int i = 0; i < 10; ++i)
        e.captureSentence(HdtData{static_cast<std::int16_t>(i), 0}, false);
    // With HDT the only active type, reaching its limit ends capture as a whole.
    EXPECT_FALSE(e.isCapturing());
    EXPECT_EQ(m_observer.states.back(), false) << "windows learn that capture stopped by itself";
    // Sent after capture stopped, so it must not add to the file. Headings 0 to 9 tenths each give
    // three characters, as "0.0" does, which lets the size stand for ten lines.
    e.captureQueried(HdtData{5, 0});
    EXPECT_EQ(readFile(m_dir / "HDT-2.txt").size(), 10 * line("0.0").size());
}

TEST_F(CaptureEngineTest, QueriedSentencesFollowTheAngleRule)
{
    m_units[0].state.angleUnits = kAngleMils;
    CaptureEngine& e = engine("HDG=1,0,1,5,1," + (m_dir / "HDG.txt").string() + "\n");
    e.captureQueried(HdgData{1600, 0, 0, 0});  // capture off: nothing
    ASSERT_TRUE(e.startCapture());
    e.captureSentence(HdgData{1600, 0, 0, 0}, false);
    e.captureQueried(HdgData{1600, 0, 0, 0});
    // The same sentence gives "160.0" unsolicited and "1600" queried, because the unit reports
    // mils.
    EXPECT_EQ(readFile(m_dir / "HDG.txt"), line("160.0\t0.0\tE\t0.0\tE") + line("1600\t0\tE\t0\tE"));
}

TEST_F(CaptureEngineTest, NothingEnabledDoesNotStart)
{
    // HDG is listed as disabled and every other type keeps its default; the start finds none of
    // them enabled.
    CaptureEngine& e = engine("HDG=0,0,0,5,1\n");
    EXPECT_FALSE(e.startCapture());
    EXPECT_FALSE(e.isCapturing());
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Capturing is not enabled for any types of sentences.  (See Serial Output Tab "
                                   "of Tune dialog to enable capturing.)");
    EXPECT_TRUE(m_observer.states.empty());

    // Enabled in the tune window since: the next start takes it.
    m_specs.enabledTypes = kBitHDG;
    // enabledTypes is read at each start, so a change made after construction takes effect.
    EXPECT_TRUE(e.startCapture());
}

TEST_F(CaptureEngineTest, Reminders)
{
    struct Case {
        const char* name;
        int mode;
        long hprRate;
        const char* text;  // nullptr: no box
        MessageIcon icon;
    };
    // Each case sets the mode and HPR's rate: stop mode brings the strobe reminder, and a zero
    // rate lists HPR as a type that must be queried. HDG keeps its nonzero rate and is never
    // listed.
    const Case cases[] = {
        {"sending", kModeRun, 300, nullptr, MessageIcon::None},
        {"strobe mode", kModeStop, 300,
         "REMINDER:  With the unit in Strobe mode, you must query for each sentence to be recorded.",
         MessageIcon::Information},
        {"HPR switched off", kModeRun, 0,
         "REMINDER:  When recording sentences that are not turned on (see list below), you must query for each "
         "sentence to be recorded.\n\tHPR\n",
         MessageIcon::Warning},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        m_units[0].state.operatingMode = c.mode;
        m_units[0].state.setRate(NmeaType::HPR, c.hprRate);
        // The engine is rebuilt for every case so that each start sees that case's unit state.
        CaptureEngine& e = engine("HPR=1,0,0,5,1\nHDG=1,0,0,5,1\n");
        EXPECT_TRUE(e.startCapture()) << c.name << ": capture starts in any case";
        if (!c.text) {
            EXPECT_EQ(m_boxes.count(), 0u) << c.name;
        } else {
            ASSERT_EQ(m_boxes.count(), 1u) << c.name;
            EXPECT_EQ(m_boxes.last().text, c.text) << c.name;
            EXPECT_EQ(m_boxes.last().icon, c.icon) << c.name;
        }
        e.stopCapture();
    }
}

TEST_F(CaptureEngineTest, FilesThatCannotBeCreatedKeepCaptureOff)
{
    // The "gone" directory never exists, so opening this file fails with "No such file or
    // directory".
    const fs::path missing = m_dir / "gone" / "HDT.txt";
    CaptureEngine& e = engine("HDT=1,0,1,5,1," + missing.string() + "\nHDG=1,0,0,5,1," + (m_dir / "HDG.txt").string() +
                              "\n");
    // One file failing keeps capture off even though HDG's file could have been opened, and the
    // box names only the file that failed.
    EXPECT_FALSE(e.startCapture());
    EXPECT_FALSE(e.isCapturing());
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Error creating file(s) to hold captured sentences:\n\t" + missing.string() +
                                       "  (No such file or directory)\n");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);
    EXPECT_TRUE(m_observer.states.empty());
    e.captureSentence(HdgData{}, false);  // nothing open, nothing written
}

// ---- a disk that fills up -------------------------------------------------------

// What one capture saw on a directory that takes `room` bytes. Runs in a
// child process (which may mount its own small file system, or limit its
// file size) and reports back as text.
struct FullDiskReport {
    std::string how;  // "tmpfs", "file-size limit", or why neither could be set up
    std::vector<std::string> boxes;
    std::string hdg, xdr;  // the files' contents at the end
    bool capturing = false;
    int activeTypes = 0;
};

// Joins the fields with the 0x1F separator. The bool streams as 0 or 1, which deserialise compares
// with "1".
std::string serialise(const FullDiskReport& r)
{
    std::ostringstream out;
    out << r.how << '\x1f' << r.capturing << '\x1f' << r.activeTypes << '\x1f' << r.hdg << '\x1f' << r.xdr;
    for (const std::string& b : r.boxes)
        out << '\x1f' << b;
    return out.str();
}

FullDiskReport deserialise(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, '\x1f'))
        parts.push_back(part);
    FullDiskReport r;
    // With fewer than five parts, for example when the child wrote nothing, the default report
    // comes back with an empty `how`, and the test's ASSERT on `how` then fails.
    if (parts.size() < 5)
        return r;
    r.how = parts[0];
    r.capturing = parts[1] == "1";
    r.activeTypes = std::stoi(parts[2]);
    r.hdg = parts[3];
    r.xdr = parts[4];
    r.boxes.assign(parts.begin() + 5, parts.end());
    return r;
}

bool writeText(const char* path, const std::string& text)
{
    // Opens without O_CREAT, so the file must already exist, as the /proc files used here do. The
    // whole text goes in one write, and a short write counts as failure.
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A private mount namespace with a 16 KiB tmpfs on `dir` (needs user namespaces).
bool mountSmallTmpfs(const fs::path& dir)
{
    // VANTOR_TEST_NO_TMPFS=1 tries the file-size limit where tmpfs would work.
    if (std::getenv("VANTOR_TEST_NO_TMPFS"))
        return false;
    // The ids are read before unshare, because until the maps are written the new namespace shows
    // unmapped ids.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Linux requires setgroups to be denied before an unprivileged process may write gid_map; the
    // result of this write is not checked.
    writeText("/proc/self/setgroups", "deny");
    // Maps root inside the namespace onto the caller's own uid and gid, one id each.
    if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    // A 16 KiB tmpfs makes HDG's writes fail once the file system is full.
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") == 0;
}

// Captures HDG into the small directory until it is full, and XDR beside
// it (on another file system), which goes on alone.
FullDiskReport captureUntilFull(const fs::path& dir, bool tmpfs)
{
    FullDiskReport r;
    r.how = tmpfs ? "tmpfs" : "file-size limit";
    testkit::ScopedTestHome home;
    ConfigFile config(home.configDir() / "Vantor32.INI");
    // HDG goes into the small directory, while XDR goes one level up with a count limit of 3, so
    // XDR is unaffected by the full directory.
    writeFile(config.path(), "[Capture]\nHDG=1,0,0,5,1," + (dir / "HDG.txt").string() + "\nXDR=1,3,0,5,1," +
                                 (dir.parent_path() / "XDR.txt").string() + "\n");
    TextStore store;
    TextError error;
    store.load(SHIPPED_TEXT_STORE, error);
    ScriptedMessages boxes;
    Messages messages(boxes, store);
    std::vector<UnitSlot> units(1);
    units[0].state.rates = {60, 60, 60, 60, 60, 60, 60};
    units[0].state.operatingMode = kModeRun;
    units[0].state.radix = 1;
    units[0].state.anglesX10 = true;
    ProgramState state;
    platform::ManualClock clock;
    CaptureSpecs specs;
    specs.setDefaults(dir, {"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"});
    specs.read(config);
    CaptureEngine engine({specs, config, messages, units, state, clock, [](auto) { return std::string(kStamp); }});
    if (!engine.startCapture()) {
        r.how += ": capture did not start";
        return r;
    }
    // Set after startCapture, so creating the files is not affected. Ignoring SIGXFSZ makes an
    // oversized write fail with EFBIG ("File too large") instead of killing the process.
    if (!tmpfs) {
        // Every file of this process may hold at most 16 KiB from now on.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    engine.captureSentence(XdrData{1, 2, 0, 0, 0, 0, 3}, false);
    // Stops as soon as HDG leaves activeTypes; the 2000 cap bounds the loop if it never does.
    // Deviation -15 gives "1.5" W and variation 32 gives "3.2" E.
    for (int i = 0; i < 2000 && (specs.activeTypes & kBitHDG); ++i)
        engine.captureSentence(HdgData{static_cast<std::int16_t>(i % 3600), -15, 32, 0}, false);
    engine.captureSentence(XdrData{3, 4, 0, 0, 0, 0, 3}, false);
    // Recorded before the third XDR sentence, which reaches XDR's count limit and ends capture.
    r.capturing = engine.isCapturing();
    r.activeTypes = specs.activeTypes;
    engine.captureSentence(XdrData{5, 6, 0, 0, 0, 0, 3}, false);  // the third: XDR's count limit
    r.hdg = readFile(dir / "HDG-1.txt");
    r.xdr = readFile(dir.parent_path() / "XDR-1.txt");
    for (const MessageRequest& b : boxes.shown())
        r.boxes.push_back(b.text);
    return r;
}

// Runs the capture in a child; tmpfs when it can be mounted, else the file-size limit.
FullDiskReport runInChild(const fs::path& dir)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        FullDiskReport none;
        none.how = "no pipe";
        return none;
    }
    // Both the mount and the rlimit stay inside the forked child, leaving the test process and its
    // file systems untouched.
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        fs::create_directories(dir);
        const bool tmpfs = mountSmallTmpfs(dir);
        const std::string text = serialise(captureUntilFull(dir, tmpfs));
        [[maybe_unused]] const auto n = ::write(pipeFds[1], text.data(), text.size());
        ::close(pipeFds[1]);
        // _exit skips atexit handlers and static destructors, so the child does not run the
        // parent's test-framework teardown.
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[4096];
    // Reads until end of file, which arrives once the child has closed its write end or exited.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // Reaps the child; its exit status is not used, because the report carries the result.
    waitpid(pid, &status, 0);
    return deserialise(text);
}

TEST(CaptureDiskFull, TheFullTypeStopsTheOthersGoOnNothingWrittenIsLost)
{
    testkit::ScopedTestHome home;
    const FullDiskReport r = runInChild(home.root() / "small");
    SCOPED_TRACE(r.how);
    // One of the two ways of filling the disk must have been set up, or the checks below would
    // mean nothing.
    ASSERT_TRUE(r.how == "tmpfs" || r.how == "file-size limit");
    ASSERT_FALSE(r.hdg.empty());

    // One box names the file and the reason.
    ASSERT_EQ(r.boxes.size(), 1u);
    const std::string& box = r.boxes[0];
    // rfind at position 0 is a prefix check: the box must begin with the message and the file's
    // path.
    EXPECT_EQ(box.rfind("Error capturing sentences to file:  " + (home.root() / "small" / "HDG-1.txt").string() +
                            "\n\n",
                        0),
              0u)
        << box;
    // Which error text appears depends on the mechanism: tmpfs reports no space, and the rlimit
    // reports the file as too large.
    EXPECT_TRUE(box.find("No space left on device") != std::string::npos ||
                box.find("File too large") != std::string::npos)
        << box;

    // HDG's file holds only complete lines, every one as it was written.
    EXPECT_LE(r.hdg.size(), 16u * 1024);
    std::istringstream lines(r.hdg);
    int n = 0;
    // getline strips the "\n" but keeps the "\r". Line n must carry heading n % 3600, so a torn or
    // reordered line fails here.
    for (std::string l; std::getline(lines, l); ++n) {
        const int heading = n % 3600;
        EXPECT_EQ(l, std::to_string(heading / 10) + "." + std::to_string(heading % 10) + "\t1.5\tW\t3.2\tE\t" + kStamp +
                         "\r")
            << "line " << n;
    }
    EXPECT_GT(n, 100);
    // Ending in a newline shows that no partial line was left behind.
    EXPECT_EQ(r.hdg.back(), '\n');

    // XDR went on after HDG stopped, to its own count limit.
    EXPECT_TRUE(r.capturing);
    EXPECT_EQ(r.activeTypes, kBitXDR);
    // Three XDR lines with dataPresent 3, so the four magnetic fields are empty between pitch/roll
    // and the stamp.
    EXPECT_EQ(r.xdr, std::string("0.1\t0.2\t\t\t\t\t") + kStamp + "\r\n0.3\t0.4\t\t\t\t\t" + kStamp +
                         "\r\n0.5\t0.6\t\t\t\t\t" + kStamp + "\r\n");
}

}  // namespace
}  // namespace vantor
