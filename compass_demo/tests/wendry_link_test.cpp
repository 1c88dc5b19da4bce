// The compass demo's sequences against the Wendry/Corvane simulator.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "wendry/wendry_link.h"
#include "link_test_support.h"
#include "test_home.h"
#include "wendry_sim/simulator.h"

using namespace demo_link;
using namespace wendry;
using namespace std::chrono_literals;
using demo_link::fakes::CatchUpWaiter;
using demo_link::fakes::RecordingUi;

namespace {

// Matches the "3" that the real-time test passes as its port text.
constexpr int kPort = 3;

// Keeps only each command's text, in the order the compass received them.
std::vector<std::string> texts(const std::vector<wendry_sim::ReceivedCommand>& commands)
{
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(c.text);
    return out;
}

// A compass on port 3 and the demo's link to it, with waits that let the
// compass catch up instead of taking their time.
class WendryLinkTest : public ::testing::Test {
protected:
    void startCompass(wendry_sim::Config config)
    {
        // Every fixture compass boots in 30 ms instead of the simulator's default.
        config.bootMs = 30;
        sim = std::make_unique<wendry_sim::Simulator>(config);
        // The port object outlives restarts within one test, so its byte count at this moment is
        // the baseline that settled() measures from.
        writtenBefore = port.bytesWritten();
        ASSERT_TRUE(sim->start(kPort));
    }

    void startCompass(wendry_sim::Model model = wendry_sim::Model::Wendry)
    {
        wendry_sim::Config config;
        config.model = model;
        startCompass(config);
    }

    // Connects, and lets the compass take in the last command before the test looks at it.
    std::optional<Model> connect(std::string baud = "19200")
    {
        auto model = link.connect({std::to_string(kPort), baud}, startup, gauges);
        // connect can return before the compass has read its last command, so the test waits for
        // that before looking.
        awaitSettled();
        return model;
    }

    // Lines of continuous output, the way a view's Run reads them.
    std::string readDataLine()
    {
        // Starts output, discards the first line at the GaugeFirstSkip place, reads one data line
        // and stops output again; value_or gives an empty string when no line came.
        EXPECT_TRUE(link.startOutput(view));
        EXPECT_TRUE(link.skipLine(ReadPlace::GaugeFirstSkip, view));
        auto line = link.readLine(ReadPlace::GaugeData, view);
        EXPECT_TRUE(link.stopOutput(view));
        return line.value_or("");
    }

    // The compass has taken in everything sent to it and finished any restart.
    bool settled() const
    {
        // Only bytes written since this compass started count; it may have received more than
        // that, hence >=.
        return sim->bytesReceived() >= port.bytesWritten() - writtenBefore && !sim->booting();
    }
    void awaitSettled() { ASSERT_TRUE(testkit::waitUntil([this] { return settled(); })); }

    testkit::ScopedTestHome home;
    std::unique_ptr<wendry_sim::Simulator> sim;
    CommPort port;
    std::size_t writtenBefore = 0;
    RecordingUi startup, gauges, view;
    // The waiter records each length it is asked to wait and returns as soon as the compass has
    // settled, so tests compare the lengths a sequence asks for without spending that time.
    CatchUpWaiter waiter{startup, [this] { return settled(); }};
    WendryLink link{port, waiter};
};

}  // namespace

TEST(IdentifyModel, Table)
{
    // The reply must contain the maker's word, matched case-sensitively, anywhere in the text.
    // After that, Corvane wins whenever it is named, then Wendry; a reply naming neither gives
    // NoModel.
    const struct {
        const char* reply;
        Identified result;
    } cases[] = {
        {"Kessom Wendry Electronic Compass (2.13)\r\n", Identified::Wendry},
        {"Kessom Corvane Heading Sensor (1.07)\r\n", Identified::Corvane},
        {"Kessom Wendry and Corvane (3.0)\r\n", Identified::Corvane},  // both: Corvane wins
        {"Kessom Electronic Compass (2.13)\r\n", Identified::NoModel},
        {"Wendry (2.13)\r\n", Identified::NoAnswer},                   // no maker's word
        {"kessom Wendry\r\n", Identified::NoAnswer},                   // case matters
        {"", Identified::NoAnswer},
        {"12.3,4.5,6.7\r\nKessom Wendry (2.13)\r\n", Identified::Wendry},  // anywhere in the reply
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdentifyModel(c.reply), c.result) << "reply \"" << c.reply << "\"";
}

