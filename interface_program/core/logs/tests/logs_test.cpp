// The communication log and the tune log files.

#include <gtest/gtest.h>

#include <chrono>

#include "core/config/config_file.h"
#include "core/logs/log_files.h"
#include "core/logs/log_lines.h"
#include "core/testing/test_files.h"
#include "platform/clock.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

class LinesView final : public LogView {
public:
    void addLines(const std::vector<std::string>& lines) override { m_lines.insert(m_lines.end(), lines.begin(), lines.end()); }
    void clearLines() override { m_lines.clear(); }
    std::size_t lineCount() const override { return m_lines.size(); }
    std::vector<std::string> m_lines;
};

class LogTest : public ::testing::Test {
protected:
    ConfigFile& config(const std::string& text)
    {
        writeFile(m_home.configDir() / "Vantor32.INI", text);
        m_config = std::make_unique<ConfigFile>(m_home.configDir() / "Vantor32.INI");
        return *m_config;
    }
    testkit::ScopedTestHome m_home;
    fs::path m_logDir = m_home.dataDir() / "LogFiles";
    platform::ManualClock m_clock{0};
    std::unique_ptr<ConfigFile> m_config;
};

TEST_F(LogTest, CommLogRotation)
{
    // A null maxLogs means the configuration gets no MaxLogs or NextLog key at all. file is the
    // log number expected to be opened, and stored is the NextLog value expected afterwards.
    struct Case {
        const char* maxLogs;
        const char* nextLog;
        int file;
        const char* stored;
    };
    // For example, "3"/"3" opens log 3 and wraps NextLog to 1. An empty, zero, non-numeric or
    // out-of-range NextLog opens log 1 and stores 2. "abc"/"5" opens log 5 and stores 1.
    const Case cases[] = {
        {nullptr, nullptr, 1, "2"}, {"3", "3", 3, "1"}, {"5", "7", 1, "2"}, {"", "", 1, "2"}, {"abc", "5", 5, "1"}, {"5", "0", 1, "2"}, {"5", "x", 1, "2"},
    };
    for (const Case& c : cases) {
        ConfigFile& cfg = config(c.maxLogs ? std::string("[Application]\nMaxLogs=") + c.maxLogs + "\nNextLog=" + c.nextLog + "\n"
                                           : std::string("; no keys\n[Application]\nLogCode=0\n"));
        CommLog log(cfg, m_logDir, "Vantor32", m_clock);
        ASSERT_TRUE(log.open());
        // Labels each failure with its table row, since all cases share one test.
        const std::string row = c.maxLogs ? std::string(c.maxLogs) + "/" + c.nextLog : "absent";
        EXPECT_EQ(log.path(), m_logDir / ("Vantor32-" + std::to_string(c.file) + ".log")) << row;
        EXPECT_TRUE(std::filesystem::exists(log.path())) << row;
        EXPECT_EQ(cfg.read("Application", "NextLog"), c.stored) << row;
    }
}

TEST_F(LogTest, CommLogStartsAfreshAndEndsLinesWithCrLf)
{
    ConfigFile& cfg = config("[Application]\nNextLog=2\n");
    // This old content must be gone afterwards: opening the log starts the file over.
    writeFile(m_logDir / "Vantor32-2.log", "old session\r\n");
    CommLog log(cfg, m_logDir, "Vantor32", m_clock);
    // A fixed date makes the banner lines predictable.
    log.setDateFormatter([](auto) { return std::string("03/05/24"); });
    LinesView view;
    log.setView(&view);
    ASSERT_TRUE(log.open());
    log.write("Send:\t#X?");
    // Embedded LF and CRLF split one write into separate lines, each ended with CRLF.
    log.write("two\nlines\r\n");
    // A write of only blanks adds no line to the file or the view.
    log.write("   ");
    // Closing writes a second date banner, and a write after close adds nothing.
    log.close();
    log.write("after close");
    EXPECT_EQ(readFile(m_logDir / "Vantor32-2.log"),
              "=== 03/05/24 ===\r\nSend:\t#X?\r\ntwo\r\nlines\r\n=== 03/05/24 ===\r\n");
    // The view receives only written lines, never the banners.
    EXPECT_EQ(view.m_lines, (std::vector<std::string>{"Send:\t#X?", "two", "lines"}));
}

