// The demos' views without widgets: layout rule, read loops, the text view's
// contents and file, and the strip chart's model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo_views/chart_model.h"
#include "demo_views/layout_rule.h"
#include "demo_views/read_loop.h"
#include "demo_views/text_output.h"
#include "test_home.h"

using namespace demo_views;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mode that reads "a,b" lines into channels 0 and 1.
ChartMode twoFieldMode()
{
    ChartMode m;
    m.name = "Two";
    m.labels = {"A", "B", "", ""};
    m.units = "Units";
    m.lower = -10;
    m.upper = 10;
    // Index 2 checks "10" and "-10", matching upper and lower above; index 9 is the blank entry
    // that the LimitMenus test expects to be refused.
    m.upperMenu = {{"0", "5", "10", "15", "20", "25", "30", "35", "45", "", "Other"}, 2};
    m.lowerMenu = {{"0", "-5", "-10", "-15", "-20", "-25", "-30", "-35", "-45", "", "Other"}, 2};
    m.view = {{{"A", true, true}, {"B", true, false}, {"Z", false, false}, {"M", false, false}}};
    m.fed = {true, true, false, false};
    m.format = {FormatFixed1, FormatWhole, FormatFixed1, FormatFixed1};
    // A line with no comma, or with a part before or after it that std::stod cannot read (it
    // throws, as on an empty part), gives no values; channels 2 and 3 always read 0.
    m.read = [](std::string_view line) -> std::optional<Values> {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        try {
            return Values{std::stod(std::string(line.substr(0, comma))), std::stod(std::string(line.substr(comma + 1))),
                          0, 0};
        } catch (...) {
            return std::nullopt;
        }
    };
    return m;
}

}  // namespace

TEST(LayoutRule, ControlsScaleWithTheView)
{
    const Size design{1000, 700};
    const struct {
        Rect control;
        Size actual;
        Rect expected;
    } cases[] = {
        {{100, 70, 200, 140}, {1000, 700}, {100, 70, 200, 140}},    // as designed
        {{100, 70, 200, 140}, {2000, 1400}, {200, 140, 400, 280}},  // twice the size
        {{100, 70, 200, 140}, {1280, 994}, {128, 99, 256, 199}},    // width and height apart
        {{0, 0, 1000, 700}, {1280, 994}, {0, 0, 1280, 994}},        // the whole view
    };
    // Each axis scales by actual over design: at 1280x994 the factors are 1.28 and 1.42, so x 100
    // gives 128, y 70 gives 99.4 and so 99, width 200 gives 256, and height 140 gives 198.8 and so
    // 199.
    for (const auto& c : cases)
        EXPECT_EQ(ScaleToView(c.control, design, c.actual), c.expected) << c.actual.width << "x" << c.actual.height;
    // Neighbours stay flush: the right edge of one is the left edge of the next.
    const Rect left = ScaleToView({0, 0, 333, 10}, design, {1281, 700});
    const Rect right = ScaleToView({333, 0, 333, 10}, design, {1281, 700});
    EXPECT_EQ(left.x + left.width, right.x);
}

TEST(LayoutRule, CentresInTheWorkArea)
{
    // (1280 - 300) / 2 = 490 and (1000 - 200) / 2 = 400; the second case adds the area's origin,
    // 100 and 50.
    EXPECT_EQ(CentreIn({300, 200}, {0, 0, 1280, 1000}), (Rect{490, 400, 300, 200}));
    EXPECT_EQ(CentreIn({300, 200}, {100, 50, 1280, 1000}), (Rect{590, 450, 300, 200}));
}

TEST(ReadLoop, EachViewDropsAndKeepsItsLines)
{
    const std::string lines = "partial\r\none\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
    // By these expectations, gauges drops the first two ended lines, compass drops the first one,
    // graph keeps only the 2nd, 4th and 6th, and text keeps all six, each with its line end.
    const struct {
        const char* view;
        ReadLoop loop;
        std::vector<std::string> kept;
    } cases[] = {
        {"gauges", ReadLoop::gauges('\n'), {"two\r\n", "three\r\n", "four\r\n", "five\r\n"}},
        {"compass", ReadLoop::compass('\n'), {"one\r\n", "two\r\n", "three\r\n", "four\r\n", "five\r\n"}},
        {"graph", ReadLoop::graph('\n'), {"one\r\n", "three\r\n", "five\r\n"}},
        {"text", ReadLoop::text('\n'), {"partial\r\n", "one\r\n", "two\r\n", "three\r\n", "four\r\n", "five\r\n"}},
    };
    // auto copies each case out of the const array, so feed and restart can change the copy's
    // loop.
    for (auto c : cases) {
        EXPECT_EQ(c.loop.feed(lines), c.kept) << c.view;
        // The same, one character at a time.
        c.loop.restart();
        std::vector<std::string> kept;
        for (char ch : lines)
            for (std::string& l : c.loop.feed(std::string_view(&ch, 1)))
                kept.push_back(std::move(l));
        EXPECT_EQ(kept, c.kept) << c.view << " by characters";
        // restart resets the count: after the same six lines are fed a second time, it is 6 again.
        EXPECT_EQ(c.loop.linesEnded(), 6) << c.view;
    }
}

