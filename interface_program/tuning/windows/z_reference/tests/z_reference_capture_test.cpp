// The Z-reference capture on a scripted control and a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/config/text_util.h"
#include "core/testing/link_fixture.h"
#include "tarsel/enums.h"
#include "tuning/windows/z_reference/z_reference_capture.h"

using namespace vantor;
using namespace tarsel;

namespace {

// View double that counts beeps and records focus requests, so the capture's feedback can be
// checked without a window.
struct RecordingView final : ZReferenceView {
    void beep() override { ++beeps; }
    void focus(Focus f) override { focused.push_back(f); }
    void refresh() override {}
    int beeps = 0;
    std::vector<Focus> focused;
};

// Each test gets a fake compass link from LinkFixture and a capture wired to the fixture's manual
// clock, messages and config, plus a tune log under the data directory.
class ZRef : public ::testing::Test, public test::LinkFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connect());
        // The seeded reference 32767 is the cleared marker; Apply turns Z offset 120 and user Z
        // offset 35 into 85 and 0.
        fake().parameters[ID_iMagVreference] = 32767;
        fake().parameters[ID_iMagZoffset] = 120;
        fake().parameters[ID_iUserZoffset] = 35;
        // Tilt limit of 5 degrees in raw units; the tilt cases are built from the same value.
        m_settings.maxTiltRaw = maxTiltRawFor(5);
        tuneLog.open(false);
        capture = std::make_unique<ZReferenceCapture>(ZReferenceCapture::Deps{
            m_link, m_messages, m_state, m_settings, m_config, m_log, &tuneLog, m_clock});
        // The capture reports beeps and focus to the recording view.
        capture->setView(&view);
    }
    void open()
    {
        capture->load();
        // Emptied after load() so counts cover only calls made by later steps.
        fake().calls.clear();
    }
    void start()
    {
        // CAL_CALCULATE is the only StartCalibrate answer beginCapture treats as a started engine;
        // with no start delay the click goes straight to Capturing.
        fake().startCalibrateResults = {CAL_CALCULATE};
        capture->readDataClicked();
        ASSERT_EQ(capture->phase(), ZRefPhase::Capturing);
    }
    // One reading, 80 ms after the last (the compass's rate).
    void reading(double field, long pitch = 0, long roll = 0)
    {
        // At 80 ms apart, readings stay well within the silence limit and several fall into the
        // settling period.
        m_clock.advance(80);
        // Pitch and roll go in the slots the capture reads as numVectors and rotation, the field
        // last, cast to int16 as the capture receives it.
        m_link.onCalibProgress(0, CAL_CALCULATE, static_cast<std::int16_t>(pitch), roll, 0, 0,
                               static_cast<std::int16_t>(field));
    }
    // The settling second and the reading that scales the plot.
    void settle(double field)
    {
        // Feeds level readings until scalePlot resets the plot, seen as a new generation, or the
        // capture ends. The scaling reading is not kept, so the total is still 0 afterwards.
        const auto generation = capture->plot().generation();
        while (capture->plot().generation() == generation && capture->phase() == ZRefPhase::Capturing)
            reading(field);
    }
    // Non-empty lines of the tune log: the first is the header, and each write adds one.
    std::vector<std::string> tuneLines() { return nonEmptyLines(test::readFile(tuneLog.path())); }

    TuneLog tuneLog{m_config, m_home.dataDir() / "LogFiles", {"Date", "Parameter", "Old", "New", "Result"}, 100000000};
    RecordingView view;
    std::unique_ptr<ZReferenceCapture> capture;
};

}  // namespace