TEST_F(LogTest, CommLogThatCannotBeCreatedStaysClosed)
{
    ConfigFile& cfg = config("");
    // A file sits where the log directory should be, so the directory cannot be created.
    writeFile(m_logDir, "a file where the directory should be");
    CommLog log(cfg, m_logDir, "Vantor32", m_clock);
    EXPECT_FALSE(log.open());
    EXPECT_FALSE(log.isOpen());
    log.write("dropped");  // nothing happens
}

TEST_F(LogTest, TuneLogLineFormat)
{
    // Columns are padded or cut to 22, 20, 10, 10 and 12 characters, joined by tabs and ended with
    // CRLF. For example, the 23-character name keeps 20 and "12345678901" keeps 10.
    EXPECT_EQ(TuneLog::formatLine("2024/03/05 02:07:09 PM", "A setting name of 25 ch", "12345678901", "Run", ""),
              "2024/03/05 02:07:09 PM\tA setting name of 25\t1234567890\tRun       \t            \r\n");
    // "°" is two bytes in UTF-8 but counts as one character of padding.
    EXPECT_EQ(TuneLog::formatLine("d", "Grad°", "", "", "FAILED"),
              "d                     \tGrad°               \t          \t          \tFAILED      \r\n")
        << "widths count characters, not bytes";
}

TEST_F(LogTest, TuneLogTimeIsTwelveHour)
{
    using namespace std::chrono;
    // Built from local time, so the test holds in every time zone.
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 5 March 2024, 14:07:09.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    // Lets mktime decide whether daylight saving applies.
    tm.tm_isdst = -1;
    EXPECT_EQ(TuneLog::formatTime(system_clock::from_time_t(std::mktime(&tm))), "2024/03/05 02:07:09 PM");
    // Midnight shows as 12 AM, not 00.
    tm.tm_hour = 0;
    EXPECT_EQ(TuneLog::formatTime(system_clock::from_time_t(std::mktime(&tm))), "2024/03/05 12:07:09 AM");
}

TEST_F(LogTest, TuneLogHandsOverAtItsSizeLimit)
{
    // Starting at log 2 of 2 makes the next hand-over wrap to log 1.
    ConfigFile& cfg = config("[Application]\nMaxTuneLogs=2\nCurrentTuneLog=2\n");
    const TuneLogHeading heading{"----- Date/Time -----", "-- Parameter --", "-- Old --", "-- New --", "-- Result --"};
    const std::string headingLine = TuneLog::formatLine(heading.dateTime, heading.parameter, heading.oldValue,
                                                        heading.newValue, heading.result);
    // A stale log 1 shows that the hand-over replaces the next file instead of appending.
    writeFile(m_logDir / "Tune1.log", "stale\r\n");
    // The limit is the heading's length plus 10 bytes. The first row carries the file past it, and
    // the next write moves on.
    TuneLog log(cfg, m_logDir, heading, static_cast<long>(headingLine.size()) + 10);
    LinesView view;
    log.setView(&view);
    int changes = 0;
    log.setFileChangedHandler([&] { ++changes; });
    ASSERT_TRUE(log.open(false));
    EXPECT_EQ(log.path(), m_logDir / "Tune2.log");
    EXPECT_EQ(readFile(log.path()), headingLine) << "a new file starts with the heading";

    const auto when = std::chrono::system_clock::now();
    log.write("Output Mode", "Run", "Stop", when, "", true);  // under the limit: stays
    EXPECT_EQ(log.path(), m_logDir / "Tune2.log");
    // The view gets the heading plus the row, with tabs between columns but no padding.
    ASSERT_EQ(view.m_lines.size(), 2u) << "the window gets the heading first";
    EXPECT_EQ(view.m_lines[0], "----- Date/Time -----\t-- Parameter --\t-- Old --\t-- New --\t-- Result --");

    log.write("Output Mode", "Stop", "Run", when, "", true);  // over the limit: next file (1, after 2 of 2)
    EXPECT_EQ(log.path(), m_logDir / "Tune1.log");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cfg.read("Application", "CurrentTuneLog"), "1");
    const std::string fresh = readFile(m_logDir / "Tune1.log");
    EXPECT_EQ(fresh.rfind(headingLine, 0), 0u) << "the stale file was replaced and starts with the heading";
    EXPECT_NE(fresh.find("Stop      \tRun"), std::string::npos);
    // After the hand-over the view was cleared, then got the heading and the new row.
    EXPECT_EQ(view.m_lines.size(), 2u) << "the window's list started again";

    // Reopening without `next` appends to the current file.
    log.close();
    // open(false) appends to the current file, so the heading appears once, at offset 0.
    ASSERT_TRUE(log.open(false));
    log.write("Output Mode", "Run", "Stop", when, "", false);
    EXPECT_EQ(readFile(m_logDir / "Tune1.log").rfind(headingLine, 0), 0u);
    EXPECT_EQ(readFile(m_logDir / "Tune1.log").find(headingLine, 1), std::string::npos);
}