TEST_F(WendryLinkTest, ConnectsToAWendry)
{
    startCompass();
    EXPECT_EQ(connect(), Model::Wendry);
    EXPECT_EQ(texts(sim->commands()), (std::vector<std::string>{"*h", "*w", "*r", "*s"}));
    // The 3000 ms wait falls between "*r" and "*s"; the real-time test checks that gap from the
    // compass's side.
    EXPECT_EQ(waiter.waits, (std::vector<int>{50, 50, 3000}));
    EXPECT_TRUE(startup.messages.empty());
    EXPECT_EQ(startup.ended, 0);
    EXPECT_FALSE(startup.busy);
    EXPECT_FALSE(startup.commandsEnabled);  // Continue stays disabled; the window goes
    // Left with its output stopped, read length 1 and nothing pending.
    EXPECT_FALSE(sim->outputOn());
    EXPECT_EQ(port.inputLen(), 1);
    EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Heading);
    // The port is left at 19200 baud with RTS enabled.
    EXPECT_EQ(port.settings(), "19200,N,8,1");
    EXPECT_TRUE(port.rtsEnable());
}

TEST_F(WendryLinkTest, ConnectingToACorvaneSetsItLevelWithTheGaugesBusy)
{
    wendry_sim::Config config;
    config.model = wendry_sim::Model::Corvane;
    config.mounting = wendry_sim::Mounting::Level;
    startCompass(config);
    EXPECT_EQ(connect(), Model::Corvane);
    // On top of the Wendry sequence, a Corvane is sent "*l" and another "*s", with one more 3000
    // ms wait, leaving its orientation at Level.
    EXPECT_EQ(texts(sim->commands()), (std::vector<std::string>{"*h", "*w", "*r", "*s", "*l", "*s"}));
    EXPECT_EQ(waiter.waits, (std::vector<int>{50, 50, 3000, 3000}));
    EXPECT_EQ(sim->orientationSetting(), wendry_sim::Mounting::Level);
    EXPECT_FALSE(sim->outputOn());
    // The gauges' UI ends up with commands enabled and not busy, ready for the user.
    EXPECT_TRUE(gauges.commandsEnabled);
    EXPECT_FALSE(gauges.busy);
    EXPECT_TRUE(startup.messages.empty());
}

TEST_F(WendryLinkTest, IdentificationFailuresEndTheProgram)
{
    const struct {
        const char* name;
        wendry_sim::Fault fault;
        std::string idText;
        std::string baud;
        Message expected;
    } cases[] = {
        {"silent", wendry_sim::Fault::Silent, "", "19200", CompassNotRespondingMessage()},
        {"garbage", wendry_sim::Fault::Garbage, "", "19200", CompassNotRespondingMessage()},
        {"wrong speed", wendry_sim::Fault::None, "", "9600", CompassNotRespondingMessage()},
        {"no model", wendry_sim::Fault::NoModelName, "", "19200", CompassNotRespondingCorrectlyMessage()},
        {"another maker's compass", wendry_sim::Fault::None, "Acme Wendry Clone (1.0)", "19200",
         CompassNotRespondingMessage()},
    };
    // Every case starts a new compass with a fresh start-up UI. Each failure must give exactly one
    // critical "Communication Problem" message and end the program exactly once; only the
    // missing-model fault gets the "not responding correctly" wording.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wendry_sim::Config config;
        config.fault = c.fault;
        config.idText = c.idText;
        startCompass(config);
        startup = RecordingUi();
        EXPECT_EQ(connect(c.baud), std::nullopt);
        ASSERT_EQ(startup.messages.size(), 1u);
        EXPECT_EQ(startup.messages[0], c.expected);
        EXPECT_EQ(startup.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(startup.messages[0].title, "Communication Problem");
        EXPECT_EQ(startup.ended, 1);
        // Closing the port and stopping the compass free the same port number for the next case.
        port.close();
        sim->stop();
    }
}

TEST_F(WendryLinkTest, BothModelNamesMeanCorvane)
{
    wendry_sim::Config config;
    config.idText = "Kessom Wendry/Corvane Compass (3.01)";
    startCompass(config);
    EXPECT_EQ(connect(), Model::Corvane);
    // A Corvane is put level at once.
    EXPECT_EQ(texts(sim->commands()).back(), "*s");
    // Command 4 is the level command that follows the four-command identification.
    EXPECT_EQ(texts(sim->commands()).at(4), "*l");
}