TEST_F(ZRef, OpensWithTheStoredReferenceAndSettings)
{
    // Stored settings are read at load; no units per division is stored, so the default 10
    // appears.
    m_config.write("CalMag", "VRefReadings", "40");
    m_config.write("CalMag", "VRefUpdateGraph", "0");
    open();
    const ZReferenceDisplay& d = capture->display();
    // The seeded cleared marker shows as "- - - " with Clear disabled.
    EXPECT_EQ(d.now, "- - - ");
    EXPECT_FALSE(d.clearEnabled);
    EXPECT_EQ(d.readings.text, "40");
    EXPECT_EQ(d.unitsPerDiv.text, "10");
    EXPECT_FALSE(d.updateGraph);
    EXPECT_FALSE(d.applyEnabled);
    // load() takes one connect hold; unload() gives it back and saves the boxes, including the
    // edited units.
    EXPECT_EQ(m_state.connectHolds, 1);
    capture->editUnits("25");
    capture->setUpdateGraph(true);
    capture->unload();
    EXPECT_EQ(m_config.read("CalMag", "VRefReadings"), "40");
    EXPECT_EQ(m_config.read("CalMag", "VRefUnitsPerDiv"), "25");
    EXPECT_EQ(m_config.read("CalMag", "VRefUpdateGraph"), "1");
    EXPECT_EQ(m_state.connectHolds, 0);

    // A stored reference is read at the next load and copied into the unit state.
    fake().parameters[ID_iMagVreference] = 8600;
    open();
    EXPECT_EQ(capture->display().now, "8600");
    EXPECT_TRUE(capture->display().clearEnabled);
    EXPECT_EQ(unit().zReference, 8600);
}

TEST_F(ZRef, SixtyLevelReadingsGiveTheirMean)
{
    open();
    start();
    // Exactly one engine start for the capture.
    EXPECT_EQ(std::count(fake().calls.begin(), fake().calls.end(), "StartCalibrate 4"), 1);
    EXPECT_EQ(capture->display().status, "Reading data from unit...");
    EXPECT_TRUE(capture->display().reading);
    EXPECT_FALSE(capture->display().closeEnabled);
    // Readings inside the settling period only show "Initializing graph...".
    reading(8600);
    EXPECT_EQ(capture->display().status, "Initializing graph...");
    settle(8600);
    EXPECT_DOUBLE_EQ(capture->plot().top(), 8640);  // the mean, four divisions of 10 above
    EXPECT_DOUBLE_EQ(capture->plot().bottom(), 8560);
    // 59 readings averaging 8600; each adds 100/59 to progress, which reaches 100 one reading
    // before the end.
    for (int i = 0; i < 59; ++i)
        reading(8590 + i % 3 * 10);  // 8590, 8600, 8610
    EXPECT_EQ(capture->phase(), ZRefPhase::Capturing);
    EXPECT_EQ(capture->display().total, "59");
    EXPECT_EQ(capture->display().progress, 100);
    reading(8600);
    EXPECT_EQ(capture->phase(), ZRefPhase::Idle) << "the 60th level reading ends it";
    EXPECT_EQ(capture->display().total, "60");
    EXPECT_EQ(capture->display().newValue.text, "8600");
    EXPECT_TRUE(capture->display().applyEnabled);
    EXPECT_FALSE(capture->display().reading);
    EXPECT_EQ(capture->plot().line().size(), 60u);
    // finishCapture marks the capture stopped in program state.
    EXPECT_TRUE(m_state.abortFlag);
    EXPECT_TRUE(m_state.calibration.calStopped);
    // Counted against the aborts in beginCapture and finishCapture.
    EXPECT_GE(std::count(fake().calls.begin(), fake().calls.end(), "CalibrateCmd 1"), 2) << "before and after";
}

