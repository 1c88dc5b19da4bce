// The compass link's own rules against a scripted control: connecting,
// identity with retries and the "try again" question, the wrappers' retry and
// messages, the end of the I/O thread, and the event dispatch.

#include <gtest/gtest.h>

#include "core/link/connection.h"
#include "core/link/result_text.h"
#include "core/testing/link_fixture.h"

namespace vantor {
namespace {

using tarsel::TUNE_SUCCESS;
using tarsel::TUNE_TIMEOUT;
using test::FakeControl;

// One object stands in for the monitor, the live display and capture at once. It records the
// sentence type of each call, or only the heading for HPR, so a test can count calls per type.
struct Counting final : MonitorClient, LiveDisplayClient, CaptureClient {
    void updatePanel(const SentenceData& d) override { panels.push_back(typeOf(d)); }
    void sentenceArrived(NmeaType type) override { arrived.push_back(type); }
    void updateLiveDisplay(const HprData& d) override { hpr.push_back(d.headingX10); }
    void captureSentence(const SentenceData& d, bool) override { captured.push_back(typeOf(d)); }
    std::vector<NmeaType> panels, captured, arrived;
    std::vector<int> hpr;
};

// Counts notifications so a test can check that each registered observer was told exactly once per
// change.
struct RatesCount final : RatesObserver {
    void ratesChanged() override { ++count; }
    int count = 0;
};

// m_link, m_boxes, m_host, m_settings, m_fakes, m_capture, m_state and the helpers connect(),
// fake(), unit() and logText() come from test::LinkFixture. The constructor checks that m_store
// was loaded before any test runs.
class LinkTest : public ::testing::Test, public test::LinkFixture {
protected:
    LinkTest() { EXPECT_TRUE(m_store.isLoaded()); }
};

// Runs with "log all" set, so the control's own text must appear in the communication log. The
// unit fields checked below are the values identify reads from the fake's default answers. A busy
// count of 0 means every pushed hourglass was popped.
TEST_F(LinkTest, ConnectsAndReadsTheUnit)
{
    m_settings.logFlags = kLogAllSentences;
    ASSERT_TRUE(connect());
    EXPECT_TRUE(m_link.isUp());
    EXPECT_TRUE(m_state.windows.has(kWinHiddenCompass));
    EXPECT_EQ(fake().calls[0], "SetCommBaud 19200") << "the baud rate first: the port opens with the second";
    EXPECT_EQ(fake().calls[1], "SetCommPort 3");
    EXPECT_EQ(fake().calls[2], "SetLogAll 1");
    EXPECT_TRUE(unit().connected);
    EXPECT_EQ(unit().idString, "v 2.05 SC11/20/01");
    EXPECT_EQ(unit().serialNumber, "1001");
    EXPECT_EQ(unit().firmwareRev, 205);
    EXPECT_FALSE(unit().newFirmware);
    EXPECT_EQ(unit().operatingMode, kModeRun);
    EXPECT_EQ(unit().radix, 1);
    EXPECT_EQ(unit().angleUnits, kAngleDegrees);
    EXPECT_EQ(unit().strobeAvgTime, 10);
    EXPECT_EQ(unit().strobeIgnoreCount, 2);
    EXPECT_EQ(unit().rate(NmeaType::HDG), 60);
    EXPECT_EQ(unit().rate(NmeaType::XDR), 30);
    EXPECT_EQ(m_boxes.count(), 0u);
    EXPECT_EQ(m_host.busy, 0) << "every hourglass was taken back";
    EXPECT_NE(logText().find("Call:\tGet 68"), std::string::npos) << "the control's text reaches the log";
}

// The fake times out on the first two version queries and answers the third. With two retries that
// gives three queries and two "Retrying" lines, and no box is shown.
TEST_F(LinkTest, IdentityAtTheThirdAttemptWithTwoRetries)
{
    m_settings.retries = 2;
    // The default prepare runs first, so the fake keeps its usual answers and only the version
    // results change.
    m_fakes.prepare = [prev = m_fakes.prepare](FakeControl& c) {
        prev(c);
        c.versionResults = {TUNE_TIMEOUT, TUNE_TIMEOUT};
    };
    ASSERT_TRUE(connect());
    EXPECT_EQ(fake().versionCalls, 3);
    EXPECT_TRUE(unit().connected);
    const std::string log = logText();
    std::size_t lines = 0;
    // The search restarts one character past each hit, so every occurrence of the line is counted
    // once.
    for (std::size_t at = log.find("Retrying to send sentence\r\n"); at != std::string::npos;
         at = log.find("Retrying to send sentence\r\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(m_boxes.count(), 0u);
}

// After one time-out the user answers No to the question. identify then reports success, the link
// is down, the control is released and the main window's commands are refreshed once.
TEST_F(LinkTest, TimeoutThenNoContinuesWithoutCompass)
{
    m_fakes.prepare = [](FakeControl& c) { c.versionResults = {TUNE_TIMEOUT}; };
    m_boxes.answer(MessageAnswer::No);
    ASSERT_TRUE(m_link.createLink(0));
    EXPECT_TRUE(m_link.identify(0)) << "going on without the compass counts as done";
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text,
              "Unable to communicate with unit on port 3, 19200 baud.\n\nDo you wish to try again?\n"
              "(Click No to continue without compass.)");
    EXPECT_EQ(m_boxes.last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(m_boxes.last().caption, "Tarsel");
    EXPECT_FALSE(unit().connected);
    EXPECT_FALSE(m_link.isUp());
    EXPECT_TRUE(fake().released) << "the control (and with it the port) is gone";
    EXPECT_EQ(m_host.refreshes, 1);
}

// Answering Yes makes identify fail but keeps the link up, so the caller can try to identify
// again.
TEST_F(LinkTest, TimeoutThenYesLeavesTheLinkUpForAnotherTry)
{
    m_fakes.prepare = [](FakeControl& c) { c.versionResults = {TUNE_TIMEOUT}; };
    m_boxes.answer(MessageAnswer::Yes);
    ASSERT_TRUE(m_link.createLink(0));
    EXPECT_FALSE(m_link.identify(0));
    EXPECT_TRUE(m_link.isUp());
    EXPECT_FALSE(unit().connected);
}

// Under another program name the time-out gives no question at all, and identify fails.
TEST_F(LinkTest, TimeoutUnderAnotherProgramNameAsksNothing)
{
    m_state.altNameMode = true;
    m_fakes.prepare = [](FakeControl& c) { c.versionResults = {TUNE_TIMEOUT}; };
    ASSERT_TRUE(m_link.createLink(0));
    EXPECT_FALSE(m_link.identify(0));
    EXPECT_EQ(m_boxes.count(), 0u);
}

// A failure other than a time-out is shown at once as a box with no icon.
TEST_F(LinkTest, OtherIdentityFailuresAreShown)
{
    m_fakes.prepare = [](FakeControl& c) { c.versionResults = {tarsel::TUNE_SYNTAX}; };
    ASSERT_TRUE(m_link.createLink(0));
    EXPECT_FALSE(m_link.identify(0));
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text, "An error has occurred:  Syntax");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::None);
}

// takeDown comes before each createLink, so every case gets a fresh control built with the new
// prepare. An empty version text ends in its own error box.
TEST_F(LinkTest, VersionTextsBecomeTheIdentity)
{
    const std::pair<const char*, const char*> cases[] = {{"xy1.23!more", "1.23"}, {"Rev 7.05 SC01/02/03", "v 7.05 SC01/02/03"}};
    for (const auto& [version, id] : cases) {
        m_fakes.prepare = [v = std::string(version)](FakeControl& c) { c.version = v; };
        m_link.takeDown();
        ASSERT_TRUE(m_link.createLink(0));
        m_link.identify(0);
        EXPECT_EQ(unit().idString, id) << version;
    }
    m_fakes.prepare = [](FakeControl& c) { c.version = ""; };
    m_link.takeDown();
    ASSERT_TRUE(m_link.createLink(0));
    m_link.identify(0);
    EXPECT_EQ(m_boxes.last().text, "An error has occurred:  Empty Firmware ID String");
}

// The radix read is refused with Bad Address. The unit has already been marked connected by then.
// The later read recorded as "Get 24" never happens, because identify stops at the first failed
// read.
TEST_F(LinkTest, FailedReadStopsTheIdentityButKeepsTheUnitConnected)
{
    m_fakes.prepare = [prev = m_fakes.prepare](FakeControl& c) {
        prev(c);
        c.parameterResults[tarsel::ID_fDecimalHex] = {tarsel::TUNE_ADR_BAD};
    };
    EXPECT_TRUE(m_link.createLink(0));
    EXPECT_FALSE(m_link.identify(0));
    EXPECT_TRUE(unit().connected);
    EXPECT_EQ(m_boxes.last().text, "Error reading Radix\nError:  Bad Address");
    EXPECT_EQ(std::count(fake().calls.begin(), fake().calls.end(), "Get 24"), 0) << "reading stopped at the failure";
}

// The factory fails first, giving error 429 as a warning box. Then the control is created but
// cannot open its port, giving error 8002. In both cases the link stays down, and the 8002 text
// also reaches the log.
TEST_F(LinkTest, CreationFailuresAreReportedAndLeaveTheLinkDown)
{
    m_fakes.fail = true;
    EXPECT_FALSE(m_link.createLink(0));
    EXPECT_FALSE(m_link.isUp());
    ASSERT_EQ(m_boxes.count(), 1u);
    EXPECT_EQ(m_boxes.last().text,
              "Error occurred while initializing communications port.\n429, Tarsel.TarselCtrl.1 is not registered");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);