TEST_F(WendryLinkTest, APortThatCannotOpenIsReportedWithItsErrorText)
{
    startCompass();
    ::setenv("VANTOR_PORTS", "9=/dev/vantor-no-such-port", 1);
    for (const char* portText : {"0", "x", "9"}) {
        SCOPED_TRACE(portText);
        startup = RecordingUi();
        EXPECT_EQ(link.connect({portText, "19200"}, startup, gauges), std::nullopt);
        ASSERT_EQ(startup.messages.size(), 1u);
        EXPECT_EQ(startup.messages[0].title, kCompassTitle);
        EXPECT_FALSE(startup.messages[0].text.empty());
        EXPECT_EQ(startup.ended, 1);
    }
    ::unsetenv("VANTOR_PORTS");
    startup = RecordingUi();
    // A baud text of "1234" also ends the program, before any command reaches the compass.
    EXPECT_EQ(link.connect({"3", "1234"}, startup, gauges), std::nullopt);
    EXPECT_EQ(startup.ended, 1);
    EXPECT_TRUE(sim->commands().empty());
}

TEST_F(WendryLinkTest, FormatSwitchesWaitAsTheirRowSays)
{
    startCompass();
    ASSERT_EQ(connect(), Model::Wendry);
    const struct {
        const char* name;
        FormatSwitch how;
        std::vector<int> waits;
        wendry_sim::OutputFormat format;
    } rows[] = {
        {"enter graph, magnetometer", FormatSwitch::enterGraph(cmd::Magnetometer), {50, 50, 3000},
         wendry_sim::OutputFormat::Magnetometer},
        {"enter graph, pitch-roll", FormatSwitch::enterGraph(cmd::Tilt), {50, 50, 3000},
         wendry_sim::OutputFormat::Tilt},
        {"text view option", FormatSwitch::textFormat(cmd::Heading), {50, 50, 3000, 50},
         wendry_sim::OutputFormat::Heading},
        {"text view option, magnetometer", FormatSwitch::textFormat(cmd::Magnetometer), {50, 50, 3000, 50},
         wendry_sim::OutputFormat::Magnetometer},
        {"back to the gauges", FormatSwitch::returnToGauges(), {50, 50, 2500, 50}, wendry_sim::OutputFormat::Heading},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        waiter.waits.clear();
        // Counting the commands first lets each row compare only the commands it sent itself.
        const std::size_t before = sim->commands().size();
        ASSERT_TRUE(link.switchFormat(row.how, view));
        awaitSettled();
        EXPECT_EQ(waiter.waits, row.waits);
        const auto sent = texts(sim->commands());
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(before), sent.end()),
                  (std::vector<std::string>{std::string(row.how.command), "*w", "*r", "*s"}));
        EXPECT_EQ(sim->format(), row.format);
        // Every row leaves output off and the port's read length at 1.
        EXPECT_FALSE(sim->outputOn());
        EXPECT_EQ(port.inputLen(), 1);
        EXPECT_TRUE(view.messages.empty());
    }
    // The format survived the restart: the lines have it.
    const Fields f = SplitFields(readDataLine());
    EXPECT_EQ(f.count, 3);
    for (const std::string& field : f.field)
        EXPECT_TRUE(StrictNumber(field).has_value()) << field;
}

TEST_F(WendryLinkTest, AFormatSwitchThatGetsNoAnswerEndsTheProgram)
{
    wendry_sim::Config config;
    config.fault = wendry_sim::Fault::Silent;
    startCompass(config);
    ASSERT_TRUE(link.configureAndOpen({std::to_string(kPort), "19200"}, view));

    // With a silent compass, a text-format switch checks for an answer and fails: the view is
    // hidden, told the model is not responding, and the program ends once.
    EXPECT_FALSE(link.switchFormat(FormatSwitch::textFormat(cmd::Magnetometer), view));
    EXPECT_EQ(view.hidden, 1);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], ModelNotRespondingMessage(Model::Wendry));
    EXPECT_EQ(view.ended, 1);
}