TEST_F(ZRef, TiltedReadingsAreIgnoredAndSaySo)
{
    // Each case comes after settling: twice the limit each way, both axes at once, and the limit
    // itself. None is kept; each adds one ignored reading and leaves progress as it was.
    struct Case {
        long pitch, roll;
        const char* status;
    } cases[] = {
        {-2 * maxTiltRawFor(5), 0, "!!! Nose DOWN !!!"},
        {2 * maxTiltRawFor(5), 0, "!!! Nose UP !!!"},
        {0, -2 * maxTiltRawFor(5), "!!! Roll RIGHT !!!"},
        {0, 2 * maxTiltRawFor(5), "!!! Roll LEFT !!!"},
        {-2 * maxTiltRawFor(5), 2 * maxTiltRawFor(5), "!!! Nose DOWN !!!"},  // pitch is told first
        {maxTiltRawFor(5), 0, "Reading data from unit..."},  // the limit itself is not level, but no tilt to tell
    };
    open();
    start();
    settle(8600);
    int ignored = 0;
    for (const Case& c : cases) {
        const int progress = capture->display().progress;
        reading(8600, c.pitch, c.roll);
        EXPECT_EQ(capture->display().status, c.status) << c.status;
        EXPECT_EQ(capture->display().ignored, std::to_string(++ignored)) << c.status;
        EXPECT_EQ(capture->display().progress, progress) << c.status;
        EXPECT_EQ(capture->display().total, "0");
    }
    // Just inside the limit on both axes is level and is kept.
    reading(8600, maxTiltRawFor(5) - 1, -(maxTiltRawFor(5) - 1));
    EXPECT_EQ(capture->display().status, "Reading data from unit...");
    EXPECT_EQ(capture->display().total, "1");
}

TEST_F(ZRef, AFieldOffThePlotStartsTheSettlingAgain)
{
    open();
    start();
    settle(8600);
    // Both lie within 8560..8640, so both are kept.
    reading(8605);
    reading(8610);
    EXPECT_EQ(capture->display().total, "2");
    const auto generation = capture->plot().generation();
    reading(8700);  // above 8640
    // The off-plot reading restarts settling: total and progress drop to 0.
    EXPECT_EQ(capture->display().total, "0");
    EXPECT_EQ(capture->display().progress, 0);
    EXPECT_EQ(capture->display().status, "Initializing graph...");
    reading(8700);
    EXPECT_EQ(capture->display().status, "Initializing graph...") << "a new settling second";
    // Settling again around 8700 keeps the half range of 40, so the new top is 8740.
    settle(8700);
    EXPECT_NE(capture->plot().generation(), generation);
    EXPECT_DOUBLE_EQ(capture->plot().top(), 8740) << "scaled around the new mean";
    // The scaling reading was consumed inside settle(); this next one is the first kept.
    reading(8700);
    EXPECT_EQ(capture->display().total, "1");
}

TEST_F(ZRef, SilenceStopsTheCaptureWithASuggestion)
{
    open();
    start();
    // With no reading at all, silence counts from the engine start and tick() stops the capture.
    m_clock.advance(1001);
    capture->tick();
    EXPECT_EQ(capture->phase(), ZRefPhase::Idle);
    EXPECT_EQ(capture->display().status, "Compass is not transmitting data!");
    EXPECT_FALSE(capture->display().applyEnabled) << "nothing kept, nothing to apply";
    EXPECT_TRUE(capture->display().newValue.text.empty());

    // In a second capture the two kept readings, 8601 and 8603, survive the silence and give the
    // suggestion 8602.
    start();
    settle(8600);
    reading(8601);
    reading(8603);
    m_clock.advance(1001);
    capture->tick();
    EXPECT_EQ(capture->display().status, "Compass is not transmitting data!");
    EXPECT_EQ(capture->display().newValue.text, "8602");
    EXPECT_EQ(capture->display().total, "2");
    EXPECT_TRUE(capture->display().applyEnabled);
}

