// WendryDemo against the simulated Wendry and Corvane, offscreen: start-up,
// the views and the moves between them, the about box, reading, saving and
// ending.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "demo_link/serial_helpers.h"
#include "instruments/attitude_indicator.h"
#include "instruments/heading_indicator.h"
#include "instruments/strip_chart.h"
#include "link_test_support.h"
#include "program_test_support.h"
#include "scripted_dialogs.h"
#include "test_home.h"
#include "wendry_program.h"
#include "wendry_sim/simulator.h"

using namespace std::chrono_literals;
using demo_views::fakes::pumpUntil;
using demo_views::fakes::ScriptedDialogs;
using wendry::GraphMode;
using wendry::Model;

namespace {

constexpr int kPort = 3;

// The port number goes both to the simulator's listener and, as text, to the start-up window's
// settings, so the program opens the simulator's port.
std::string fileText(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF pairs as they are, so saved files can be compared byte for byte with
    // the text the view shows.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Members are destroyed in reverse order of declaration, so program goes before waiter and waiter
// before sim; the program holds a raw pointer to the waiter, and the waiter's condition reads both
// sim and program.
class WendryProgramTest : public ::testing::Test {
protected:
    // Starts the compass and the program, and connects through the start-up window.
    void start(wendry_sim::Config config, bool connect = true)
    {
        // A short simulated boot keeps start-up quick; the waiter still waits while sim->booting()
        // is true.
        config.bootMs = 30;
        sim = std::make_unique<wendry_sim::Simulator>(config);
        ASSERT_TRUE(sim->start(kPort));
        program = std::make_unique<wendry::WendryProgram>(dialogs);
        // The program counts as caught up once every byte its port has written has been received
        // by the simulator and the simulator is no longer booting; waitUi is the recording fake
        // the waiter is built with.
        waiter = std::make_unique<demo_link::fakes::CatchUpWaiter>(waitUi, [this] {
            return sim->bytesReceived() == program->session().port().bytesWritten() && !sim->booting();
        });
        program->setWaiter(waiter.get());
        // Each end of the session adds one, so tests can check that a run ended exactly once or
        // not at all.
        program->session().setOnEnd([this] { ++ended; });
        // A generous line timeout for ordinary runs; the stall test cuts it to 300 ms so the
        // silence is caught inside its pump wait.
        program->session().setLineTimeout(3s);
        // A presenter that does nothing keeps about() from showing a box; tests read the text back
        // through lastAboutText.
        program->setAboutPresenter([](demo_ui::AboutBox&) {});
        program->start();
        // The start-up window is filled with the port and the baud rate as text, the way they
        // would be typed.
        program->startup().setSettings({std::to_string(kPort), "19200"});
        // Connecting runs the start-up exchange with the simulator; a compass that never answers
        // ends the session here, before any view is shown.
        if (connect)
            program->connectToCompass();
    }

    // A motionless, noise-free compass sends the same data line every time, so readouts can be
    // compared with sim->dataLine(0).
    static wendry_sim::Config still(Model model = Model::Wendry)
    {
        wendry_sim::Config c;
        // The program's model is mapped onto the simulator's own enum; any value other than
        // Corvane becomes Wendry.
        c.model = model == Model::Corvane ? wendry_sim::Model::Corvane : wendry_sim::Model::Wendry;
        c.motion.turnRate = c.motion.pitchAmplitude = c.motion.rollAmplitude = 0;
        c.motion.startHeading = 123;
        c.field.noise = 0;
        c.field.tiltNoise = 0;
        return c;
    }

    // The texts of the commands the simulator received, kept in the order it recorded them, for
    // counting particular commands.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& c : sim->commands())
            out.push_back(c.text);
        return out;
    }

    // Each test gets its own home directory; saved and exported files go under home.root().
    testkit::ScopedTestHome home;
    // Records messages, file requests and text questions, and hands out the queued answers for the
    // file and text prompts.
    ScriptedDialogs dialogs;
    demo_link::fakes::RecordingUi waitUi;
    std::unique_ptr<wendry_sim::Simulator> sim;
    std::unique_ptr<demo_link::fakes::CatchUpWaiter> waiter;
    std::unique_ptr<wendry::WendryProgram> program;
    int ended = 0;
};

}  // namespace