TEST_F(WendryLinkTest, TheModeButtonFormTestsNothingAndKeepsReadLengthOne)
{
    wendry_sim::Config config;
    config.fault = wendry_sim::Fault::Silent;
    startCompass(config);
    ASSERT_TRUE(link.configureAndOpen({std::to_string(kPort), "19200"}, view));
    // The read length is set to 1 beforehand so the test can see that the switch leaves it there.
    ASSERT_TRUE(port.setInputLen(1));

    // The mode-button form sends the same four commands as the other forms but checks for no
    // answer, so even a silent compass brings no message and no end.
    ASSERT_TRUE(link.switchFormat(FormatSwitch::graphModeButton(cmd::Magnetometer), view));
    awaitSettled();
    EXPECT_EQ(waiter.waits, (std::vector<int>{50, 50, 3000, 50}));
    EXPECT_EQ(texts(sim->commands()), (std::vector<std::string>{"*m", "*w", "*r", "*s"}));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.ended, 0);
    EXPECT_EQ(port.inputLen(), 1);
}

TEST_F(WendryLinkTest, ContinuousLinesHaveTheModelsFields)
{
    startCompass(wendry_sim::Model::Corvane);
    ASSERT_EQ(connect(), Model::Corvane);
    Fields f = SplitFields(readDataLine());
    // A Corvane gauge line has one field, a heading in [0, 360); after the magnetometer switch,
    // lines have two numeric fields.
    EXPECT_EQ(f.count, 1);
    const auto heading = StrictNumber(f.field[0]);
    ASSERT_TRUE(heading.has_value());
    EXPECT_GE(*heading, 0.0);
    EXPECT_LT(*heading, 360.0);

    ASSERT_TRUE(link.switchFormat(FormatSwitch::textFormat(cmd::Magnetometer), view));
    f = SplitFields(readDataLine());
    EXPECT_EQ(f.count, 2);
    EXPECT_TRUE(StrictNumber(f.field[0]).has_value());
    EXPECT_TRUE(StrictNumber(f.field[1]).has_value());
}

TEST_F(WendryLinkTest, OrientationRestartsTheCorvaneAndLeavesItQuiet)
{
    startCompass(wendry_sim::Model::Corvane);
    ASSERT_EQ(connect(), Model::Corvane);
    waiter.waits.clear();
    ASSERT_TRUE(link.setOrientation(Orientation::Upright, view));
    awaitSettled();
    // Changing orientation needs a single 3000 ms wait and leaves output off.
    EXPECT_EQ(waiter.waits, (std::vector<int>{3000}));
    EXPECT_EQ(sim->orientationSetting(), wendry_sim::Mounting::Upright);
    EXPECT_FALSE(sim->outputOn());
}

TEST_F(WendryLinkTest, ZeroingAsksFirstAndSendsNothingOnCancel)
{
    wendry_sim::Config config;
    // A still compass: with no pitch, roll or turning motion, readings after zeroing should sit
    // near zero.
    config.motion.pitchAmplitude = config.motion.rollAmplitude = config.motion.turnRate = 0;
    startCompass(config);
    ASSERT_EQ(connect(), Model::Wendry);
    const std::size_t before = sim->commands().size();

    // A declined confirmation still returns true, but nothing is sent.
    view.confirmAnswer = false;
    ASSERT_TRUE(link.zero(ZeroAxis::Pitch, view));
    ASSERT_EQ(view.confirmations.size(), 1u);
    EXPECT_EQ(view.confirmations[0].title, "Permanent Pitch Calibration Change");
    EXPECT_EQ(sim->commands().size(), before);

    view.confirmAnswer = true;
    ASSERT_TRUE(link.zero(ZeroAxis::Pitch, view));
    ASSERT_TRUE(link.zero(ZeroAxis::Roll, view));
    // confirmations[1] is the accepted pitch request and [2] the roll one.
    EXPECT_EQ(view.confirmations[2].title, "Permanent Roll Calibration Change");
    awaitSettled();
    // Only the two accepted zeros sent anything, one command each, the last being "*o".
    ASSERT_EQ(sim->commands().size(), before + 2);
    EXPECT_EQ(texts(sim->commands()).back(), "*o");
    // The mounting bias of the still compass is gone from its readings.
    const Fields f = SplitFields(readDataLine());
    // Pitch and roll must come out within 0.35 of zero.
    EXPECT_NEAR(LenientNumber(f.field[1]), 0.0, 0.35);
    EXPECT_NEAR(LenientNumber(f.field[2]), 0.0, 0.35);
}

