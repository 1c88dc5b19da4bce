// The numbered-text store and reports through Messages.

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "core/config/config_file.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "core/texts/text_ids.h"
#include "core/texts/text_store.h"
#include "core/testing/test_files.h"
#include "platform/clock.h"
#include "test_home.h"

namespace vantor {
namespace {

using test::readFile;
using test::writeFile;

TEST(TextStore, MissingFileIsErrorFiftyThree)
{
    testkit::ScopedTestHome home;
    TextStore store;
    TextError error;
    // The first load fails because the file is absent; the store is then left unloaded and can
    // still load the same path once the file exists.
    EXPECT_FALSE(store.load(home.root() / "Vantor32.RES", error));
    EXPECT_EQ(error.number, kErrorFileNotFound);
    EXPECT_FALSE(store.isLoaded());
    writeFile(home.root() / "Vantor32.RES", "102=Tarsel\n");
    EXPECT_TRUE(store.load(home.root() / "Vantor32.RES", error));
    EXPECT_EQ(*store.find(102), "Tarsel");
}

// Each named number must exist in the shipped file, appear once, and exceed the one before it.
// Since `previous` starts at 0, no entry may use 0.
TEST(NamedTexts, EveryNameIsAShippedTextAndNamesItAlone)
{
    TextStore store;
    TextError error;
    ASSERT_TRUE(store.load(SHIPPED_TEXT_STORE, error)) << error.description;
    std::set<int> numbers;
    std::set<std::string_view> names;
    int previous = 0;
    for (const NamedText& t : kNamedTexts) {
        const int n = number(t.id);
        EXPECT_NE(store.find(n), nullptr) << t.name << " (" << n << ") is not in Vantor32.RES";
        EXPECT_TRUE(numbers.insert(n).second) << n << " is named twice, the second time " << t.name;
        EXPECT_TRUE(names.insert(t.name).second) << t.name;
        EXPECT_GT(n, previous) << t.name << " is out of number order";
        previous = n;
    }
    // Number 0 must be absent from the shipped file so that `TextId::None` can never find a text.
    EXPECT_EQ(store.find(number(TextId::None)), nullptr) << "0 stays free for TextId::None";
    EXPECT_EQ(*store.find(number(TextId::PortLabel)), "Port:");
    EXPECT_EQ(*store.find(number(TextId::ExitQuestion)), "Are you sure that you want to exit the application?");
}

TEST(TextStore, ShippedStoreHoldsTheQuotedTexts)
{
    TextStore store;
    TextError error;
    ASSERT_TRUE(store.load(SHIPPED_TEXT_STORE, error)) << error.description;
    // Zero malformed lines means every line of the shipped file parsed as a numbered text.
    EXPECT_EQ(store.malformedLines(), 0u);
    const std::pair<int, const char*> samples[] = {
        {101, "Vantor Interface"}, {102, "Tarsel"}, {200, "Communication Details"}, {9003, "Are you sure that you want to exit the application?"},
        {9019, "Retrying to send sentence"}, {9228, "Not connected to compass"}, {662, "All"}, {808, "Capture|Calibration"},
        {9117, "Countdown to start:  "}, {344, "&About"}};
    for (const auto& [n, t] : samples) {
        ASSERT_NE(store.find(n), nullptr) << n;
        EXPECT_EQ(*store.find(n), t) << n;
    }
    // These numbers are checked for presence only, not for their wording.
    for (int n : {9102, 9111, 9025, 9059, 9900})
        EXPECT_NE(store.find(n), nullptr) << n;
}

class MessagesTest : public ::testing::Test {
protected:
    MessagesTest()
    {
        // Only texts 102, 9002, 9009 and 9010 exist here, so any other number is a missing text.
        m_store.parse("102=Tarsel\n9009=Unable to create log file.\n9010=Error occurred while writing to log file.\n9002=Error\n");
        m_messages.setProgramTitle("Tarsel");
        // The fixed date string keeps the log lines independent of the clock's date.
        m_log.setDateFormatter([](auto) { return std::string("D"); });
        m_log.open();
        m_messages.setCommLog(&m_log);
    }
    std::string logText() { return readFile(m_log.path()); }