TEST_F(ZRef, ApplyFoldsTheUserZOffsetIntoTheZOffset)
{
    open();
    start();
    settle(8600);
    reading(8575);
    reading(8575);
    capture->readDataClicked();  // Stop
    ASSERT_EQ(capture->display().newValue.text, "8575");
    fake().writes.clear();
    ASSERT_TRUE(capture->applyNew());
    // The order matters: reference first, then Z offset 120 - 35 = 85, then user Z offset 0.
    EXPECT_EQ(fake().writes, (std::vector<std::pair<int, std::int32_t>>{
                                 {ID_iMagVreference, 8575}, {ID_iMagZoffset, 85}, {ID_iUserZoffset, 0}}));
    EXPECT_EQ(unit().zReference, 8575);
    EXPECT_EQ(capture->display().now, "8575");
    EXPECT_TRUE(capture->display().clearEnabled);
    EXPECT_TRUE(capture->display().newValue.text.empty());
    EXPECT_FALSE(capture->display().applyEnabled);
    const auto lines = tuneLines();
    ASSERT_EQ(lines.size(), 4u);
    // substr(22) drops the leading characters ahead of the Parameter column, which depend on the
    // clock; the rest holds label, old and new in padded signed columns.
    EXPECT_EQ(lines[1].substr(22), "\tZ Reference         \t 32767    \t 8575     \t            ");
    EXPECT_EQ(lines[2].substr(22), "\tZ                   \t 120      \t 85       \t            ");
    EXPECT_EQ(lines[3].substr(22), "\tUser Z              \t 35       \t 0        \t            ");
}

TEST_F(ZRef, ApplyChecksTheValueAndStopsAtAFailedWrite)
{
    struct Case {
        const char* text;
    } bad[] = {{"16384"}, {"-16384"}, {"abc"}};
    open();
    // Both just outside the range, plus non-numeric text: any edit enables Apply, but applyNew
    // refuses, warns and returns the box to its empty tag.
    for (const Case& c : bad) {
        capture->editNewValue(c.text);
        ASSERT_TRUE(capture->display().applyEnabled);
        EXPECT_FALSE(capture->applyNew()) << c.text;
        EXPECT_EQ(m_boxes.last().text, "Value is out of range!\n-16383 < x < 16383");
        EXPECT_TRUE(capture->display().newValue.text.empty()) << "the box takes back its value";
    }
    fake().writes.clear();
    // -16383 lies at the edge of the range and is accepted.
    capture->editNewValue("-16383");
    fake().parameterResults[ID_iMagZoffset] = {TUNE_SUCCESS, TUNE_WR_PROT};  // read, then the write
    EXPECT_FALSE(capture->applyNew());
    // The failed Z offset write means the user Z offset is never written.
    EXPECT_EQ(fake().writes, (std::vector<std::pair<int, std::int32_t>>{{ID_iMagVreference, -16383}, {ID_iMagZoffset, 85}}));
    const auto lines = tuneLines();
    // Header, the reference line and the failed Z offset line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("FAILED"), std::string::npos);
    EXPECT_EQ(capture->display().now, "-16383") << "the reference itself was written";
}

TEST_F(ZRef, ClearingAsksThenWritesTheClearedValue)
{
    fake().parameters[ID_iMagVreference] = 8600;
    open();
    // No leaves everything as it was.
    m_boxes.answer(MessageAnswer::No);
    capture->clearClicked();
    EXPECT_EQ(m_boxes.last().text, "Are you sure that you want to clear the Z Reference?");
    EXPECT_TRUE(fake().writes.empty());
    m_boxes.answer(MessageAnswer::Yes);
    capture->clearClicked();
    // Yes writes the cleared marker.
    EXPECT_EQ(fake().writes.back(), (std::pair<int, std::int32_t>{ID_iMagVreference, 32767}));
    EXPECT_EQ(capture->display().now, "- - - ");
    EXPECT_FALSE(capture->display().clearEnabled);
    EXPECT_EQ(unit().zReference, 32767);
    EXPECT_EQ(tuneLines().back().substr(22), "\tZ Reference         \t 8600     \t 32767    \t            ");
}