TEST_F(WendryLinkTest, TheAboutBoxReadsTheFirmwareVersion)
{
    startCompass();
    ASSERT_EQ(connect(), Model::Wendry);
    // The version comes from the parentheses of the identification, so an id ending "(2.13)" gives
    // "2.13"; reading it leaves output off and the read length at 1.
    EXPECT_EQ(link.readFirmwareVersion(view), "2.13");
    awaitSettled();
    EXPECT_FALSE(sim->outputOn());
    EXPECT_EQ(port.inputLen(), 1);

    // An identification without parentheses shows as it came.
    sim->stop();
    port.close();
    wendry_sim::Config config;
    config.idText = "Kessom Wendry Electronic Compass V2";
    startCompass(config);
    // The same link is used again without connecting; only the port is reopened.
    ASSERT_TRUE(port.open());
    EXPECT_EQ(link.readFirmwareVersion(view), "Kessom Wendry Electronic Compass V2");
}

TEST_F(WendryLinkTest, AQuietCompassEndsTheReadingLoopWithItsMessage)
{
    wendry_sim::Config config;
    // The compass goes quiet after 3 lines at 50 Hz, so with a 1 µs poll wait the loop reads at
    // most 3 lines before readLine gives up.
    config.stallAfter = 3;
    config.rateHz = 50;
    startCompass(config);
    ASSERT_EQ(connect(), Model::Wendry);
    link.setPollWait(1us);
    ASSERT_TRUE(link.startOutput(view));
    std::optional<std::string> line;
    int lines = 0;
    while ((line = link.readLine(ReadPlace::GaugeData, view)))
        ++lines;
    EXPECT_LE(lines, 3);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], TimeoutMessage(ReadPlace::GaugeData));
    // A quiet compass gets exactly one "Warning 6" timeout message and ends the program once.
    EXPECT_EQ(view.messages[0].title, "Warning 6");
    EXPECT_EQ(view.ended, 1);
}

TEST_F(WendryLinkTest, ALostLineIsASerialFailure)
{
    startCompass();
    ASSERT_EQ(connect(), Model::Wendry);
    ASSERT_TRUE(link.startOutput(view));
    sim->stop();  // the cable is pulled
    // Reading from a compass that is gone gives no line, one message under kCompassTitle, and one
    // end.
    EXPECT_EQ(link.readLine(ReadPlace::GaugeData, view), std::nullopt);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, kCompassTitle);
    EXPECT_EQ(view.ended, 1);
}

// Closed by the user in the middle of a sequence: every later step gives up
// quietly, neither waiting, writing, nor reporting the port it no longer has.
TEST_F(WendryLinkTest, AnAbandonedSequenceStopsAtItsNextStep)
{
    startCompass();
    ASSERT_EQ(connect(), Model::Wendry);
    // The bytes written and the number of waits are recorded before abandoning; neither may change
    // afterwards.
    const auto written = port.bytesWritten();
    const auto waits = waiter.waits.size();
    link.abandon();
    port.close();
    EXPECT_FALSE(link.switchFormat(FormatSwitch::textFormat(cmd::Magnetometer), view));
    EXPECT_FALSE(link.startOutput(view));
    EXPECT_EQ(link.readLine(ReadPlace::GaugeData, view), std::nullopt);
    EXPECT_EQ(link.readFirmwareVersion(view), std::nullopt);
    EXPECT_EQ(port.bytesWritten(), written);
    EXPECT_EQ(waiter.waits.size(), waits);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.ended, 0);
}

// The one test that takes the sequence's time for real: the compass's own
// boot time, the real wait routine and the real clock.
TEST(WendryLinkRealTime, ConnectsWithTheRealWaits)
{
    testkit::ScopedTestHome home;
    wendry_sim::Simulator sim;  // boots in 1.2 s, as the compass does
    ASSERT_TRUE(sim.start(kPort));
    CommPort port;
    RecordingUi startup, gauges;
    // DelayWaiter really waits and keeps the start-up UI pumped meanwhile; pumps counts how often
    // that happened.
    DelayWaiter waiter(startup);
    WendryLink link(port, waiter);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.connect({"3", "19200"}, startup, gauges), Model::Wendry);
    // 3100 ms covers the sequence's waits: 50 + 50 + 3000.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3100ms);
    EXPECT_TRUE(startup.messages.empty());
    EXPECT_GT(startup.pumps, 50);  // the window was kept alive all along
    ASSERT_TRUE(testkit::waitUntil([&] { return sim.commands().size() == 4; }));
    const auto commands = sim.commands();
    // Measured by the compass's own receive times; 2950 allows 50 ms of slack on the 3000 ms wait.
    EXPECT_GE(commands[3].atMs - commands[2].atMs, 2950);  // "*r" to "*s", as the compass saw them
}