    // Members are built in declaration order. The home must come first because the config and the
    // log take their paths from it, and `m_messages` needs `m_boxes` and `m_store` already built.
    testkit::ScopedTestHome m_home;
    platform::ManualClock m_clock{0};
    ConfigFile m_config{m_home.configDir() / "Vantor32.INI"};
    CommLog m_log{m_config, m_home.dataDir() / "LogFiles", "Vantor32", m_clock};
    TextStore m_store;
    ScriptedMessages m_boxes;
    Messages m_messages{m_boxes, m_store};
};

TEST_F(MessagesTest, ReportKindsChooseTheBoxAndTheLog)
{
    struct Case {
        ReportKind kind;
        bool box;
        MessageIcon icon;
        bool logged;
    };
    // LogOnly writes to the log without a box, and the two Quiet kinds show a box without writing
    // to the log.
    const Case cases[] = {
        {ReportKind::Plain, true, MessageIcon::None, true},
        {ReportKind::Information, true, MessageIcon::Information, true},
        {ReportKind::Warning, true, MessageIcon::Warning, true},
        {ReportKind::LogOnly, false, MessageIcon::None, true},
        {ReportKind::InfoQuiet, true, MessageIcon::Information, false},
        {ReportKind::WarningQuiet, true, MessageIcon::Warning, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        m_boxes.clear();
        // The log keeps every earlier case's entry, so a distinct extra per case lets the later
        // search find only this iteration's report.
        const std::string extra = "extra " + std::to_string(++n);
        m_messages.report(TextId::LogCreateFailed, extra, c.kind);
        // ASSERT ends the test here, so `last()` is never read from an empty list when no box was
        // expected.
        ASSERT_EQ(m_boxes.count(), c.box ? 1u : 0u) << n;
        if (c.box) {
            EXPECT_EQ(m_boxes.last().text, "Unable to create log file.\n" + extra);
            EXPECT_EQ(m_boxes.last().caption, "Tarsel");
            EXPECT_EQ(m_boxes.last().icon, c.icon);
        }
        // In the log the text and the extra are joined by CR LF, while the box joins them with a
        // bare newline.
        EXPECT_EQ(logText().find("Unable to create log file.\r\n" + extra) != std::string::npos, c.logged) << n;
    }
}

TEST_F(MessagesTest, ReportTextShapes)
{
    // With no text and an extra that is only spaces, nothing is left to show, so no box appears.
    m_messages.report(TextId::None, "  ", ReportKind::Warning);
    EXPECT_EQ(m_boxes.count(), 0u) << "nothing to say, nothing shown";
    m_messages.report(TextId::None, "Statistics event was fired unexpectedly.", ReportKind::Warning);
    EXPECT_EQ(m_boxes.last().text, "Statistics event was fired unexpectedly.");
    // A blank extra adds no second line, so the box holds the text alone.
    m_messages.report(TextId::LogCreateFailed, " ", ReportKind::Warning);
    EXPECT_EQ(m_boxes.last().text, "Unable to create log file.");

    m_boxes.clear();
    m_messages.report(TextId{4242}, "x", ReportKind::Warning);
    // An unknown number first raises its own not-found box, naming 4242 and the type Text. The
    // report then follows with a fallback text that carries the number, plus the extra on its own
    // line.
    ASSERT_EQ(m_boxes.count(), 2u) << "the failed load, then the report";
    EXPECT_EQ(m_boxes.shown()[0].text,
              "Please contact Calderan with this information:\n\nError 326:\t\tResource with identifier '4242' not "
              "found\nResource Type:\tText");
    EXPECT_EQ(m_boxes.shown()[1].text, "Text not found in Resource File\nResource ID:  4242\nx");
    EXPECT_NE(logText().find("Resource Type:\tText"), std::string::npos);
}

TEST_F(MessagesTest, MissingTextIsToldOnceAndReadsEmpty)
{
    // The second lookup of the same missing number raises no new box.
    EXPECT_EQ(m_messages.text(TextId{4242}), "");
    EXPECT_EQ(m_messages.text(TextId{4242}), "");
    // `label` of a missing text is the empty text with a colon appended.
    EXPECT_EQ(m_messages.label(TextId{4242}), ":");
    EXPECT_EQ(m_messages.text(TextId{4343}), "");
    ASSERT_EQ(m_boxes.count(), 2u) << "one box per missing text";
    EXPECT_NE(m_boxes.shown()[0].text.find("'4242' not found"), std::string::npos);
    EXPECT_NE(m_boxes.shown()[1].text.find("'4343' not found"), std::string::npos);
    const std::string log = logText();
    // `find` and `rfind` agree only when the message occurs exactly once in the log.
    EXPECT_EQ(log.find("'4242' not found"), log.rfind("'4242' not found")) << "logged once";
    // Earlier misses do not disturb lookups of texts that exist.
    EXPECT_EQ(m_messages.text(TextId::ProgramTitle), "Tarsel");
}

}  // namespace
}  // namespace vantor