    m_fakes.fail = false;
    m_fakes.prepare = [](FakeControl& c) { c.portOpens = false; };
    EXPECT_FALSE(m_link.createLink(0));
    EXPECT_FALSE(m_link.isUp());
    EXPECT_EQ(m_boxes.last().text, "Error occurred while initializing communications port.\n8002, permission denied: "
                                   "join the group dialout");
    EXPECT_NE(logText().find("8002, permission denied"), std::string::npos);
}

TEST_F(LinkTest, WrapperRetryAndMessages)
{
    ASSERT_TRUE(connect());
    long value = -1;

    // Error text 0: one call, no message.
    fake().calls.clear();
    // With TextId::None a time-out gets neither a repeat nor a message, so exactly one call is
    // recorded.
    fake().parameterResults[tarsel::ID_iDeviation] = {TUNE_TIMEOUT};
    EXPECT_FALSE(m_link.readParameter(0, tarsel::ID_iDeviation, TextId::None, value));
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"Get 41"}));
    EXPECT_EQ(m_boxes.count(), 0u);

    // A time-out is repeated once at once; the second answer counts.
    fake().calls.clear();
    fake().parameters[tarsel::ID_iDeviation] = 25;
    // Only one scripted time-out is given, so the repeat falls back to the fake's normal answer
    // and returns the stored 25.
    fake().parameterResults[tarsel::ID_iDeviation] = {TUNE_TIMEOUT};
    EXPECT_TRUE(m_link.readParameter(0, tarsel::ID_iDeviation, TextId::ReadDeviationFailed, value));
    EXPECT_EQ(value, 25);
    EXPECT_EQ(fake().calls.size(), 2u);

    // Two time-outs: a warning that is not logged a second time.
    const std::string before = logText();
    // Both calls time out. The time-out box is shown, but its text is not appended to the log a
    // second time.
    fake().parameterResults[tarsel::ID_iDeviation] = {TUNE_TIMEOUT, TUNE_TIMEOUT};
    EXPECT_FALSE(m_link.readParameter(0, tarsel::ID_iDeviation, TextId::ReadDeviationFailed, value));
    EXPECT_EQ(m_boxes.last().text, "Error reading Deviation angle\nError:  Timeout");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);
    EXPECT_EQ(logText().find("Error:  Timeout"), std::string::npos);

    // Any other result: a warning that is logged, no repetition.
    fake().calls.clear();
    // Write Protection Error is not a time-out, so the call is made once and the error text goes
    // to both the box and the log.
    fake().parameterResults[tarsel::ID_iVariation] = {tarsel::TUNE_WR_PROT};
    EXPECT_FALSE(m_link.writeParameter(0, tarsel::ID_iVariation, TextId::WriteVariationFailed, 5));
    EXPECT_EQ(fake().calls.size(), 1u);
    EXPECT_EQ(m_boxes.last().text, "Error writing Variation angle\nError:  Write Protection Error");
    EXPECT_NE(logText().find("Error writing Variation angle\r\nError:  Write Protection Error"), std::string::npos);

    // The rate wrappers follow the same pattern. A read returns the fake's rate and a write lands
    // in the fake's rate table, with no hourglass left pushed.
    long rate = -1;
    fake().rates[tarsel::NMEA_HPR] = 300;
    EXPECT_TRUE(m_link.readRate(0, NmeaType::HPR, TextId::ReadHprRateFailed, rate));
    EXPECT_EQ(rate, 300);
    EXPECT_TRUE(m_link.writeRate(0, NmeaType::HDT, TextId::WriteHdtRateFailed, 120));
    EXPECT_EQ(fake().rates[tarsel::NMEA_HDT], 120);
    EXPECT_EQ(m_host.busy, 0);

    // Down: nothing is called, failure.
    m_link.takeDown();
    // After takeDown the wrappers fail without reaching the control.
    EXPECT_FALSE(m_link.readParameter(0, tarsel::ID_iDeviation, TextId::ReadDeviationFailed, value));
    EXPECT_FALSE(m_link.writeRate(0, NmeaType::HDT, TextId::WriteHdtRateFailed, 0));
}

// Result 28 from an ordinary read produces only the ended-thread box with an Error icon, shuts the
// host down, and leaves resultText(28) empty. Because the boxes were cleared first, the count of 1
// proves that no error-text box followed.
TEST_F(LinkTest, EndedIoThreadIsToldOnceAndStopsTheProgram)
{
    ASSERT_TRUE(connect());
    fake().parameterResults[tarsel::ID_iDeviation] = {tarsel::TUNE_THREAD_EXIT_ERROR};
    long value = 0;
    m_boxes.clear();
    EXPECT_FALSE(m_link.readParameter(0, tarsel::ID_iDeviation, TextId::ReadDeviationFailed, value));
    ASSERT_EQ(m_boxes.count(), 1u) << "the box of the ended thread, nothing more";
    EXPECT_EQ(m_boxes.last().text, "Problem reconnecting serial communication.\nExit program and restart program.");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::Error);
    EXPECT_EQ(m_host.shutdowns, 1);
    EXPECT_EQ(m_link.resultText(28), "");

    // While the intro dialog of another program name is open: the short text, no shutdown.
    m_state.altNameMode = true;
    m_host.intro = true;
    m_boxes.clear();
    EXPECT_EQ(m_link.resultText(28), "");
    EXPECT_EQ(m_boxes.last().text, "Problem reconnecting serial communication.");
    EXPECT_EQ(m_host.shutdowns, 1);
}

TEST_F(LinkTest, ForceResetAndOperatingMode)
{
    ASSERT_TRUE(connect());
    m_link.forceReset(0);
    EXPECT_EQ(fake().writes.back(), (std::pair<int, std::int32_t>{tarsel::ID_fForceReset, 1}));
    EXPECT_EQ(m_boxes.count(), 0u);
    // forceReset passes no retry, so the time-out gives one write here and one earlier, two in
    // all, plus a box.
    fake().parameterResults[tarsel::ID_fForceReset] = {TUNE_TIMEOUT};
    m_link.forceReset(0);
    EXPECT_EQ(m_boxes.last().text, "Error resetting unit\nError:  Timeout");
    EXPECT_EQ(std::count_if(fake().writes.begin(), fake().writes.end(),
                            [](auto& w) { return w.first == tarsel::ID_fForceReset; }),
              2)
        << "no repetition";

    // A successful write also updates the unit's OperatingMode. A refused write, tested next, must
    // leave it at Stop.
    EXPECT_TRUE(m_link.writeOperatingMode(0, kModeStop));
    EXPECT_EQ(unit().operatingMode, kModeStop);
    fake().parameterResults[tarsel::ID_fRunStop] = {tarsel::TUNE_EE_ERROR};
    EXPECT_FALSE(m_link.writeOperatingMode(0, kModeRun));
    EXPECT_EQ(unit().operatingMode, kModeStop) << "a refused write leaves the mode as it was";
    EXPECT_EQ(m_boxes.last().text, "Error writing Operating Mode\nError:  EE Error");
}

TEST_F(LinkTest, AlertsResetsAndStatistics)
{
    ASSERT_TRUE(connect());
    // 65 has bits 0 and 6 set, giving one notice of two lines. A code of 0 produces no notice.
    fake().site.events->CompassSerialAlert(65);
    ASSERT_EQ(m_host.notices.size(), 1u);
    EXPECT_EQ(m_host.notices[0], "Compass receive overrun\nCompass power-on reset\n");
    fake().site.events->CompassSerialAlert(0);
    EXPECT_EQ(m_host.notices.size(), 1u);

    // The first reset sets the abort flag quietly; later ones are told.
    m_state.windows.add(kWinMain);
    fake().site.events->CompassWasReset();
    EXPECT_TRUE(m_state.abortFlag);
    EXPECT_EQ(m_host.notices.size(), 1u);
    fake().site.events->CompassWasReset();
    EXPECT_EQ(m_host.notices.back(), "Reset detected on compass.");
    m_state.startingUp = true;
    fake().site.events->CompassWasReset();
    EXPECT_EQ(m_host.notices.size(), 2u) << "not while starting up";

    const std::int16_t stats[40] = {};
    // A Statistics event is not expected and is answered with a warning box.
    fake().site.events->Statistics(tarsel::NMEA_CCD, stats);
    EXPECT_EQ(m_boxes.last().text, "Statistics event was fired unexpectedly.");
    EXPECT_EQ(m_boxes.last().icon, MessageIcon::Warning);
}

TEST_F(LinkTest, SentenceDispatch)
{
    ASSERT_TRUE(connect());
    Counting windows;
    m_link.setMonitor(&windows);
    m_link.setLiveDisplay(&windows);
    m_link.setCaptureClient(&windows);

    // HDG at 300 per minute: every second sentence reaches the monitor; at 120 every one.
    unit().setRate(NmeaType::HDG, 300);
    for (int i = 0; i < 6; ++i)
        fake().site.events->HDG(100, 0, 0, 0);
    EXPECT_EQ(std::count(windows.panels.begin(), windows.panels.end(), NmeaType::HDG), 3);
    unit().setRate(NmeaType::HDG, 120);
    for (int i = 0; i < 6; ++i)
        fake().site.events->HDG(100, 0, 0, 0);
    EXPECT_EQ(std::count(windows.panels.begin(), windows.panels.end(), NmeaType::HDG), 9);
    EXPECT_EQ(std::count(windows.arrived.begin(), windows.arrived.end(), NmeaType::HDG), 12)
        << "the monitor counts every sentence for the rate it measures";

    fake().site.events->HPR(1234, 'N', 10, 'N', -5, 'O');
    EXPECT_EQ(windows.hpr, (std::vector<int>{1234}));

    // Capture: only while on, only active types.
    EXPECT_TRUE(windows.captured.empty());
    // Capture receives a sentence only while capture is on and only when its type bit is among the
    // active bits, so the HDT is captured and the HDG is not.
    m_capture.captureOn = true;
    m_capture.activeTypes = kBitHDT;
    fake().site.events->HDT(5, 0);
    fake().site.events->HDG(5, 0, 0, 0);
    EXPECT_EQ(windows.captured, (std::vector<NmeaType>{NmeaType::HDT}));

    // Unsolicited sentences reach the log only with "log all".
    m_settings.logFlags = 0;
    fake().note("sentence one");
    fake().site.events->HDT(5, 0);
    EXPECT_EQ(logText().find("sentence one"), std::string::npos);
    m_settings.logFlags = kLogAllSentences;
    fake().note("sentence two");
    fake().site.events->HDT(5, 0);
    EXPECT_NE(logText().find("sentence two"), std::string::npos);

    // With no monitor registered, XDR sentences reach no panel.
    m_link.setMonitor(nullptr);
    fake().site.events->XDR(1, 2, 3, 4, 5, 6, 63);
    EXPECT_EQ(std::count(windows.panels.begin(), windows.panels.end(), NmeaType::XDR), 0);
}

TEST_F(LinkTest, ReadsOfTheSettingsModel)
{
    ASSERT_TRUE(connect());
    // A stored 0 reads as mils. The failing read that follows leaves AngleUnits at degrees.
    fake().parameters[tarsel::ID_fAnglesInDegrees] = 0;
    EXPECT_TRUE(readAngleUnits(m_link, 0));
    EXPECT_EQ(unit().angleUnits, kAngleMils);
    fake().parameterResults[tarsel::ID_fAnglesInDegrees] = {tarsel::TUNE_SYNTAX};
    EXPECT_FALSE(readAngleUnits(m_link, 0));
    EXPECT_EQ(unit().angleUnits, kAngleDegrees) << "set before the read";

    // Only 1 means Run, so 7 reads as Stop.
    fake().parameters[tarsel::ID_fRunStop] = 7;
    EXPECT_TRUE(readOperatingMode(m_link, 0));
    EXPECT_EQ(unit().operatingMode, kModeStop);

    fake().calls.clear();
    // The fake keys the HPR rate result by ID_cHPRrateIndex. The recorded calls use the control's
    // type numbers: CCD 4, HDG 0, HDT 1 and HPR 3, in the rate-table order.
    fake().parameterResults[tarsel::ID_cHPRrateIndex] = {tarsel::TUNE_SYNTAX};
    EXPECT_FALSE(readNmeaRates(m_link, 0));
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"GetNmeaRate 4", "GetNmeaRate 0", "GetNmeaRate 1", "GetNmeaRate 3"}))
        << "CCD, HDG, HDT, HPR, then stop at the failure";
    EXPECT_EQ(m_boxes.last().text, "Error reading HPR Rate\nError:  Syntax");
}

TEST_F(LinkTest, ChangedRatesAreStoredAndTold)
{
    ASSERT_TRUE(connect());
    RatesCount a, b;
    m_link.addRatesObserver(&a);
    m_link.addRatesObserver(&b);
    // Adding the same observer twice keeps only one entry, so a is told once per change.
    m_link.addRatesObserver(&a);  // once only
    EXPECT_TRUE(m_link.changeRate(0, NmeaType::HPR, TextId::WriteHprRateFailed, 300));
    EXPECT_EQ(unit().rate(NmeaType::HPR), 300);
    EXPECT_EQ(fake().rates[tarsel::NMEA_HPR], 300);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);

    fake().parameterResults[tarsel::ID_cHPRrateIndex] = {tarsel::TUNE_SYNTAX};
    // A refused change writes no rate into the unit and tells no observer.
    EXPECT_FALSE(m_link.changeRate(0, NmeaType::HPR, TextId::WriteHprRateFailed, 0));
    EXPECT_EQ(unit().rate(NmeaType::HPR), 300) << "a refused rate is not stored";
    EXPECT_EQ(m_boxes.last().text, "Error writing HPR Rate\nError:  Syntax");
    EXPECT_EQ(a.count, 1);

    m_link.removeRatesObserver(&b);
    // A fresh readNmeaRates also notifies the observers, but only those still registered.
    EXPECT_TRUE(readNmeaRates(m_link, 0));
    EXPECT_EQ(a.count, 2) << "reading the rates again tells too";
    EXPECT_EQ(b.count, 1);
}

TEST_F(LinkTest, QueriedSentences)
{
    ASSERT_TRUE(connect());
    // The fake's scripted query values are handed out in the control's argument order. For RCD
    // that order puts the tilts first.
    fake().queryValues[tarsel::NMEA_HPR] = {905, 'N', -30, 'L', 12, 'O'};
    fake().queryValues[tarsel::NMEA_RCD] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SentenceData data;
    EXPECT_EQ(m_link.querySentence(0, NmeaType::HPR, data), TUNE_SUCCESS);
    const HprData& hpr = std::get<HprData>(data);
    EXPECT_EQ(hpr.headingX10, 905);
    EXPECT_EQ(hpr.pitchStatus, 'L');
    EXPECT_EQ(hpr.rollX10, 12);
    EXPECT_NE(logText().find("Call:\tQuery 3"), std::string::npos) << "the exchange is logged";

    EXPECT_EQ(m_link.querySentence(0, NmeaType::RCD, data), TUNE_SUCCESS);
    const RcdData& rcd = std::get<RcdData>(data);
    EXPECT_EQ(rcd.tiltBp, 3) << "the control hands the tilts out first";
    EXPECT_EQ(rcd.magCsr, 10);

    // A failed query returns its result code and shows nothing.
    fake().queryResults[tarsel::NMEA_XDR] = {TUNE_TIMEOUT};
    EXPECT_EQ(m_link.querySentence(0, NmeaType::XDR, data), TUNE_TIMEOUT);
    EXPECT_EQ(m_boxes.count(), 0u) << "the caller reports a failed query";

    Counting live;
    m_link.setLiveDisplay(&live);
    m_link.showQueried(0, HprData{77, 'N', 0, 'N', 0, 'N'});
    // showQueried sends only HPR to the live display, so the HDT is dropped.
    m_link.showQueried(0, HdtData{77, 0});
    EXPECT_EQ(live.hpr, (std::vector<int>{77})) << "a queried HPR reaches the live display";

    m_link.takeDown();
    // With the link down, a query returns TUNE_NO_IO_OBJECT without calling the control.
    EXPECT_EQ(m_link.querySentence(0, NmeaType::HDG, data), tarsel::TUNE_NO_IO_OBJECT);
}

TEST(ResultText, EveryCode)
{
    // Covers codes 10 to 27, their neighbours 9 and 29, and a negative code.
    const std::pair<int, const char*> cases[] = {
        {10, "No IO Object"}, {11, "Success"}, {12, "Timeout"}, {13, "Bad Type"}, {14, "Bad Command"},
        {15, "Too Many"}, {16, "Bad Address"}, {17, "Null Pointer"}, {18, "Write Protection Error"},
        {19, "EE Error"}, {20, "Syntax"}, {21, "Bad Flag"}, {22, "Bad Length"}, {23, "Bad Data"},
        {24, "Send Error"}, {25, "Event Error"}, {26, "Bad Sentence"}, {27, "Port Read Error"},
        {9, "Unknown error code (9)"}, {29, "Unknown error code (29)"}, {-1, "Unknown error code (-1)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(resultTextFor(code), text) << code;
    EXPECT_FALSE(resultTextFor(28)) << "the ended I/O thread is reported by the link itself";
}

TEST(SerialAlert, OneLinePerBitLowestFirst)
{
    EXPECT_EQ(serialAlertText(65), "Compass receive overrun\nCompass power-on reset\n");
    EXPECT_EQ(serialAlertText(0), "");
    // 0x180 has bits 7 and 8 set, and only bit 7 is among the low eight.
    EXPECT_EQ(serialAlertText(0x180), "Compass timer reset\n") << "only the low eight bits count";
    // 0x3E sets bits 1 to 5, which give five lines in ascending order.
    EXPECT_EQ(serialAlertText(0x3E),
              "Compass receive framing error\nCompass receive buffer overrun\n"
              "Compass detected checksum error in received sentence\nCompass received unknown NMEA sentence\n"
              "Compass EEPROM read error\n");
}

TEST(Identity, VersionTextToIdString)
{
    // The cases expect: text from the first digit, cut at a '!'; a leading "Rev " turned into "v
    // "; and an empty identity when no digit comes before the '!'.
    EXPECT_EQ(identityFromVersion("xy1.23!more"), "1.23");
    EXPECT_EQ(identityFromVersion("xy1.23 more"), "1.23 more");
    EXPECT_EQ(identityFromVersion("Rev 2.05 SC11/20/01"), "v 2.05 SC11/20/01") << "the control's own version text";
    EXPECT_EQ(identityFromVersion("Rev 7.05!x"), "v 7.05");
    EXPECT_EQ(identityFromVersion("#!"), "");
    EXPECT_EQ(identityFromVersion("!"), "");
}

TEST(Ports, EnteredAndStored)
{
    struct Case {
        const char* text;
        std::optional<int> entered;  // typed into the intro dialog
        std::optional<int> stored;   // read from [Application] Port
    };
    // Each text is checked both as typed and as stored. "2.6" and "5abc" are where the two parsers
    // give different answers.
    const Case cases[] = {
        {"3", 3, 3},
        {" 12 ", 12, 12},
        {"32767", 32767, 32767},
        {"32768", std::nullopt, std::nullopt},
        {"2147483647", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"0", std::nullopt, std::nullopt},
        {"-3", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"2.6", 3, 2},     // typed: rounded; stored: its leading number
        {"5abc", std::nullopt, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePortEntry(c.text), c.entered) << "'" << c.text << "'";
        EXPECT_EQ(parseStoredPort(c.text), c.stored) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace vantor