// One fixture serves both models: program and sim are reset before each start, then every move
// between the views is walked and the format the simulator is left in is checked after each one.
TEST_F(WendryProgramTest, StartsToEachViewOfEitherModel)
{
    for (Model model : {Model::Wendry, Model::Corvane}) {
        SCOPED_TRACE(model == Model::Wendry ? "Wendry" : "Corvane");
        program.reset();
        sim.reset();
        start(still(model));
        ASSERT_EQ(ended, 0);
        EXPECT_EQ(program->model(), model);
        auto& gauges = *program->gauges();
        EXPECT_TRUE(gauges.isVisible());
        EXPECT_FALSE(program->startup().isVisible());
        const std::string name = model == Model::Wendry ? "Wendry" : "Corvane";
        EXPECT_EQ(gauges.windowTitle().toStdString(), name + " Demonstration");
        // Before Run the gauges show zeroed readouts.
        EXPECT_EQ(gauges.readout(0), "0.0");

        // Entering the text view selects option 0; its confirmation text differs by model, but the
        // simulator format is Heading for both.
        program->gaugesToText();
        EXPECT_TRUE(program->textView()->isVisible());
        EXPECT_FALSE(gauges.isVisible());
        EXPECT_EQ(program->textView()->shownText().toStdString(),
                  model == Model::Wendry ? "Output changed to.. HPR format." : "Output changed to.. HEADING format.");
        EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Heading);

        // Option 1 switches the simulator to the magnetometer format and shows its confirmation.
        program->textView()->selectFormat(1);
        program->textFormat(1);
        EXPECT_EQ(program->textView()->shownText(), "Output changed to.. MAGNETOMETER format.");
        EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Magnetometer);

        // The graph opens in heading mode, so moving from text to graph puts the simulator back on
        // Heading.
        program->textToGraph();
        EXPECT_TRUE(program->graph()->isVisible());
        EXPECT_EQ(program->graph()->windowTitle().toStdString(), name + " Magnetometer Output");
        EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Heading);  // heading mode selected

        // Returning to the text view restores the option chosen last, not option 0.
        program->graphToText();
        EXPECT_TRUE(program->textView()->isVisible());
        EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Magnetometer);  // the option chosen before

        program->textToGauges();
        EXPECT_TRUE(gauges.isVisible());
        EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Heading);

        program->gaugesToGraph();
        EXPECT_TRUE(program->graph()->isVisible());
        program->graphToGauges();
        EXPECT_TRUE(gauges.isVisible());
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(dialogs.messages.empty());
        // After every move the compass is quiet: only Run starts it.
        EXPECT_FALSE(sim->outputOn());
    }
}

// The Corvane is sent the level command "*l" exactly once at start-up, and because it reports no
// pitch or roll, the horizon and readout boxes 1 and 2 stay disabled and at 0.0 even while
// running.
TEST_F(WendryProgramTest, TheCorvaneIsSetLevelAndItsHorizonStaysOff)
{
    start(still(Model::Corvane));
    const auto sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "*l"), 1);
    EXPECT_EQ(sim->orientationSetting(), wendry_sim::Mounting::Level);
    auto& gauges = *program->gauges();
    EXPECT_FALSE(gauges.attitudeIndicator()->isEnabled());
    EXPECT_FALSE(gauges.readoutBox(1)->isEnabled());
    EXPECT_FALSE(gauges.readoutBox(2)->isEnabled());

    program->gaugesRun();
    // The heading readout leaving its stopped value of "0.0" shows that a line has arrived.
    ASSERT_TRUE(pumpUntil([&] { return gauges.readout(0) != "0.0"; }));
    EXPECT_EQ(gauges.readout(1), "0.0");
    EXPECT_EQ(gauges.readout(2), "0.0");
    EXPECT_EQ(gauges.attitudeIndicator()->pitch(), 0);
    program->gaugesStop();

    // Changing the orientation from the gauges view sends the upright setting and reports its
    // progress in the data box.
    program->setOrientation(wendry::Orientation::Upright, gauges);
    EXPECT_EQ(sim->orientationSetting(), wendry_sim::Mounting::Upright);
    EXPECT_EQ(gauges.data(), "Switching Compass to Upright Orientation....Done");
    EXPECT_EQ(program->orientation(), wendry::Orientation::Upright);
}

