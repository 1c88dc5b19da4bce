// The tune window's work without the window, on a scripted compass: Apply
// with its validation, special rules, tune-log lines and follow-ups; Cancel;
// the serial-number check; Auto Zero and Revert; the gain question.

#include <gtest/gtest.h>

#include "core/testing/link_fixture.h"
#include "tuning/windows/tune/tune_model.h"

namespace vantor {
namespace {

using namespace tarsel;
using test::FakeControl;

// Exercises TuneModel, the tune window's logic without any widgets, against a scripted FakeControl
// compass brought up by LinkFixture. RecordingTuneHost stands in for the window: it records each
// pause, each busy flag and counts of rate and mode notifications so tests can check the side
// effects of an Apply. TuneModelTest builds the model lazily with a fixed clock, so tune-log lines
// can be predicted exactly with TuneLog::formatLine. Each test first calls showTab to load a tab
// from the compass, then edits values through SettingsModel, calls apply and checks what reached
// the fake, the log, the message boxes and the setting states.
struct RecordingTuneHost final : TuneHost {
    void pauseSeconds(double s) override { pauses.push_back(s); }
    void setBusy(bool b) override { busy.push_back(b); }
    void ratesWritten() override { ++rateChanges; }
    void modeWritten() override { ++modeChanges; }
    std::vector<double> pauses;
    std::vector<bool> busy;
    int rateChanges = 0, modeChanges = 0;
};

// A fixed clock about thirty years past the epoch, returned by the model's `now`, so the time
// field of every tune-log line equals TuneLog::formatTime(kWhen) and `line()` can build the whole
// expected line.
const auto kWhen = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 30);

class TuneModelTest : public ::testing::Test, public test::LinkFixture {
protected:
    TuneModelTest()
    {
        // Runs against the fake when it connects: factory defaults, then values chosen so each tab
        // shows known text. Deviation 25 loads as "2.5", pitch offset -7 as "-0.7", and S factor
        // 32768 as "0.5000" (32768/65536).
        m_fakes.prepare = [](FakeControl& c) {
            test::factoryCompass(c);
            c.parameters[ID_iDeviation] = 25;
            c.parameters[ID_wSLKnee] = 12;
            c.parameters[ID_wSLDiffGain] = 32768;
            c.parameters[ID_wMagHighAlarmLevel] = 500;
            c.parameters[ID_wMagHighWarnLevel] = 400;
            c.parameters[ID_wMagLowWarnLevel] = 300;
            c.parameters[ID_wMagLowAlarmLevel] = 200;
            c.parameters[ID_wTiltScaleFactor] = 16384;
            c.parameters[ID_iPitchOffset] = -7;
            c.parameters[ID_iRollOffset] = 4;
            c.parameters[ID_cBaudIndex] = 4;
        };
        // The message boxes are cleared after connecting so that counts in each test cover only
        // what the tune model shows.
        EXPECT_TRUE(connect());
        m_tuneLog.open(false);
        m_boxes.clear();
    }

    // Built on first use and then reused, so `level` only matters on the first call. settings()
    // also goes through here, so touching settings before showTab already builds the model. Tests
    // reset m_model to start afresh.
    TuneModel& model(int level = 3)
    {
        if (!m_model) {
            TuneDeps deps{m_link, m_messages, m_state, m_config, &m_tuneLog, level};
            deps.now = [] { return kWhen; };
            m_model = std::make_unique<TuneModel>(deps, m_tuneHost);
        }
        return *m_model;
    }
    SettingsModel& settings() { return model().settings(); }
    std::string tuneLogText() { return test::readFile(m_tuneLog.path()); }
    // Builds the exact log line for a change at kWhen; a failed write carries "FAILED" as its
    // result and a good one an empty result.
    std::string line(const std::string& setting, const std::string& oldV, const std::string& newV, bool ok = true)
    {
        return TuneLog::formatLine(TuneLog::formatTime(kWhen), setting, oldV, newV, ok ? "" : "FAILED");
    }
    // Counts every write the fake saw for one parameter, retries included, so a retry after a
    // timeout counts twice.
    std::size_t writesTo(int id)
    {
        std::size_t n = 0;
        for (const auto& w : fake().writes)
            n += w.first == id;
        return n;
    }

    // Initialised before the constructor body but after the LinkFixture base, whose m_config and
    // m_home it uses to place its files under the data directory.
    TuneLog m_tuneLog{m_config, m_home.dataDir() / "LogFiles", {"D", "P", "O", "N", "R"}, 100000000};
    RecordingTuneHost m_tuneHost;
    std::unique_ptr<TuneModel> m_model;
};

TEST_F(TuneModelTest, ApplyWithoutChangesWritesNothing)
{
    // Loading the tab marks the baseline: any write after this point would come from apply.
    ASSERT_TRUE(model().showTab(TuneTab::General));
    const std::size_t calls = fake().writes.size();
    const ApplyOutcome out = model().apply(TuneTab::General);
    EXPECT_EQ(out.attempted, 0);
    EXPECT_EQ(fake().writes.size(), calls);
    EXPECT_EQ(tuneLogText().find("FAILED"), std::string::npos);
    EXPECT_EQ(tuneLogText().find("Deviation"), std::string::npos);
    EXPECT_FALSE(settings().dirtyTab(TuneTab::General));
}

TEST_F(TuneModelTest, ChangeIsWrittenLoggedAndBecomesTheLoadedValue)
{
    ASSERT_TRUE(model().showTab(TuneTab::General));
    settings().edit(Setting::Deviation, "-3.5");
    // The loaded text is "12", so the comparison that decides what to write is on the text, not on
    // the number.
    settings().edit(Setting::LFactor, "12.0");  // the same number, another text: still written
    const ApplyOutcome out = model().apply(TuneTab::General);
    EXPECT_EQ(out.written, 2);
    // "-3.5" degrees is kept in tenths on the compass: -3.5 × 10 = -35.
    EXPECT_EQ(fake().parameters[ID_iDeviation], -35);
    EXPECT_EQ(fake().parameters[ID_wSLKnee], 12);
    EXPECT_EQ(settings().state(Setting::Deviation).loaded, "-3.5");
    EXPECT_EQ(settings().state(Setting::Deviation).paint, Paint::Normal);
    EXPECT_FALSE(settings().dirtyTab(TuneTab::General));
    const std::string log = tuneLogText();
    EXPECT_NE(log.find(line("Deviation angle", "2.5", "-3.5")), std::string::npos) << log;
    EXPECT_NE(log.find(line("L Factor", "12", "12.0")), std::string::npos) << log;
}

TEST_F(TuneModelTest, ValidationRefusesWithTheDocumentedDetailLine)
{
    struct Case {
        Setting setting;
        const char* entry;
        int angleUnits;
        const char* detail;  // empty: accepted
    };
    // Degree entries are held in tenths, mils entries whole, which is why the degree ranges reach
    // 180 but the mils ones 3200. "255.4" passes the 0..255 check, and "0.99998" is the top of the
    // S factor range. Non-numbers, blanks and a lone sign all get the range line.
    const Case cases[] = {
        {Setting::Deviation, "180.1", kAngleDegrees, "Deviation angle: (-180 <= x <= 180)"},
        {Setting::Deviation, "180", kAngleDegrees, ""},
        {Setting::Deviation, "-180.04", kAngleDegrees, ""},  // -1800.4 rounds to -1800
        {Setting::Deviation, "3201", kAngleMils, "Deviation angle: (-3200 <= x <= 3200)"},
        {Setting::Deviation, "3200", kAngleMils, ""},
        {Setting::Deviation, "abc", kAngleDegrees, "Deviation angle: (-180 <= x <= 180)"},
        {Setting::Deviation, "  ", kAngleDegrees, "Deviation angle: (-180 <= x <= 180)"},
        {Setting::Deviation, "-", kAngleDegrees, "Deviation angle: (-180 <= x <= 180)"},
        {Setting::StrobeAvgTime, "256", kAngleDegrees, "Strobe Mode Averaging Time: (0 <= x <= 255)"},
        {Setting::StrobeAvgTime, "255.4", kAngleDegrees, ""},
        {Setting::SFactor, "0.00005", kAngleDegrees, "S Factor: (0.0001 <= x <= 0.99998)"},
        {Setting::SFactor, "1.0000", kAngleDegrees, "S Factor: (0.0001 <= x <= 0.99998)"},
        {Setting::SFactor, "0.99998", kAngleDegrees, ""},
        {Setting::ResetLevel, "65536", kAngleDegrees, "s&L filter reset level: (0 <= x <= 65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " for " + std::to_string(static_cast<int>(c.setting)));
        // A fresh model per case, so no edit or loaded state leaks from the case before.
        m_model.reset();
        ASSERT_TRUE(model().showTab(TuneTab::General));
        unit().angleUnits = c.angleUnits;
        m_boxes.clear();
        settings().edit(c.setting, c.entry);
        const ApplyOutcome out = model().apply(TuneTab::General);
        // A refusal must show one warning with the range line, write nothing, point the focus at
        // the bad setting, keep the entry as typed and leave the tab dirty.
        if (*c.detail) {
            ASSERT_EQ(m_boxes.count(), 1u);
            EXPECT_EQ(m_boxes.last().text, std::string("Valid numeric value required\n") + c.detail);
            EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);
            EXPECT_EQ(out.written, 0);
            EXPECT_EQ(out.focus, c.setting);
            EXPECT_EQ(settings().value(c.setting), c.entry) << "the user's entry survives";
            EXPECT_TRUE(settings().dirtyTab(TuneTab::General));
        } else {
            EXPECT_EQ(m_boxes.count(), 0u) << (m_boxes.count() ? m_boxes.last().text : "");
            EXPECT_EQ(out.written, 1);
        }
    }
}

TEST_F(TuneModelTest, RefusedAndFailedWritesAreLoggedAndKeepTheEdit)
{
    ASSERT_TRUE(model().showTab(TuneTab::General));
    // One scripted write-protect result for the L factor; it is used up by this apply, so the
    // second apply goes through.
    fake().parameterResults[ID_wSLKnee] = {TUNE_WR_PROT};
    // 999 is out of the deviation range, so it is refused before any write and logged as FAILED;
    // that refusal is the first of the two boxes.
    settings().edit(Setting::Deviation, "999");
    settings().edit(Setting::LFactor, "40");
    settings().edit(Setting::OperatingMode, "0");
    const ApplyOutcome out = model().apply(TuneTab::General);
    EXPECT_EQ(out.attempted, 3);
    // Neither a refusal nor a write error stops the apply: the output mode after them is still
    // written and reported once to the host.
    EXPECT_EQ(out.written, 1) << "the mode after the failures is still written";
    EXPECT_EQ(settings().value(Setting::LFactor), "40");
    EXPECT_EQ(settings().state(Setting::LFactor).paint, Paint::Changed);
    EXPECT_EQ(fake().parameters[ID_wSLKnee], 12);
    EXPECT_EQ(unit().operatingMode, kModeStop);
    EXPECT_EQ(m_tuneHost.modeChanges, 1);
    const std::string log = tuneLogText();
    EXPECT_NE(log.find(line("Deviation angle", "2.5", "999", false)), std::string::npos) << log;
    EXPECT_NE(log.find(line("L Factor", "12", "40", false)), std::string::npos) << log;
    EXPECT_NE(log.find(line("Output Mode", "Run", "Stop")), std::string::npos) << log;
    ASSERT_EQ(m_boxes.count(), 2u);
    EXPECT_EQ(m_boxes.shown()[1].text, "Error writing L Factor\nError:  Write Protection Error");
    // Applied again once the compass takes it: the edit was not lost.
    model().apply(TuneTab::General);
    EXPECT_EQ(fake().parameters[ID_wSLKnee], 40);
}

TEST_F(TuneModelTest, TimeOutEndsTheApplyAndLeavesLaterEditsPending)
{
    ASSERT_TRUE(model().showTab(TuneTab::General));
    // Two timeouts: the first write and its one retry both time out, and then the apply gives up.
    fake().parameterResults[ID_iVariation] = {TUNE_TIMEOUT, TUNE_TIMEOUT};
    settings().edit(Setting::Variation, "1.0");
    settings().edit(Setting::LFactor, "30");
    const ApplyOutcome out = model().apply(TuneTab::General);
    EXPECT_TRUE(out.stoppedByTimeout);
    EXPECT_EQ(writesTo(ID_iVariation), 2u);
    // The L factor edit after the timed-out setting is never tried and stays in the box as a
    // pending edit.
    EXPECT_EQ(writesTo(ID_wSLKnee), 0u);
    EXPECT_EQ(settings().value(Setting::LFactor), "30");
    EXPECT_TRUE(settings().dirtyTab(TuneTab::General));
}

TEST_F(TuneModelTest, LToZeroWithSZeroWritesSAsFullScale)
{
    // With S at 0 on the compass the tab shows "0.0000", and turning L to 0 must also replace that
    // S.
    fake().parameters[ID_wSLDiffGain] = 0;
    ASSERT_TRUE(model().showTab(TuneTab::General));
    EXPECT_EQ(settings().value(Setting::SFactor), "0.0000");
    settings().edit(Setting::LFactor, "0");
    model().apply(TuneTab::General);
    EXPECT_EQ(fake().parameters[ID_wSLKnee], 0);
    // 65535 is the largest raw S value; 65535/65536 is about 0.99998, the text the log shows as
    // the new S.
    EXPECT_EQ(fake().parameters[ID_wSLDiffGain], 65535);
    const std::string log = tuneLogText();
    EXPECT_NE(log.find(line("L Factor", "12", "0")), std::string::npos);
    EXPECT_NE(log.find(line("S Factor", "0.0000", "0.99998")), std::string::npos) << log;
}

TEST_F(TuneModelTest, SZeroWhileLIsSetIsRefused)
{
    ASSERT_TRUE(model().showTab(TuneTab::General));
    // L is 12 from the fixture, so S 0 breaks the rule and is refused with a box and a FAILED log
    // line.
    settings().edit(Setting::SFactor, "0");
    model().apply(TuneTab::General);
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "S smoothing factor cannot be 0 when L smoothing factor <> 0");
    EXPECT_EQ(writesTo(ID_wSLDiffGain), 0u);
    EXPECT_NE(tuneLogText().find(line("S Factor", "0.5000", "0", false)), std::string::npos);
}

TEST_F(TuneModelTest, MagLimitsMustStayInDescendingOrder)
{
    ASSERT_TRUE(model().showTab(TuneTab::Magnetic));
    // 500 equals the high alarm of 500, so the order is not strictly descending and is refused;
    // 450 then fits 500 > 450 > 300 > 200.
    settings().edit(Setting::MagHighWarn, "500");
    model().apply(TuneTab::Magnetic);
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Mag alarm and warning limits must be in descending order\n"
                                   "Mag Limits:  Mag high alarm > Mag high warn > Mag low warn > Mag low alarm");
    EXPECT_EQ(writesTo(ID_wMagHighWarnLevel), 0u);

    settings().edit(Setting::MagHighWarn, "450");
    m_boxes.clear();
    model().apply(TuneTab::Magnetic);
    EXPECT_EQ(m_boxes.count(), 0u);
    EXPECT_EQ(fake().parameters[ID_wMagHighWarnLevel], 450);
}

TEST_F(TuneModelTest, AngleUnitsChangeFollowsTheCompass)
{
    ASSERT_TRUE(model().showTab(TuneTab::General));
    // Entry "0" selects mils. The fake is switched before apply so the reload that follows the
    // change reads mils values: deviation 44, shown whole, as "44".
    settings().edit(Setting::AngleUnits, "0");
    fake().anglesX10 = false;  // the control follows the flag
    fake().parameters[ID_iDeviation] = 44;  // now in mils
    model().apply(TuneTab::General);
    EXPECT_EQ(fake().parameters[ID_fAnglesInDegrees], 0);
    EXPECT_EQ(unit().angleUnits, kAngleMils);
    EXPECT_FALSE(unit().anglesX10);
    EXPECT_EQ(settings().value(Setting::Deviation), "44") << "the tab reloaded in mils";
    EXPECT_EQ(settings().unitsText(), "Mils");
    EXPECT_NE(tuneLogText().find(line("Degrees or Mils", "Degrees", "Mils")), std::string::npos);
    // The change of units also refreshes the host's status band.
    EXPECT_GT(m_host.refreshes, 0) << "the status band follows";
}

TEST_F(TuneModelTest, RatesAreWrittenAsRatesAndAnnounced)
{
    ASSERT_TRUE(model().showTab(TuneTab::Serial));
    // The entry is the rate index; what is written to the compass, kept on the unit and logged is
    // the rate it stands for.
    settings().edit(Setting::RateHpr, "11");  // 300 per minute
    model().apply(TuneTab::Serial);
    EXPECT_EQ(fake().rates[NMEA_HPR], 300);
    EXPECT_EQ(unit().rate(NmeaType::HPR), 300);
    EXPECT_EQ(m_tuneHost.rateChanges, 1);
    EXPECT_NE(tuneLogText().find(line("HPR", "0", "300")), std::string::npos) << tuneLogText();
}

TEST_F(TuneModelTest, BaudChangeTakesTheLinkAlong)
{
    ASSERT_TRUE(model().showTab(TuneTab::Serial));
    EXPECT_EQ(settings().value(Setting::Baud), "4");
    settings().edit(Setting::Baud, "3");
    fake().calls.clear();
    model().apply(TuneTab::Serial);
    // The baud index write comes first, then one more parameter write, and only then does the link
    // change its own speed, so the compass is still reachable at the old rate for both writes.
    const std::vector<std::string> expected{"Put 16 3", "Put 38 1", "SetCommBaud 9600"};
    EXPECT_EQ(fake().calls, expected);
    EXPECT_EQ(m_units[0].baudIndex, 3);
    EXPECT_EQ(m_config.read("Application", "BaudIndex"), "3");
    // Two one-second pauses inside one busy period: busy goes on once and off once.
    EXPECT_EQ(m_tuneHost.pauses, (std::vector<double>{1, 1}));
    EXPECT_EQ(m_tuneHost.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(settings().state(Setting::Baud).loaded, "3");
    EXPECT_NE(tuneLogText().find(line("Baud Rate", "19200", "9600")), std::string::npos);
}

TEST_F(TuneModelTest, SerialNumberDecidesBetweenLoadAndClear)
{
    // A value set before showTab, so the test can see it cleared when the serial number cannot be
    // read.
    settings().state(Setting::Deviation).value = "9";
    fake().parameterResults[ID_wUnitSerialNum] = {TUNE_ADR_BAD};
    EXPECT_FALSE(model().showTab(TuneTab::General));
    EXPECT_EQ(settings().value(Setting::Deviation), "") << "cleared";

    // A new serial number makes showTab identify the compass again (one more version call) before
    // loading the tab.
    fake().parameters[ID_wUnitSerialNum] = 2002;  // another compass now
    const int versions = fake().versionCalls;
    EXPECT_TRUE(model().showTab(TuneTab::General));
    EXPECT_EQ(fake().versionCalls, versions + 1) << "identified afresh";
    EXPECT_EQ(unit().serialNumber, "2002");
    EXPECT_EQ(settings().value(Setting::Deviation), "2.5");
}

TEST_F(TuneModelTest, AutoZeroShowsTheOffsetsToApplyAndRevertTakesThemBack)
{
    ASSERT_TRUE(model().showTab(TuneTab::Tilt));
    EXPECT_EQ(settings().value(Setting::PitchOffset), "-0.7");
    // Scripted HPR reply. Pitch offset -7 plus the 25 in the reply gives 18, shown as "1.8" and
    // painted as changed; nothing is written until Apply.
    fake().queryValues[NMEA_HPR] = {900, 'N', 25, 'N', -12, 'N'};
    ASSERT_TRUE(model().autoZero(true, false));
    EXPECT_EQ(settings().value(Setting::PitchOffset), "1.8");
    EXPECT_EQ(settings().state(Setting::PitchOffset).paint, Paint::Changed);
    EXPECT_EQ(settings().value(Setting::RollOffset), "0.4") << "unchecked: left alone";

    // Revert puts back the loaded offsets and their normal paint.
    ASSERT_TRUE(model().revertOffsets(true, true));
    EXPECT_EQ(settings().value(Setting::PitchOffset), "-0.7");
    EXPECT_EQ(settings().state(Setting::PitchOffset).paint, Paint::Normal);

    // A failed query shows the request error and leaves the offsets as they were.
    fake().queryResults[NMEA_HPR] = {TUNE_TIMEOUT};
    EXPECT_FALSE(model().autoZero(true, true));
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Error requesting HPR Sentence\nError:  Timeout");
    EXPECT_EQ(settings().value(Setting::PitchOffset), "-0.7");

    // In mils there is no tenths scaling: -12 plus 40 gives 28.
    unit().angleUnits = kAngleMils;
    fake().parameters[ID_iPitchOffset] = -12;
    fake().queryValues[NMEA_HPR] = {900, 'N', 40, 'N', 0, 'N'};
    ASSERT_TRUE(model().autoZero(true, false));
    EXPECT_EQ(settings().value(Setting::PitchOffset), "28");
}

TEST_F(TuneModelTest, GainQuestionComesOnceUntilTheTabIsShownAgain)
{
    ASSERT_TRUE(model().showTab(TuneTab::Magnetic));
    // No keeps the gain; Yes is remembered, so the next call returns true without a second box,
    // until showTab loads the tab again and forgets it.
    m_boxes.answer(MessageAnswer::No);
    EXPECT_FALSE(model().confirmGainChange());
    EXPECT_EQ(m_boxes.last().text, "Are you sure you want to change the Gain?\n\nChanging Gain requires recalibration.");
    m_boxes.answer(MessageAnswer::Yes);
    EXPECT_TRUE(model().confirmGainChange());
    EXPECT_TRUE(model().confirmGainChange());
    EXPECT_EQ(m_boxes.count(), 2u);
    ASSERT_TRUE(model().showTab(TuneTab::Magnetic));
    EXPECT_FALSE(model().confirmGainChange()) << "asked again (and the script answers No)";
}

}  // namespace
}  // namespace vantor