TEST(ReadLoop, TheAwaitedLineNamesItsMessage)
{
    ReadLoop loop = ReadLoop::gauges('\n');
    // Before any line ends, the title names the absent readings; after the first line it reads 5,
    // from the second on it reads 6, and more lines do not change it.
    EXPECT_EQ(loop.timeoutMessage().title, "Warning... no compass readings. 5");
    loop.feed("x\n");
    EXPECT_EQ(loop.timeoutMessage().title, "Warning 5");
    loop.feed("x\n");
    EXPECT_EQ(loop.timeoutMessage().title, "Warning 6");
    loop.feed("x\nx\nx\n");
    EXPECT_EQ(loop.timeoutMessage().title, "Warning 6");

    ReadLoop graph = ReadLoop::graph('\r');
    EXPECT_EQ(graph.timeoutMessage().title, "Warning... no compass readings. 5");
    graph.feed("x\r");
    EXPECT_EQ(graph.timeoutMessage().title, "Warning 6");
    EXPECT_EQ(ReadLoop::text('\n').timeoutMessage().title, "Warning... no compass readings.");
}

TEST(ReadLoop, ALineThatNeverEndsIsDroppedNotHoarded)
{
    ReadLoop loop = ReadLoop::text('\n');
    // No line end in kMaxLine + 10 characters: nothing is returned, every character is counted as
    // dropped, and the next whole line comes through untouched.
    const std::string noise(ReadLoop::kMaxLine + 10, 'x');
    EXPECT_TRUE(loop.feed(noise).empty());
    EXPECT_EQ(loop.overlongDropped(), static_cast<long>(noise.size()));
    EXPECT_EQ(loop.feed("12.5\r\n"), std::vector<std::string>{"12.5\r\n"});
}

TEST(TextOutput, NewestFirstAndTrimmedPastTheLimit)
{
    TextOutput out;
    out.prepend("one\r\n");
    out.prepend("two\r\n");
    EXPECT_EQ(out.text(), "two\r\none\r\n");

    TextOutput full;
    // kTextLimit - 1 characters plus one makes exactly the limit, which prepend keeps; one more
    // passes it and triggers the cut, which keeps the front, where the newest text is.
    full.setText(std::string(TextOutput::kTextLimit - 1, 'o'));
    full.prepend("n");  // exactly at the limit: kept whole
    EXPECT_EQ(full.text().size(), TextOutput::kTextLimit);
    full.prepend("N");  // one past: cut to the newest 25000
    EXPECT_EQ(full.text().size(), TextOutput::kTextKeep);
    EXPECT_EQ(full.text().substr(0, 2), "Nn");
}

TEST(TextOutput, SaveHeaderUsesMonthDayYearAnd24HourTime)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 17;
    t.tm_min = 4;
    t.tm_sec = 9;
    EXPECT_EQ(SaveHeader(t), "Kessom's Tarsel compass output data\r\nFile saved on: 3/5/26  at  17:04:09\r\n\r\n");
}