TEST_F(WendryProgramTest, RunAndStopReachTheCompassAndTheGaugesShowItsReadings)
{
    start(still());
    auto& gauges = *program->gauges();
    program->gaugesRun();
    EXPECT_TRUE(pumpUntil([&] { return sim->outputOn(); }));
    EXPECT_TRUE(gauges.stopButton()->isVisible());
    EXPECT_FALSE(gauges.graphButton()->isEnabled());
    // Readouts are compared only once the data box has text, that is, after the first whole line.
    ASSERT_TRUE(pumpUntil([&] { return !gauges.data().isEmpty(); }));

    // A still compass sends the same line every time.
    const std::string expected(demo_link::DataPart(sim->dataLine(0)));
    const demo_link::Fields f = demo_link::SplitFields(sim->dataLine(0));
    EXPECT_EQ(gauges.data().toStdString(), expected);
    EXPECT_EQ(gauges.readout(0).toStdString(), f.field[0]);
    EXPECT_EQ(gauges.readout(1).toStdString(), f.field[1]);
    EXPECT_EQ(gauges.readout(2).toStdString(), f.field[2]);
    // Heading must match the field exactly; pitch and roll may differ by up to 0.051 degrees, and
    // roll's sign is flipped because the indicator counts roll the other way.
    EXPECT_NEAR(gauges.headingIndicator()->heading(), std::stod(f.field[0]), 1e-9);
    EXPECT_NEAR(gauges.attitudeIndicator()->pitch(), std::stod(f.field[1]), 0.051);
    EXPECT_NEAR(gauges.attitudeIndicator()->roll(), -std::stod(f.field[2]), 0.051);

    // The about box is refused while the compass sends.
    program->about(gauges, gauges.running());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "About Function Error");
    EXPECT_EQ(dialogs.messages[0].text, "Compass Output Must be Stopped!");

    // Stop zeroes the readouts and the heading indicator, clears the data box, brings Run back and
    // re-enables the graph button.
    program->gaugesStop();
    EXPECT_TRUE(pumpUntil([&] { return !sim->outputOn(); }));
    EXPECT_EQ(gauges.readout(0), "0.0");
    EXPECT_EQ(gauges.readout(1), "0.0");
    EXPECT_EQ(gauges.headingIndicator()->heading(), 0);
    EXPECT_TRUE(gauges.data().isEmpty());
    EXPECT_TRUE(gauges.runButton()->isVisible());
    EXPECT_TRUE(gauges.graphButton()->isEnabled());
    EXPECT_EQ(ended, 0);
}

TEST_F(WendryProgramTest, TheAboutBoxShowsTheFirmwareVersion)
{
    // Three replies are covered: an empty one shows a fixed version, one with parentheses shows
    // the text in the first pair (3.0b), and one without parentheses is shown whole.
    const struct {
        const char* idText;
        const char* shown;
    } cases[] = {
        {"", "Firmware Version 2.13"},
        {"Kessom Wendry Compass (3.0b) (x)", "Firmware Version 3.0b"},
        {"Kessom Wendry Compass 2.20", "Firmware Version Kessom Wendry Compass 2.20"},
    };
    for (const auto& c : cases) {
        program.reset();
        sim.reset();
        wendry_sim::Config config = still();
        config.idText = c.idText;
        start(config);
        program->about(*program->gauges(), false);
        EXPECT_EQ(program->lastAboutText().toStdString(), c.shown);
        // The about box leaves the compass quiet.
        EXPECT_FALSE(sim->outputOn());
    }
}

TEST_F(WendryProgramTest, TheTextViewSavesExactlyTheLinesItReceived)
{
    start(still());
    program->gaugesToText();
    auto& text = *program->textView();
    program->textRun();
    // The view must hold more than 5 * 16 = 80 characters before it is stopped.
    ASSERT_TRUE(pumpUntil([&] { return text.output().text().size() > 5 * 16; }));
    program->textStop();
    const std::string shown = text.output().text();
    // Whole lines, newest first, CR LF kept.
    ASSERT_EQ(shown.substr(shown.size() - 2), "\r\n");

    const std::filesystem::path path = home.root() / "Data.txt";
    // The queued path is the answer to the single file request; save suggests Data.txt as the
    // name.
    dialogs.files.push_back(path.string());
    text.save();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].initialName, "Data.txt");
    std::string saved = fileText(path);
    // rfind with position 0 is a prefix test: the file begins with the fixed header line, then the
    // save time.
    ASSERT_EQ(saved.rfind("Kessom's Tarsel compass output data\r\nFile saved on: ", 0), 0u);
    // The body starts after the blank line (CR LF CR LF) that ends the header; it must equal the
    // shown text plus one more CR LF.
    const std::size_t body = saved.find("\r\n\r\n") + 4;
    EXPECT_EQ(saved.substr(body), shown + "\r\n");

    // Lines received later reach the file as they arrive, oldest first.
    program->textRun();
    ASSERT_TRUE(pumpUntil([&] { return text.output().text().size() > 3 * 16; }));
    program->textStop();
    // The view's text after the second run must be exactly the new lines. getline splits on LF and
    // leaves each CR, so appending "\n" restores every CR LF, and reading the newest-first lines
    // backwards gives the order they were written.
    std::vector<std::string> newestFirst;
    std::istringstream lines(text.output().text());
    for (std::string line; std::getline(lines, line);)
        newestFirst.push_back(line + "\n");
    std::string arrived;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        arrived += *it;
    EXPECT_EQ(fileText(path).substr(body), shown + "\r\n" + arrived);
}