TEST_F(ZRef, BoxesRefuseWhatTheyCannotTake)
{
    open();
    struct Case {
        const char* typed;
        bool readings;
        bool accepted;
    } cases[] = {
        {"19", true, false}, {"20", true, true}, {"1000", true, true}, {"1001", true, false}, {"0", false, false},
        {"100", false, true}, {"101", false, false}, {"7", false, true},
    };
    // Cases run in order on the same boxes; a refused value returns the box to its tag, which
    // stays at the loaded value, while an accepted one stays as typed.
    for (const Case& c : cases) {
        if (c.readings)
            capture->editReadings(c.typed);
        else
            capture->editUnits(c.typed);
        const bool ok = c.readings ? capture->leaveReadings() : capture->leaveUnits();
        EXPECT_EQ(ok, c.accepted) << c.typed;
        const EditBox& box = c.readings ? capture->display().readings : capture->display().unitsPerDiv;
        if (!c.accepted) {
            // The tag is still the loaded value, as no capture has started.
            EXPECT_EQ(box.text, box.tag) << c.typed;
            EXPECT_EQ(m_boxes.last().text, c.readings ? "Invalid number of readings to be taken  (20 < x <= 1000)"
                                                      : "Invalid amount of units per division  (0 < x <= 100)");
        } else {
            EXPECT_EQ(box.text, c.typed);
        }
    }
    // Typing that is no number at all beeps and goes back.
    const int beeps = view.beeps;
    // Not a number even while typing: refused with a beep.
    capture->editReadings("12a");
    EXPECT_EQ(view.beeps, beeps + 1);
    EXPECT_EQ(capture->display().readings.text, capture->display().readings.tag);
    capture->editReadings("-");
    EXPECT_EQ(capture->display().readings.text, "-") << "the start of a number";
    capture->escapeReadings();
    EXPECT_EQ(capture->display().readings.text, capture->display().readings.tag);
}

TEST_F(ZRef, CountdownAndClosing)
{
    // A two-second start delay.
    m_settings.calDelay = 2;
    open();
    capture->readDataClicked();
    EXPECT_EQ(capture->phase(), ZRefPhase::Countdown);
    EXPECT_EQ(capture->display().status, "Countdown to start:  2");
    m_clock.advance(1000);
    capture->tick();
    EXPECT_EQ(capture->display().status, "Countdown to start:  1");
    EXPECT_EQ(capture->display().progress, 50);
    EXPECT_TRUE(capture->queryClose()) << "the countdown closes without a question";
    EXPECT_TRUE(m_state.calibration.countdownCancelled);
    // After the cancelled countdown, the clock passing its end starts nothing.
    m_clock.advance(3000);
    capture->tick();
    EXPECT_EQ(std::count(fake().calls.begin(), fake().calls.end(), "StartCalibrate 4"), 0);

    // A capture with readings asks; No keeps it and restarts the silence watch.
    m_settings.calDelay = 0;
    start();
    reading(8600);
    m_boxes.answer(MessageAnswer::No);
    // The question comes 900 ms after the reading; No restarts the watch, so 500 ms later only 500
    // ms count, not 1400, and the capture goes on.
    m_clock.advance(900);
    EXPECT_FALSE(capture->queryClose());
    m_clock.advance(500);
    capture->tick();
    EXPECT_EQ(capture->phase(), ZRefPhase::Capturing);
    m_boxes.answer(MessageAnswer::Yes);
    // Yes stops the capture.
    EXPECT_TRUE(capture->queryClose());
    EXPECT_EQ(capture->phase(), ZRefPhase::Idle);
}

TEST_F(ZRef, SignedTextKeepsTheSignColumn)
{
    EXPECT_EQ(ZReferenceCapture::signedText(120), " 120");
    EXPECT_EQ(ZReferenceCapture::signedText(0), " 0");
    EXPECT_EQ(ZReferenceCapture::signedText(-5), "-5");
    // No fields give a count of 0.
    EXPECT_EQ(ZReferenceCapture::suggestedZRef(std::vector<double>{}).second, 0u);
    EXPECT_EQ(ZReferenceCapture::suggestedZRef(std::vector<double>{1, 2}).first, 2) << "halves round up";
    EXPECT_EQ(ZReferenceCapture::suggestedZRef(std::vector<double>{-1, -2}).first, -2) << "and away from zero";
}