TEST(SavedFile, HoldsTheShownLinesAndEveryLineAfterAsItArrives)
{
    const std::filesystem::path dir = testkit::makeTempDir();
    const std::filesystem::path path = dir / "Data.txt";
    std::tm t{};
    // Only the year and day are set and the other fields are 0; the expected text is built from
    // the same t, so the test depends on no fixed date.
    t.tm_year = 126;
    t.tm_mday = 1;
    std::string error;
    SavedFile file;
    ASSERT_TRUE(file.start(path.string(), "2\r\n1\r\n", t, error)) << error;
    const std::string header = SaveHeader(t);
    // start writes the header, then the shown text, then one extra CR LF.
    EXPECT_EQ(fileText(path), header + "2\r\n1\r\n\r\n");
    ASSERT_TRUE(file.append("3\r\n", error));
    // On disk at once, with the file still open.
    EXPECT_EQ(fileText(path), header + "2\r\n1\r\n\r\n3\r\n");
    file.close();
    EXPECT_FALSE(file.append("4\r\n", error));

    SavedFile nowhere;
    // fopen fails in a directory that does not exist, and error receives strerror's text.
    EXPECT_FALSE(nowhere.start((dir / "missing" / "x.txt").string(), "", t, error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(ChartModel, APlottedLineFeedsItsChannelsAndBoxes)
{
    ChartModel model(twoFieldMode());
    const auto pass = model.takeLine("1.26,-3.5", 0.1);
    ASSERT_TRUE(pass);
    // x counts plotted lines in kStep steps (the 11th line lands at 11 * kStep below), so the
    // first line is at kStep, 0.05 here; the 0.1 passed in does not set it.
    EXPECT_DOUBLE_EQ(pass->x, 0.05);
    EXPECT_EQ(pass->fed, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(pass->values[0], 1.26);
    EXPECT_EQ(pass->values[1], -3.5);
    EXPECT_EQ(pass->visible, (std::array<bool, 4>{true, false, false, false}));
    // A hidden channel's box stays empty.
    EXPECT_EQ(pass->boxes, (std::array<std::string, 4>{"1.3", "", "", ""}));
    model.toggleView(1);
    // Once B is shown, its box uses FormatWhole, so -3.5 rounds away from zero to "-4"; A's 0
    // prints as "0.0".
    EXPECT_EQ(model.takeLine("0,-3.5", 0.2)->boxes, (std::array<std::string, 4>{"0.0", "-4", "", ""}));
    model.toggleView(0);
    EXPECT_EQ(model.takeLine("0,2", 0.3)->boxes, (std::array<std::string, 4>{"", "2", "", ""}));
}

TEST(ChartModel, UnreadableLinesAreCountedAndMoveNothing)
{
    ChartModel model(twoFieldMode());
    EXPECT_FALSE(model.takeLine("garbage", 0));
    EXPECT_FALSE(model.takeLine("", 0));
    // Both lines fail the mode's reader, so they are only counted in skipped, and x and rows are
    // left as they were.
    EXPECT_EQ(model.skipped(), 2);
    EXPECT_EQ(model.x(), 0.0);
    EXPECT_TRUE(model.rows().empty());
}

TEST(ChartModel, XGrowsAcrossClearAndModes)
{
    ChartModel model(twoFieldMode());
    for (int i = 0; i < 10; ++i)
        model.takeLine("1,2", i);
    model.clear();
    model.setMode(twoFieldMode());
    EXPECT_TRUE(model.rows().empty());
    // Ten lines, a clear and a new mode, then one more line lands at 11 * kStep: neither clear nor
    // setMode resets x.
    EXPECT_DOUBLE_EQ(model.takeLine("1,2", 0)->x, 11 * ChartModel::kStep);
}

TEST(ChartModel, LimitMenus)
{
    ChartModel model(twoFieldMode());
    EXPECT_TRUE(model.chooseUpper(4));
    EXPECT_EQ(model.upper(), 20);
    EXPECT_EQ(model.upperMenu().checked, 4);
    // Entry 9 is the blank one; it and the three kOther calls that follow (cancelled, not a
    // number, "nan") leave both the limit and the check as they were.
    EXPECT_FALSE(model.chooseUpper(9));  // the blank entry
    EXPECT_FALSE(model.chooseUpper(LimitMenu::kOther, std::nullopt));   // cancelled
    EXPECT_FALSE(model.chooseUpper(LimitMenu::kOther, "lots"));         // no number
    EXPECT_FALSE(model.chooseUpper(LimitMenu::kOther, "nan"));
    EXPECT_EQ(model.upper(), 20);
    EXPECT_EQ(model.upperMenu().checked, 4);
    // Blanks around the number are trimmed, and an accepted Other value moves the check to kOther.
    EXPECT_TRUE(model.chooseUpper(LimitMenu::kOther, " 12.5 "));
    EXPECT_EQ(model.upper(), 12.5);
    EXPECT_EQ(model.upperMenu().checked, LimitMenu::kOther);
    EXPECT_TRUE(model.chooseLower(LimitMenu::kOther, "-7"));
    EXPECT_EQ(model.lower(), -7);
    EXPECT_EQ(model.lowerMenu().checked, LimitMenu::kOther);
    // A new mode brings its own menus back.
    model.setMode(twoFieldMode());
    EXPECT_EQ(model.upper(), 10);
    EXPECT_EQ(model.upperMenu().checked, 2);
}

TEST(ChartModel, CsvNamesTheChannelsAndUnits)
{
    ChartModel model(twoFieldMode());
    model.takeLine("1.5,2", 0.25);
    model.takeLine("bad", 0.3);
    model.takeLine("-1,1e3", 0.5);
    // The unreadable line leaves no row; times print with three decimals, values print in their
    // shortest form (1e3 as 1000) rather than the boxes' formats, and the unlabelled, unfed
    // channels get no column.
    EXPECT_EQ(model.csv(), "Time (s),A (Units),B (Units)\r\n0.250,1.5,2\r\n0.500,-1,1000\r\n");
}

TEST(Formats, FixedAndWhole)
{
    EXPECT_EQ(FormatFixed1(0), "0.0");
    // A small negative rounds to zero with no minus sign, and 359.96 carries into 360.0.
    EXPECT_EQ(FormatFixed1(-0.04), "0.0");
    EXPECT_EQ(FormatFixed1(359.96), "360.0");
    EXPECT_EQ(FormatFixed1(-12.345), "-12.3");
    EXPECT_EQ(FormatWhole(-0.4), "0");
    // Halves round away from zero (2.5 to 3), and -0.4 prints as "0" with no sign.
    EXPECT_EQ(FormatWhole(2.5), "3");
    EXPECT_EQ(FormatWhole(-1234.6), "-1235");
}