TEST_F(WendryProgramTest, EachGraphModePlotsItsChannels)
{
    // Each graph mode, the simulator format it selects, and which of the four chart channels
    // receive points.
    const struct {
        GraphMode mode;
        wendry_sim::OutputFormat format;
        std::array<bool, 4> fed;
    } cases[] = {
        {GraphMode::Heading, wendry_sim::OutputFormat::Heading, {true, false, false, false}},
        {GraphMode::Magnetometer, wendry_sim::OutputFormat::Magnetometer, {true, true, true, true}},
        {GraphMode::PitchRoll, wendry_sim::OutputFormat::Heading, {false, true, true, false}},
    };
    start(still());
    program->gaugesToGraph();
    auto& graph = *program->graph();
    for (const auto& c : cases) {
        SCOPED_TRACE(wendry::GraphModeCaption(c.mode));
        graph.selectMode(static_cast<int>(c.mode));
        program->graphMode(static_cast<int>(c.mode));
        EXPECT_EQ(sim->format(), c.format);
        // graphRunStop toggles output: the first call starts it, the second stops it.
        program->graphRunStop();
        EXPECT_TRUE(pumpUntil([&] { return sim->outputOn(); }));
        // At least three rows are taken before stopping, so every fed channel has points to count.
        ASSERT_TRUE(pumpUntil([&] { return graph.model().rows().size() >= 3; }));
        program->graphRunStop();
        EXPECT_TRUE(pumpUntil([&] { return !sim->outputOn(); }));
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(graph.chart()->pointCount(ch) > 0, c.fed[std::size_t(ch)]) << "channel " << ch;
        EXPECT_EQ(graph.model().skipped(), 0);
        // The mode's value box holds text: box 1 for pitch-roll, box 0 for the other two.
        EXPECT_FALSE(graph.box(c.mode == GraphMode::PitchRoll ? 1 : 0).isEmpty());
    }

    // Entering the view in pitch-roll mode asks for the tilt format.
    program->graphToGauges();
    program->gaugesToGraph();
    EXPECT_EQ(sim->format(), wendry_sim::OutputFormat::Tilt);
    EXPECT_EQ(graph.chart()->pointCount(1), 0);  // cleared on entry
}

TEST_F(WendryProgramTest, TheGraphExportsItsPointsAndPicture)
{
    start(still());
    program->gaugesToGraph();
    auto& graph = *program->graph();
    program->graphRunStop();
    ASSERT_TRUE(pumpUntil([&] { return graph.model().rows().size() >= 2; }));
    program->graphRunStop();
    const std::filesystem::path csv = home.root() / "points.csv";
    const std::filesystem::path png = home.root() / "chart.png";
    ASSERT_TRUE(graph.exportCsv(QString::fromStdString(csv.string())));
    ASSERT_TRUE(graph.exportPng(QString::fromStdString(png.string())));
    const std::string text = fileText(csv);
    // The CSV begins with a header naming the time and heading columns and ending in CR LF; at
    // least three newlines means the header plus the two rows or more.
    EXPECT_EQ(text.rfind("Time (s),Heading (Degrees)\r\n", 0), 0u) << text;
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 3);
    // A PNG file's signature has the letters PNG at bytes 1 to 3.
    EXPECT_EQ(fileText(png).substr(1, 3), "PNG");
}

TEST_F(WendryProgramTest, DamagedLinesAreSkippedAndCounted)
{
    // With the BadLines fault the simulator sends lines the gauges model must skip.
    wendry_sim::Config config = still();
    config.fault = wendry_sim::Fault::BadLines;
    start(config);
    auto& gauges = *program->gauges();
    program->gaugesRun();
    std::vector<QString> shown;
    ASSERT_TRUE(pumpUntil([&] {
        // The predicate samples the data box on every pump, so each value the box ever held is
        // checked below.
        shown.push_back(gauges.data());
        return program->gaugesModel()->skipped() >= 3;
    }));
    program->gaugesStop();
    // Only whole lines reached the readouts.
    const QString good = QString::fromStdString(std::string(demo_link::DataPart(sim->dataLine(0))));
    for (const QString& s : shown)
        EXPECT_TRUE(s.isEmpty() || s == good) << s.toStdString();
    // The status text shows the current skip count.
    EXPECT_TRUE(gauges.statusText().contains(QString::number(program->gaugesModel()->skipped())));
    EXPECT_EQ(ended, 0);
}

TEST_F(WendryProgramTest, ACompassThatFallsSilentEndsTheRunWithItsMessage)
{
    // A compass that stops sending mid-run makes the session end on its own after the shortened
    // timeout, showing warning 6 and closing the port.
    wendry_sim::Config config = still();
    config.stallAfter = 4;
    start(config);
    program->session().setLineTimeout(300ms);
    program->gaugesRun();
    ASSERT_TRUE(pumpUntil([&] { return ended > 0; }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Warning 6");
    EXPECT_EQ(dialogs.messages[0].text, "Compass not responding, please check connections.");
    EXPECT_FALSE(program->session().port().isOpen());
}

TEST_F(WendryProgramTest, AVanishedLineIsASerialFailure)
{
    start(still());
    program->gaugesRun();
    ASSERT_TRUE(pumpUntil([&] { return !program->gauges()->data().isEmpty(); }));
    // Stopping the simulator while running is reported under the program's title and closes the
    // port.
    sim->stop();
    ASSERT_TRUE(pumpUntil([&] { return ended > 0; }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Wendry Compass Demo");
    EXPECT_FALSE(program->session().port().isOpen());
}

TEST_F(WendryProgramTest, ClosingAViewEndsTheProgramAndClosesThePort)
{
    start(still());
    program->gaugesRun();
    ASSERT_TRUE(pumpUntil([&] { return !program->gauges()->data().isEmpty(); }));
    // Closing the gauges window ends the session at once: the count is 1 right after close()
    // returns, with no message.
    program->gauges()->close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(program->session().port().isOpen());
    EXPECT_TRUE(dialogs.messages.empty());
    // Nothing more goes out to the compass.
    const auto received = sim->bytesReceived();
    // A predicate that is never true turns pumpUntil into a 200 ms event pump; its result is
    // ignored and only the byte count matters.
    pumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(sim->bytesReceived(), received);
}

TEST_F(WendryProgramTest, ACompassThatDoesNotAnswerEndsTheProgramAtStartUp)
{
    // With a silent compass the connect inside start fails, so the session has already ended and
    // the gauges were never shown.
    wendry_sim::Config config = still();
    config.fault = wendry_sim::Fault::Silent;
    start(config);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Compass is not Responding!  Check Hardware and Communication Settings");
    EXPECT_FALSE(program->gauges()->isVisible());
}

TEST_F(WendryProgramTest, TheUpperLimitsOtherEntry)
{
    start(still());
    program->gaugesToGraph();
    auto& graph = *program->graph();
    // Three queued answers for the Other entry: cancel, text that is not a number, then 250.
    dialogs.texts = {std::nullopt, std::string("lots"), std::string("250")};
    graph.chooseUpper(demo_views::LimitMenu::kOther);  // cancelled
    graph.chooseUpper(demo_views::LimitMenu::kOther);  // no number
    // The first two tries leave the upper limit at 360 with menu item 8 still checked; only the
    // number is applied, and then Other is checked instead.
    EXPECT_EQ(graph.chart()->upperLimit(), 360);
    EXPECT_TRUE(graph.upperAction(8)->isChecked());
    graph.chooseUpper(demo_views::LimitMenu::kOther);
    EXPECT_EQ(graph.chart()->upperLimit(), 250);
    EXPECT_TRUE(graph.upperAction(demo_views::LimitMenu::kOther)->isChecked());
    EXPECT_FALSE(graph.upperAction(8)->isChecked());
    EXPECT_EQ(dialogs.textQuestions.front(),
              "Upper Limit: Enter a number for the Upper Limit of the Graph's Scale");
}

TEST_F(WendryProgramTest, AFileThatCannotBeWrittenIsReported)
{
    start(still());
    program->gaugesToText();
    auto& text = *program->textView();
    // A path inside a missing directory cannot be opened; the error comes under "Save to File",
    // names the path, and leaves no file open.
    dialogs.files.push_back((home.root() / "no-such-dir" / "Data.txt").string());
    text.save();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Save to File");
    EXPECT_NE(dialogs.messages[0].text.find("no-such-dir"), std::string::npos);
    EXPECT_FALSE(text.savedFile().isOpen());
    // Cancelled: nothing happens, nothing is said.
    text.save();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(ended, 0);
}