TEST(LogLines, TheLine5441RemovesTheFirst)
{
    // A default-built list holds 5440 lines. add() returns how many old lines it removed.
    LogLines lines;
    std::vector<std::string> batch;
    for (int i = 1; i <= 5440; ++i)
        batch.push_back("line " + std::to_string(i));
    EXPECT_EQ(lines.add(batch), 0u);
    EXPECT_EQ(lines.size(), 5440u);
    EXPECT_EQ(lines.add({"line 5441"}), 1u);
    EXPECT_EQ(lines.size(), 5440u);
    EXPECT_EQ(lines.at(0), "line 2");
    EXPECT_EQ(lines.at(5439), "line 5441");

    LogLines three(3);
    // A batch of 5 added to a list of 3 drops the 2 oldest entries.
    EXPECT_EQ(three.add({"a", "b", "c", "d", "e"}), 2u) << "a batch longer than the list keeps its newest";
    EXPECT_EQ(three.at(0), "c");
    EXPECT_EQ(three.at(2), "e");
}

TEST(LogLines, ReadsTheTailOfAFile)
{
    testkit::ScopedTestHome home;
    const fs::path file = home.root() / "Vantor32-1.log";
    std::string text;
    // The file has 20002 lines: 20000 numbered lines, an empty one and an unterminated one. The
    // last 5440 of them start at number 20002 − 5440 + 1 = 14563.
    for (int i = 1; i <= 20000; ++i)
        text += "Rx:\t$HCHDG," + std::to_string(i) + ",,,,*00\r\n";
    text += "\r\nlast without an end";
    writeFile(file, text);

    const std::vector<std::string> tail = readLastLines(file, 5440);
    ASSERT_EQ(tail.size(), 5440u);
    EXPECT_EQ(tail.back(), "last without an end");
    EXPECT_EQ(tail[tail.size() - 2], "") << "an empty line stays a line";
    EXPECT_EQ(tail.front(), "Rx:\t$HCHDG,14563,,,,*00");

    writeFile(file, "=== 3/5/24 ===\r\nSend:\t#X?\r\n");
    // A file shorter than the limit yields all of its lines, without their CRLF ends.
    EXPECT_EQ(readLastLines(file, 5440), (std::vector<std::string>{"=== 3/5/24 ===", "Send:\t#X?"}));

    std::string error;
    // A missing file yields no lines and fills the error text.
    EXPECT_TRUE(readLastLines(home.root() / "missing.log", 10, &error).empty());
    EXPECT_FALSE(error.empty());
    // A directory where the file should be reads as nothing (it used to be read forever).
    error.clear();
    // A directory path also yields no lines and an error text.
    EXPECT_TRUE(readLastLines(home.root(), 10, &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantor
