// The calibration workflow on a scripted control and a manual clock: the
// exact result codes and event sequences of each rule, without a screen.
// Runs against the real control and the simulator are in
// calibration_sim_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/config/text_util.h"
#include "core/testing/link_fixture.h"
#include "platform/registry.h"
#include "tarsel/enums.h"
#include "tuning/windows/calibration/calibration_results.h"
#include "tuning/windows/calibration/calibration_workflow.h"

using namespace vantor;
using namespace tarsel;

namespace {

// Records the calls the workflow makes on its view, so tests can count beeps and read the focus
// requests in order.
struct RecordingView final : CalibrationView {
    void beep() override { ++beeps; }
    void focus(Focus c) override { focused.push_back(c); }
    void refresh() override { ++refreshes; }
    int beeps = 0, refreshes = 0;
    std::vector<Focus> focused;
};

int count(const std::vector<std::string>& v, const std::string& what)
{
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

// The search resumes one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// LinkFixture is a base class, so its members exist before the fixture's own members that use
// them, such as tuneLog.
class Workflow : public ::testing::Test, public test::LinkFixture {
protected:
    // The compass starts with offsets 10, −20 and 30, a user Z of 5, and a reference of 32767
    // (shown as "No VRef"); these are the old values that the log lines and displays check. The
    // view is attached before any test loads the workflow.
    void SetUp() override
    {
        ASSERT_TRUE(connect());
        fake().parameters[ID_iMagXoffset] = 10;
        fake().parameters[ID_iMagYoffset] = -20;
        fake().parameters[ID_iMagZoffset] = 30;
        fake().parameters[ID_iUserZoffset] = 5;
        fake().parameters[ID_iMagVreference] = 32767;
        tuneLog.open(false);
        wf = std::make_unique<CalibrationWorkflow>(CalibrationWorkflow::Deps{
            m_link, m_messages, m_state, m_settings, m_log, &tuneLog, registry, m_clock});
        wf->setView(&view);
    }

    // The method is set in the shared state before load, because load takes it from there; the
    // call list is then cleared, so counts cover only what follows the opening.
    void open(CalMethod method = CalMethod::Continuous3D)
    {
        m_state.calibration.method = method;
        wf->load();
        fake().calls.clear();
    }
    void progress(int state, int n = 0, int rotation = 0, int x = 0, int y = -16000, int magH = 5000)
    {
        m_link.onCalibProgress(0, state, static_cast<std::int16_t>(n), rotation, static_cast<std::int16_t>(x),
                               static_cast<std::int16_t>(y), static_cast<std::int16_t>(magH));
    }
    // A 3D run that has started.
    void start3D()
    {
        fake().startCalibrateResults = {CAL_COLLECT_OK};
        wf->okClicked();
        ASSERT_EQ(wf->phase(), CalPhase::Running);
    }
    // A Multi-Step run with `samples` samples of `n` readings each.
    void startMultiStep(int n)
    {
        registry.writeDword(platform::Hive::LocalMachine, kCalibrationKey, "CalSampleNum", static_cast<std::uint32_t>(n));
        open(CalMethod::MultiStep);
        fake().startCalibrateResults = {CAL_SAMPLE_IGNORE};
        wf->okClicked();
        ASSERT_EQ(wf->phase(), CalPhase::Running);
        progress(CAL_SAMPLE_IGNORE);
    }
    // For n = 5 it sends counts 1 to 7: the sample is complete at 5, 6 and 7 are the engine's
    // extra readings, and the closing CAL_SAMPLE_IGNORE enables Sample again.
    void takeSample(int n, int heading = 0)
    {
        ASSERT_TRUE(wf->display().sampleEnabled);
        wf->sampleClicked();
        for (int i = 1; i <= n + 2; ++i)  // the engine averages two readings more than it counts
            progress(CAL_SAMPLE_COLLECT, i, 0, heading, -16000);
        progress(CAL_SAMPLE_IGNORE);
    }
    // The sigmas are shown in tenths: 50 is "5.0", 20 is "2.0", 123 is "12.3" and 45 is "4.5". The
    // gains are read against 16384: 17000 gives 1.0376, and −164 gives −0.0100.
    std::vector<std::int16_t> comp(int oldSigma = 50, int newSigma = 20)
    {
        std::vector<std::int16_t> c(calres::kCompValues, 0);
        c[calres::kCentreX] = 90;
        c[calres::kCentreY] = 80;
        c[calres::kNewUserZ] = 0;
        c[calres::kOldTotalSigma] = static_cast<std::int16_t>(oldSigma);
        c[calres::kZSigma] = 123;
        c[calres::kVSigma] = 45;
        c[calres::kNewX] = 100;
        c[calres::kNewY] = 60;
        c[calres::kNewZ] = 330;
        c[calres::kGainX] = 16384;
        c[calres::kGainX + 1] = -164;
        c[calres::kGainX + 2] = 17000;
        c[calres::kGainX + 3] = -164;
        c[calres::kNewTotalSigma] = static_cast<std::int16_t>(newSigma);
        return c;
    }
    // The last two values are shown as pitch and roll to one decimal: 2.04 as "2.0" and −1.26 as
    // "-1.3".
    std::vector<double> fit() { return {1, 0, 1, 0, 0, 1, 0, 1.1, 1, 0, 1, 2.04, -1.26}; }
    void results(int oldSigma = 50, int newSigma = 20)
    {
        const auto c = comp(oldSigma, newSigma);
        const auto f = fit();
        m_link.onCalibResults(0, c, f);
    }
    std::string tuneText() { return test::readFile(tuneLog.path()); }
    const std::vector<MessageRequest>& boxes() { return m_boxes.shown(); }

    // The column headings are those the log lines are split by: label in field 1, new value in 3,
    // result in 4. Members are destroyed in reverse order, so wf goes before the view, the
    // registry and the log it refers to.
    TuneLog tuneLog{m_config, m_home.dataDir() / "LogFiles", {"Date", "Parameter", "Old", "New", "Result"}, 100000000};
    platform::Registry registry;
    RecordingView view;
    std::unique_ptr<CalibrationWorkflow> wf;
};

}  // namespace

TEST_F(Workflow, OpeningReadsTheCompassAndTheSettingsAndHoldsTheLink)
{
    // CalSampleNum is stored as a string; load still reads it as 20 and leaves it as a string.
    registry.createKey(platform::Hive::LocalMachine, kCalibrationKey);
    registry.writeString(platform::Hive::LocalMachine, kCalibrationKey, "CalSampleNum", "20");
    fake().parameters[ID_iMagVreference] = 8650;
    m_state.calibration.method = CalMethod::MultiStep;
    // m_host.refreshes counts each change to whether Connect is offered: one for load, one more
    // for unload.
    const int refreshes = m_host.refreshes;
    wf->load();
    EXPECT_EQ(m_host.refreshes, refreshes + 1) << "Connect is withdrawn";
    const CalibrationDisplay& d = wf->display();
    EXPECT_EQ(d.oldX, "10");
    EXPECT_EQ(d.oldY, "-20");
    EXPECT_EQ(d.oldZ, "30");
    EXPECT_EQ(d.zReference, "8650");
    EXPECT_EQ(unit().zReference, 8650);
    EXPECT_EQ(d.method, CalMethod::MultiStep) << "the method is kept from the last opening";
    EXPECT_TRUE(d.sampleVisible);
    EXPECT_FALSE(d.sampleEnabled);
    EXPECT_EQ(d.secondCounterLabel, TextId::Samples);
    EXPECT_EQ(m_state.connectHolds, 1);
    EXPECT_EQ(m_state.calibration.settings.sampleNum, 20);
    // Missing values are written back with their defaults; a present one is kept.
    std::uint32_t v = 0;
    // MagCalVectors was missing and is written with 800, and CalMaxNoise with 100.
    EXPECT_EQ(registry.readDword(platform::Hive::LocalMachine, kCalibrationKey, "MagCalVectors", v), platform::RegResult::Ok);
    EXPECT_EQ(v, 800u);
    EXPECT_EQ(registry.readDword(platform::Hive::LocalMachine, kCalibrationKey, "CalMaxNoise", v), platform::RegResult::Ok);
    EXPECT_EQ(v, 100u);
    std::string s;
    EXPECT_EQ(registry.readString(platform::Hive::LocalMachine, kCalibrationKey, "CalSampleNum", s), platform::RegResult::Ok);

    wf->unload();
    EXPECT_EQ(m_state.connectHolds, 0);
    EXPECT_EQ(m_host.refreshes, refreshes + 2);

    // A cleared reference reads "No VRef"; 3D shows its hint.
    fake().parameters[ID_iMagVreference] = 32767;
    m_state.calibration.method = CalMethod::Continuous3D;
    wf->load();
    EXPECT_EQ(wf->display().zReference, "No VRef");
    EXPECT_EQ(wf->display().status, "Begin rotation before clicking Start");
    EXPECT_EQ(wf->display().secondCounterLabel, TextId::Discarded);
    EXPECT_FALSE(wf->display().multiStepRows);
}

// 31 ticks of 100 ms cover 3.1 s. Statuses are recorded only when they change, so a 3-second delay
// yields exactly three countdown lines, then the run status, and a single start.
TEST_F(Workflow, CountdownThenTheRun)
{
    m_settings.calDelay = 3;
    open();
    fake().startCalibrateResults = {CAL_COLLECT_OK};
    wf->okClicked();
    EXPECT_EQ(wf->phase(), CalPhase::Countdown);
    EXPECT_FALSE(wf->display().okEnabled);
    EXPECT_FALSE(wf->display().methodsEnabled);
    std::vector<std::string> shown{wf->display().status};
    for (int i = 0; i < 31; ++i) {
        m_clock.advance(100);
        wf->tick();
        if (wf->display().status != shown.back())
            shown.push_back(wf->display().status);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Countdown to start:  3", "Countdown to start:  2",
                                               "Countdown to start:  1", "Reading data from unit..."}));
    EXPECT_EQ(count(fake().calls, "StartCalibrate 5"), 1);
    EXPECT_EQ(wf->phase(), CalPhase::Running);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Cancel);
}

// The close is asked 1 s into a 2-second countdown; the first answer is queued as No, the second
// as Yes.
TEST_F(Workflow, ClosingDuringTheCountdownStartsNothing)
{
    m_settings.calDelay = 2;
    open();
    wf->okClicked();
    m_clock.advance(1000);
    wf->tick();
    m_boxes.answer(MessageAnswer::No);
    EXPECT_FALSE(wf->queryClose()) << "No keeps the window";
    EXPECT_EQ(m_boxes.last().text, "Are you sure that you want to cancel the current operation?");
    EXPECT_EQ(m_boxes.last().caption, "Vantor Interface");
    m_boxes.answer(MessageAnswer::Yes);
    EXPECT_TRUE(wf->queryClose());
    EXPECT_TRUE(m_state.calibration.countdownCancelled);
    // After the cancelled countdown, time past its end with a tick sends no start.
    m_clock.advance(5000);
    wf->tick();
    EXPECT_EQ(count(fake().calls, "StartCalibrate 5"), 0);
}

// Before any progress, 900 ms of silence keeps the run; at 1100 ms it ends and the compass is told
// to abort. One of the two abort commands comes before the start.
TEST_F(Workflow, ASilentCompassEndsTheRun)
{
    open();
    start3D();
    m_clock.advance(900);
    wf->tick();
    EXPECT_EQ(wf->phase(), CalPhase::Running) << "within the first second";
    m_clock.advance(200);
    wf->tick();
    EXPECT_EQ(wf->phase(), CalPhase::Idle);
    EXPECT_EQ(wf->display().status, "Compass is not transmitting data!");
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 1"), 2) << "one before the start, one to end the run";
    EXPECT_TRUE(wf->display().methodsEnabled);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Start);

    // After progress has been seen, a second without one ends it too.
    start3D();
    progress(CAL_COLLECT_OK, 1);
    m_clock.advance(999);
    wf->tick();
    EXPECT_EQ(wf->phase(), CalPhase::Running);
    m_clock.advance(2);
    wf->tick();
    EXPECT_EQ(wf->display().status, "Compass is not transmitting data!");
}

// Each reset state is listed once at the top of the causes, beeps once, empties the plot and is
// logged once, even when the event repeats.
TEST_F(Workflow, ResetStatesAreListedOnceEach)
{
    struct Case {
        int state;
        const char* text;
    } cases[] = {
        {CAL_COLLECT_DIRECTION_RESET, "Reset due to reversal detected."},
        {CAL_COLLECT_OVERFLOW_RESET, "Reset due to full buffer."},
        {CAL_COLLECT_SLOW_RESET, "Reset because turning too slowly."},
        {CAL_COLLECT_FAST_RESET, "Reset because turning too quickly."},
        {CAL_COLLECT_COUNT_RESET, "Reset due to collect count."},
        {CAL_COLLECT_TIME_RESET, "Reset due to too much time."},
        {CAL_COLLECT_MAG_RESET, "Reset because of magnetic calculation."},
    };
    open();
    start3D();
    EXPECT_FALSE(wf->display().causesVisible);
    std::size_t lines = 0;
    for (const Case& c : cases) {
        // Five readings first, so that the plot has marks for the reset to clear.
        progress(CAL_COLLECT_OK, 5);
        ASSERT_FALSE(wf->plot().marks().empty());
        const int beeps = view.beeps;
        progress(c.state);
        progress(c.state);  // the same state again: no second line
        EXPECT_EQ(wf->display().status, c.text);
        EXPECT_EQ(wf->display().statusColour, TextColour::Red) << c.text;
        ASSERT_EQ(wf->display().causes.size(), ++lines) << c.text;
        const std::string& top = wf->display().causes.front();
        EXPECT_EQ(top.substr(top.size() - std::string(c.text).size()), c.text) << "latest at the top";
        EXPECT_NE(top.find(": "), std::string::npos);
        EXPECT_EQ(view.beeps, beeps + 1) << c.text;
        EXPECT_TRUE(wf->plot().marks().empty()) << "the plot starts again";
        EXPECT_EQ(occurrences(logText(), c.text), 1) << c.text;
    }
    EXPECT_TRUE(wf->display().causesVisible);
}

// Each state's status, colour and mark; CAL_CALCULATE and the unknown 99 add no mark, and after
// CAL_SAMPLE_IGNORE the last mark stays light grey.
TEST_F(Workflow, ProgressStatesDriveTheStatusCountersAndPlot)
{
    open();
    start3D();
    struct Case {
        int state;
        const char* status;
        TextColour colour;
        std::size_t marks;  // marks on the plot afterwards
        MarkColour mark;
    } cases[] = {
        {CAL_COLLECT_START, "Collection started.", TextColour::Normal, 1, MarkColour::DarkBlue},
        {CAL_COLLECT_SLOWER, "Turn slower.", TextColour::Red, 2, MarkColour::DarkBlue},
        {CAL_COLLECT_FASTER, "Turn faster.", TextColour::Red, 3, MarkColour::DarkBlue},
        {CAL_COLLECT_OK, "", TextColour::Normal, 4, MarkColour::DarkBlue},
        {CAL_SAMPLE_ROTATE, "", TextColour::Normal, 5, MarkColour::DarkBlue},
        {CAL_SAMPLE_IGNORE, "", TextColour::Normal, 6, MarkColour::LightGrey},
        {CAL_CALCULATE, "", TextColour::Normal, 6, MarkColour::LightGrey},
        {99, "Unknown state:  99", TextColour::Red, 6, MarkColour::LightGrey},
    };
    for (const Case& c : cases) {
        progress(c.state, 7, 3);
        EXPECT_EQ(wf->display().status, c.status) << c.state;
        EXPECT_EQ(wf->display().statusColour, c.colour) << c.state;
        ASSERT_EQ(wf->plot().marks().size(), c.marks) << c.state;
        EXPECT_EQ(wf->plot().marks().back().colour, c.mark) << c.state;
        EXPECT_EQ(wf->plot().marks().back().shape, MarkShape::Point) << c.state;
    }
    // The reading count comes from n = 7 and the second counter from the rotation of 3.
    EXPECT_EQ(wf->display().readings, "7");
    EXPECT_EQ(wf->display().secondCounter, "3");
    EXPECT_EQ(occurrences(logText(), "Turn slower."), 1);
    EXPECT_EQ(occurrences(logText(), "Unknown state:  99"), 1);

    // Finish is offered from the 20th vector.
    progress(CAL_COLLECT_OK, 19);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Cancel);
    progress(CAL_COLLECT_OK, 20);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Finish);
}

// Multi-Step starts with StartCalibrate 2, where 3D starts with 5.
TEST_F(Workflow, MultiStepSamplesUpToTenWithRemove)
{
    startMultiStep(5);
    EXPECT_EQ(wf->display().status, "Click Sample Button when heading is stable");
    EXPECT_TRUE(wf->display().sampleEnabled);
    EXPECT_FALSE(wf->display().removeEnabled);
    EXPECT_EQ(count(fake().calls, "StartCalibrate 2"), 1);

    // The 5th reading completes the sample; the engine's two extra ones are not a new sample.
    wf->sampleClicked();
    EXPECT_EQ(wf->display().status, "Reading data from unit...");
    EXPECT_FALSE(wf->display().sampleEnabled);
    for (int i = 1; i <= 4; ++i)
        progress(CAL_SAMPLE_COLLECT, i, 0, 100, -16000);
    // Four readings show in the counter but make no sample yet.
    EXPECT_EQ(wf->display().readings, "4");
    EXPECT_EQ(wf->sampleCount(), 0);
    progress(CAL_SAMPLE_COLLECT, 5, 0, 100, -16000);
    EXPECT_EQ(wf->sampleCount(), 1);
    EXPECT_EQ(wf->display().secondCounter, "1");
    EXPECT_EQ(wf->plot().marks().back().shape, MarkShape::Cross);
    EXPECT_FALSE(wf->display().sampleEnabled) << "until the engine holds the sample";
    progress(CAL_SAMPLE_COLLECT, 6, 0, 100, -16000);
    progress(CAL_SAMPLE_COLLECT, 7, 0, 100, -16000);
    // The extra readings 6 and 7 leave the count at the sample size of 5.
    EXPECT_EQ(wf->display().readings, "5");
    progress(CAL_SAMPLE_IGNORE);
    EXPECT_TRUE(wf->display().sampleEnabled);
    EXPECT_TRUE(wf->display().removeEnabled);
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 2"), 1);

    // Samples 2 to 6 at x positions 2000 to 6000: six samples still offer Cancel, while the
    // seventh brings Finish, its hint and a beep.
    for (int k = 2; k <= 6; ++k)
        takeSample(5, k * 1000);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Cancel);
    const int beeps = view.beeps;
    takeSample(5, 7000);
    EXPECT_EQ(wf->display().okCaption, OkCaption::Finish) << "Finish from the 7th sample";
    EXPECT_EQ(wf->display().status, "Click Finish Button or continue taking samples");
    EXPECT_EQ(view.beeps, beeps + 1);

    // Remove takes the last one back, and redraws the kept samples.
    wf->removeClicked();
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 4"), 1);
    // The engine takes the removal at its next step, after that step's
    // event: until the event after it, no command may overwrite it.
    EXPECT_FALSE(wf->display().sampleEnabled);
    EXPECT_FALSE(wf->display().removeEnabled);
    progress(CAL_SAMPLE_IGNORE);
    EXPECT_FALSE(wf->display().sampleEnabled);
    progress(CAL_SAMPLE_IGNORE);
    EXPECT_TRUE(wf->display().sampleEnabled);
    EXPECT_TRUE(wf->display().removeEnabled);
    EXPECT_EQ(wf->sampleCount(), 6);
    EXPECT_EQ(wf->display().secondCounter, "6");
    EXPECT_EQ(wf->display().okCaption, OkCaption::Cancel);
    EXPECT_EQ(wf->display().status, "Click Sample Button when heading is stable");
    // Six crosses for the kept samples, plus one light-grey point for each of the two
    // CAL_SAMPLE_IGNORE events since.
    ASSERT_EQ(wf->plot().marks().size(), 8u);  // the six kept samples, and two readings since
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(wf->plot().marks()[i].shape, MarkShape::Cross);

    // Four more samples reach ten; Sample stays off, while Remove stays on so a sample can be
    // taken back.
    for (int k = 7; k <= 10; ++k)
        takeSample(5, k * 1000);
    EXPECT_EQ(wf->sampleCount(), 10);
    EXPECT_FALSE(wf->display().sampleEnabled) << "ten at most";
    EXPECT_TRUE(wf->display().removeEnabled);
    EXPECT_EQ(wf->display().status, "Click Finish Button to remove samples before taking more samples");
    EXPECT_EQ(occurrences(logText(), "Click Finish Button to remove samples"), 1);
    EXPECT_EQ(occurrences(logText(), "Click Sample Button"), 0) << "the sample instructions are not logged";
    EXPECT_EQ(m_state.calibration.sampleCount, 10);
}

// Finish sends command 3 and waits with OK disabled. The results then fetch the readings, and only
// after that does the abort put the compass back.
TEST_F(Workflow, FinishAndResultsShowOldAgainstNew)
{
    open();
    start3D();
    progress(CAL_COLLECT_OK, 25);
    wf->okClicked();  // Finish
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 3"), 1);
    EXPECT_EQ(wf->phase(), CalPhase::Finishing);
    EXPECT_FALSE(wf->display().okEnabled);
    fake().calibrationReadings = {0, 0, 100, 200, 300, 10, -10, 400, 500, 600};
    results();
    EXPECT_EQ(wf->phase(), CalPhase::Results);
    const CalibrationDisplay& d = wf->display();
    EXPECT_EQ(d.newOffsets[0].text, "100");
    EXPECT_EQ(d.newOffsets[1].text, "60");
    EXPECT_EQ(d.newOffsets[2].text, "330");
    for (const OffsetBox& b : d.newOffsets)
        EXPECT_EQ(b.colour, TextColour::Blue);
    EXPECT_EQ(d.oldTotalSigma, "5.0");
    EXPECT_EQ(d.newTotalSigma, "2.0");
    EXPECT_EQ(d.zSigma, "12.3");
    EXPECT_EQ(d.vSigma, "4.5");
    EXPECT_EQ(d.ellipticity, "10.0");
    EXPECT_EQ(d.pitch, "2.0");
    EXPECT_EQ(d.roll, "-1.3");
    EXPECT_EQ(d.readings, "26") << "one more than the last count";
    EXPECT_TRUE(d.applyEnabled);
    EXPECT_TRUE(d.cancelResultsEnabled);
    EXPECT_TRUE(d.saveReadingsEnabled);
    EXPECT_FALSE(d.okEnabled);
    // After the results the run counts as stopped: the abort flag and calStopped are set.
    EXPECT_TRUE(m_state.abortFlag);
    EXPECT_TRUE(m_state.calibration.calStopped);
    // The readings are taken before the abort that puts the compass back.
    const auto& calls = fake().calls;
    const auto readings = std::find(calls.begin(), calls.end(), "GetCalibrationReadings");
    ASSERT_NE(readings, calls.end());
    EXPECT_NE(std::find(readings, calls.end(), "CalibrateCmd 1"), calls.end());
    EXPECT_EQ(wf->readings().size(), 10u);
}

// Worse results (50 against 60) are red and withheld until edited. Esc restores the proposal, with
// its normal colour, and withdraws Apply again.
TEST_F(Workflow, WorseResultsAreRedAndAnEditMakesThemApplicable)
{
    open();
    start3D();
    results(50, 60);
    CalibrationDisplay d = wf->display();
    for (const OffsetBox& b : d.newOffsets)
        EXPECT_EQ(b.colour, TextColour::Red);
    EXPECT_FALSE(d.applyEnabled);
    EXPECT_TRUE(d.cancelResultsEnabled);
    wf->editOffset(0, "101");
    EXPECT_EQ(wf->display().newOffsets[0].colour, TextColour::Red) << "stays red";
    EXPECT_TRUE(wf->display().applyEnabled);
    EXPECT_TRUE(wf->display().cancelResultsEnabled);
    wf->escapeOffset(0);
    EXPECT_EQ(wf->display().newOffsets[0].text, "100");
    EXPECT_EQ(wf->display().newOffsets[0].colour, TextColour::Normal);
    EXPECT_FALSE(wf->display().applyEnabled) << "worse results, unedited";
    EXPECT_TRUE(wf->display().cancelResultsEnabled);

    // Equal figures: blue, and Apply offered.
    wf->cancelResults();
    start3D();
    // Equal sigmas count as better. A value edited back to the proposal is shown in the normal
    // colour, and Apply stays offered.
    results(50, 50);
    EXPECT_EQ(wf->display().newOffsets[2].colour, TextColour::Blue);
    EXPECT_TRUE(wf->display().applyEnabled);
    // An edit that comes back to the proposal is no edit; the results stay applicable.
    wf->editOffset(1, "61");
    EXPECT_EQ(wf->display().newOffsets[1].colour, TextColour::Blue);
    wf->editOffset(1, "60");
    EXPECT_EQ(wf->display().newOffsets[1].colour, TextColour::Normal);
    EXPECT_TRUE(wf->display().applyEnabled);
    // The leading space is accepted, and 61.6 becomes 62 when the box is left.
    wf->editOffset(1, " 61.6");
    wf->leaveOffset(1);
    EXPECT_EQ(wf->display().newOffsets[1].text, "62") << "a whole number when the box is left";
}

// Apply writes X, Y, Z, then user Z, in that order, with user Z taken from kNewUserZ (0) and Y
// from the edit (61).
TEST_F(Workflow, ApplyWritesTheOffsetsAndLogsThem)
{
    open();
    start3D();
    results();
    wf->editOffset(1, "61");
    fake().writes.clear();
    ASSERT_TRUE(wf->applyNew());
    EXPECT_EQ(fake().writes, (std::vector<std::pair<int, std::int32_t>>{
                                 {ID_iMagXoffset, 100}, {ID_iMagYoffset, 61}, {ID_iMagZoffset, 330}, {ID_iUserZoffset, 0}}));
    const std::string log = tuneText();
    const auto lines = nonEmptyLines(log);
    ASSERT_EQ(lines.size(), 5u);  // the heading and four changes
    // Only the first change carries the 22-character date; later lines have 22 spaces. Labels are
    // padded to 20 characters, values to 10, and the empty result field to 12.
    EXPECT_EQ(lines[1].substr(22), "\tX offset            \t10        \t100       \t            ");
    EXPECT_NE(lines[1].substr(0, 22), std::string(22, ' ')) << "the first line is dated";
    EXPECT_EQ(lines[2], std::string(22, ' ') + "\tY offset            \t-20       \t61        \t            ");
    EXPECT_EQ(lines[3].substr(0, 23), std::string(22, ' ') + "\t");
    EXPECT_EQ(lines[4], std::string(22, ' ') + "\tUser Z              \t5         \t0         \t            ");
    // A full Apply returns to Idle: the old values take the new ones, the boxes empty, the methods
    // come back and the plot is cleared.
    EXPECT_EQ(wf->phase(), CalPhase::Idle);
    EXPECT_EQ(wf->display().oldX, "100");
    EXPECT_EQ(wf->display().oldY, "61");
    EXPECT_EQ(wf->display().oldZ, "330");
    EXPECT_TRUE(wf->display().newOffsets[0].text.empty());
    EXPECT_FALSE(wf->display().applyEnabled);
    EXPECT_TRUE(wf->display().methodsEnabled);
    EXPECT_TRUE(wf->plot().marks().empty());
}

// A protected Y offset stops the writes after Y, so Z and user Z are never sent. The log gets the
// heading, X, and a failed Y; the old Y still reads −20.
TEST_F(Workflow, ARefusedWriteEndsApplyAndKeepsTheResults)
{
    open();
    start3D();
    results();
    fake().parameterResults[ID_iMagYoffset] = {TUNE_WR_PROT};
    fake().writes.clear();
    EXPECT_FALSE(wf->applyNew());
    EXPECT_EQ(fake().writes, (std::vector<std::pair<int, std::int32_t>>{{ID_iMagXoffset, 100}, {ID_iMagYoffset, 60}}));
    EXPECT_EQ(m_boxes.last().text, "Error writing Y offset\nError:  Write Protection Error");
    const auto lines = nonEmptyLines(tuneText());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("FAILED"), std::string::npos);
    EXPECT_EQ(wf->phase(), CalPhase::Results);
    EXPECT_TRUE(wf->display().applyEnabled) << "Apply can be tried again";
    EXPECT_EQ(wf->display().newOffsets[1].text, "60");
    EXPECT_EQ(wf->display().oldY, "-20");
}

TEST_F(Workflow, OffsetsOutOfRangeWriteNothing)
{
    struct Case {
        int axis;
        const char* text;
        const char* label;
    } cases[] = {{0, "5001", "X offset"}, {1, "-5001", "Y offset"}, {2, "abc", "Z offset"}, {0, "1e4", "X offset"}};
    open();
    for (const Case& c : cases) {
        start3D();
        results();
        wf->editOffset(c.axis, c.text);
        fake().writes.clear();
        EXPECT_FALSE(wf->applyNew()) << c.text;
        EXPECT_TRUE(fake().writes.empty()) << c.text;
        EXPECT_EQ(m_boxes.last().text, std::string("Value is out of range!\n") + c.label + "  -5000 < x < 5000");
        // A refused box is set back to its tag, and the view is asked for focus.
        EXPECT_EQ(wf->display().newOffsets[static_cast<std::size_t>(c.axis)].text,
                  wf->display().newOffsets[static_cast<std::size_t>(c.axis)].tag);
        ASSERT_FALSE(view.focused.empty());
        wf->cancelResults();
    }
    // The limits themselves are accepted.
    start3D();
    results();
    wf->editOffset(0, "-5000");
    wf->editOffset(1, "5000");
    EXPECT_TRUE(wf->applyNew());
}

TEST_F(Workflow, ClosingWithResultsPendingAsks)
{
    open();
    start3D();
    results();
    fake().writes.clear();
    // No still closes, writes nothing, and logs seven lines marked NOT APPLIED after the heading:
    // the four gains (16384/16384 = 1.0000, 17000/16384 = 1.0376, −164/16384 = −0.0100 twice) and
    // the three offsets.
    m_boxes.answer(MessageAnswer::No);
    EXPECT_TRUE(wf->queryClose());
    EXPECT_EQ(m_boxes.last().text, "Results have not been applied!  Do you want to apply them now?");
    EXPECT_TRUE(fake().writes.empty());
    const auto lines = nonEmptyLines(tuneText());
    ASSERT_EQ(lines.size(), 8u);
    const char* labels[] = {"X", "Xy", "Y", "Yx", "X offset", "Y offset", "Z offset"};
    const char* values[] = {"1.0000", "-0.0100", "1.0376", "-0.0100", "100", "60", "330"};
    for (int i = 0; i < 7; ++i) {
        const std::string& l = lines[static_cast<std::size_t>(i + 1)];
        EXPECT_NE(l.substr(0, 22), std::string(22, ' ')) << "every line is dated";
        EXPECT_EQ(trimmed(splitFields(l, '\t')[1]), labels[i]);
        EXPECT_EQ(trimmed(splitFields(l, '\t')[3]), values[i]);
        EXPECT_EQ(trimmed(splitFields(l, '\t')[4]), "NOT APPLIED");
    }

    // Yes applies them.
    wf->unload();
    open();
    start3D();
    results();
    m_boxes.answer(MessageAnswer::Yes);
    EXPECT_TRUE(wf->queryClose());
    EXPECT_EQ(count(fake().calls, "Put 50 100"), 1);
}

// Finish being offered is still a run, so No keeps it; Yes sends one abort, and a later close
// while Idle asks nothing.
TEST_F(Workflow, ClosingDuringARunAsksAndAborts)
{
    open();
    start3D();
    progress(CAL_COLLECT_OK, 30);  // Finish offered: still a run
    m_boxes.answer(MessageAnswer::No);
    EXPECT_FALSE(wf->queryClose());
    EXPECT_EQ(wf->phase(), CalPhase::Running);
    m_boxes.answer(MessageAnswer::Yes);
    fake().calls.clear();
    EXPECT_TRUE(wf->queryClose());
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 1"), 1);
    // Idle: closing only puts the compass back, without a question.
    const std::size_t shown = m_boxes.count();
    EXPECT_TRUE(wf->queryClose());
    EXPECT_EQ(m_boxes.count(), shown);
}

// The scripted result for CAL_FINISH picks the warning. The run goes on and Finish is offered
// again. A 3D run reaches Finish at 20 readings, Multi-Step at seven samples.
TEST_F(Workflow, FinishRefusedLeavesTheRunGoing)
{
    struct Case {
        CalMethod method;
        int result;
        const char* text;
    } cases[] = {
        {CalMethod::Continuous3D, CAL_BAD_COMMAND, "Unable to compute results because not enough readings taken."},
        {CalMethod::MultiStep, CAL_SAMPLE_ERROR,
         "Unable to compute results because samples are not spread over a large enough area."},
        {CalMethod::MultiStep, CAL_BAD_COMMAND, "Unable to compute results because not enough readings taken."},
    };
    for (const Case& c : cases) {
        if (c.method == CalMethod::Continuous3D) {
            open();
            start3D();
            progress(CAL_COLLECT_OK, 20);
        } else {
            // A Multi-Step case unloads first, because startMultiStep opens the workflow again.
            wf->unload();
            startMultiStep(2);
            for (int k = 0; k < 7; ++k)
                takeSample(2, k * 2000);
        }
        ASSERT_EQ(wf->display().okCaption, OkCaption::Finish);
        fake().calibrateCmdResults[CAL_FINISH] = {c.result};
        wf->okClicked();
        EXPECT_EQ(m_boxes.last().text, c.text);
        EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);
        EXPECT_EQ(wf->phase(), CalPhase::Running);
        EXPECT_EQ(wf->display().okCaption, OkCaption::Finish) << "Finish may be tried again";
        // Cancel it for the next case.
        wf->unload();
    }
}

// A setup error leaves the workflow Idle with the methods enabled.
TEST_F(Workflow, SetUpFailuresAndUnexpectedAborts)
{
    open();
    fake().startCalibrateResults = {CAL_SETUP_ERR};
    wf->okClicked();
    EXPECT_EQ(wf->phase(), CalPhase::Idle);
    EXPECT_EQ(wf->display().status, "Setup Error");
    EXPECT_TRUE(wf->display().methodsEnabled);

    // An abort command answering CAL_COMMAND_ASSERTED is reported with its code printed, and the
    // start is abandoned, so only the first attempt's StartCalibrate is recorded.
    fake().calibrateCmdResults[CAL_ABORT] = {CAL_COMMAND_ASSERTED};
    wf->okClicked();
    EXPECT_EQ(m_boxes.last().text, "Unexpected return code from Calibration Abort command:  4");
    EXPECT_EQ(wf->phase(), CalPhase::Idle);
    EXPECT_EQ(count(fake().calls, "StartCalibrate 5"), 1) << "the start was abandoned";
}

TEST_F(Workflow, ACompassResetEndsTheRun)
{
    open();
    start3D();
    progress(CAL_COLLECT_OK, 3);
    fake().calls.clear();
    // A reset during the run sets the abort flag, returns to Idle and sends one abort command.
    m_link.onCompassWasReset(0);
    EXPECT_TRUE(m_state.abortFlag);
    EXPECT_EQ(wf->phase(), CalPhase::Idle);
    EXPECT_EQ(wf->display().status, "Compass is not transmitting data!");
    EXPECT_EQ(count(fake().calls, "CalibrateCmd 1"), 1);
    // Idle, a reset changes nothing here (the link shows its notice).
    m_state.abortFlag = false;
    m_link.onCompassWasReset(0);
    EXPECT_EQ(wf->display().status, "Compass is not transmitting data!");
}

// No load has been made, so no window takes the events; each is logged once as ignored.
TEST_F(Workflow, EventsWithNoWindowAreLoggedAsIgnored)
{
    progress(CAL_COLLECT_OK);
    const auto c = comp();
    const auto f = fit();
    m_link.onCalibResults(0, c, f);
    EXPECT_EQ(occurrences(logText(), "Calibrate Progress event ignored."), 1);
    EXPECT_EQ(occurrences(logText(), "Calibrate Results event ignored."), 1);
}

TEST_F(Workflow, SaveReadingsWritesTheRawDataFile)
{
    open();
    start3D();
    // Ten values make two readings of five; each is written on one line with spaces between the
    // values.
    fake().calibrationReadings = {12, -34, 1000, -2000, 8000, 0, 0, 1100, -1900, 8100};
    results();
    const auto file = m_home.dataDir() / "readings.txt";
    ASSERT_TRUE(wf->saveReadings(file.string()));
    EXPECT_EQ(test::readFile(file), "12 -34 1000 -2000 8000\n0 0 1100 -1900 8100\n");
    // The save goes through a ".part" file, which must be gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    // A place that cannot be written: a report, and the old file stays.
    const auto missing = m_home.dataDir() / "no" / "such" / "dir.txt";
    // A path whose directories do not exist fails; the report begins with the path, and the
    // earlier file keeps its contents.
    EXPECT_FALSE(wf->saveReadings(missing.string()));
    EXPECT_EQ(m_boxes.last().text.rfind("Unable to save the readings:\n" + missing.string(), 0), 0u);
    EXPECT_EQ(test::readFile(file), "12 -34 1000 -2000 8000\n0 0 1100 -1900 8100\n");
}
