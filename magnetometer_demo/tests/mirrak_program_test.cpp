// MirrakDemo against the simulated magnetometer, offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "instruments/heading_indicator.h"
#include "instruments/strip_chart.h"
#include "link_test_support.h"
#include "mirrak_program.h"
#include "mirrak_sim/simulator.h"
#include "program_test_support.h"
#include "scripted_dialogs.h"
#include "test_home.h"

using namespace std::chrono_literals;
using demo_views::fakes::pumpUntil;
using demo_views::fakes::ScriptedDialogs;
using mirrak::MirrakProgram;
using mirrak::Units;

namespace {

// Port for the simulator, apart from the 2 and 8 used by the other test files.
constexpr int kPort = 4;

// Opened in binary, so CR LF pairs reach the comparisons unchanged.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Members are destroyed in reverse order, so the program goes before the waiter it points to and
// the simulator it talks to.
class MirrakProgramTest : public ::testing::Test {
protected:
    void start(mirrak_sim::Config config = still())
    {
        sim = std::make_unique<mirrak_sim::Simulator>(config);
        ASSERT_TRUE(sim->start(kPort));
        program = std::make_unique<MirrakProgram>(dialogs);
        waiter = std::make_unique<demo_link::fakes::CatchUpWaiter>(
            waitUi, [this] { return sim->bytesReceived() == program->session().port().bytesWritten(); });
        program->setWaiter(waiter.get());
        program->session().setOnEnd([this] { ++ended; });
        program->session().setLineTimeout(3s);
        // A presenter that does nothing, so about() shows no box; the tests read lastAboutText()
        // instead.
        program->setAboutPresenter([](demo_ui::AboutBox&) {});
        program->start();
        program->startup().setSettings({std::to_string(kPort), "9600"});
        program->connectToMagnetometer();
    }

    // Still and without noise, so the records of a run repeat; the simulator's default iron stays
    // in.
    static mirrak_sim::Config still()
    {
        mirrak_sim::Config c;
        c.motion.turnRate = c.motion.pitchAmplitude = c.motion.rollAmplitude = 0;
        c.motion.startHeading = 135;
        c.field.noise = 0;
        return c;
    }

    testkit::ScopedTestHome home;
    ScriptedDialogs dialogs;
    demo_link::fakes::RecordingUi waitUi;
    std::unique_ptr<mirrak_sim::Simulator> sim;
    std::unique_ptr<demo_link::fakes::CatchUpWaiter> waiter;
    std::unique_ptr<MirrakProgram> program;
    int ended = 0;
};

}  // namespace

TEST_F(MirrakProgramTest, StartsOnTheStripChartAndMovesToEachView)
{
    start();
    ASSERT_EQ(ended, 0);
    auto& graph = *program->graph();
    // Connecting lands on the strip chart, set to milligauss, with the start-up window hidden.
    EXPECT_TRUE(graph.isVisible());
    EXPECT_FALSE(program->startup().isVisible());
    EXPECT_EQ(program->startup().windowTitle(), "Mirrak Settings");
    EXPECT_EQ(program->startup().baudList()->currentText(), "9600");
    EXPECT_EQ(graph.windowTitle(), "Mirrak Magnetometer Output");
    EXPECT_EQ(graph.model().mode().units, "milliGauss");

    const auto sentBefore = program->session().port().bytesWritten();
    program->toCompass(graph);
    EXPECT_TRUE(program->compass()->isVisible());
    EXPECT_FALSE(graph.isVisible());
    EXPECT_EQ(program->compass()->windowTitle(), "Mirrak Compass Demonstration");
    // No record has arrived yet, so the heading box holds its idle "0.0".
    EXPECT_EQ(program->compass()->readout(MirrakProgram::HeadingBox), "0.0");
    program->toText(*program->compass());
    EXPECT_TRUE(program->textView()->isVisible());
    EXPECT_EQ(program->textView()->windowTitle(), "Mirrak Magnetometer Text Output");
    program->toGraph(*program->textView());
    EXPECT_TRUE(graph.isVisible());
    // Moves send nothing.
    EXPECT_EQ(program->session().port().bytesWritten(), sentBefore);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MirrakProgramTest, TheCompassShowsHeadingAxesAndFieldCheck)
{
    start();
    auto& compass = *program->compass();
    program->toCompass(*program->graph());
    for (Units units : {Units::Counts, Units::Milligauss}) {
        program->setCompassUnits(units);
        program->compassRun();
        ASSERT_TRUE(pumpUntil([&] { return sim->streaming(); }));
        ASSERT_TRUE(pumpUntil([&] { return !compass.data().isEmpty(); }));
        // The data box lacks the record's last two characters; adding a blank and a CR restores a
        // line the parser accepts.
        const std::string record = compass.data().toStdString() + " \r";
        const auto axes = mirrak::ParseRecordAxes(record);
        ASSERT_TRUE(axes) << record;
        const mirrak::Counts c = axes->counts();
        // Each readout must equal what the library functions make of the same record.
        EXPECT_EQ(compass.readout(MirrakProgram::HeadingBox).toStdString(),
                  demo_views::FormatFixed1(mirrak::HeadingFromXY(c.x, c.y)));
        EXPECT_EQ(compass.headingIndicator()->heading(), mirrak::HeadingFromXY(c.x, c.y));
        EXPECT_EQ(compass.readout(MirrakProgram::XBox).toStdString(), mirrak::AxisText(axes->x, units));
        EXPECT_EQ(compass.readout(MirrakProgram::ZBox).toStdString(), mirrak::AxisText(axes->z, units));
        EXPECT_EQ(compass.readout(MirrakProgram::FieldBox).toStdString(), mirrak::CheckField(c).text);
        program->compassStop();
        EXPECT_TRUE(pumpUntil([&] { return !sim->streaming(); }));
        // Stopping clears the boxes back to their idle values.
        EXPECT_EQ(compass.readout(MirrakProgram::HeadingBox), "0.0");
        EXPECT_TRUE(compass.data().isEmpty());
        EXPECT_TRUE(compass.readout(MirrakProgram::FieldBox).isEmpty());
    }
    // The Earth's field alone, less the simulator's hard iron: plausible.
    EXPECT_EQ(ended, 0);
}

TEST_F(MirrakProgramTest, TheStripChartReceivesTheThreeAxesAndTheMagnitude)
{
    start();
    auto& graph = *program->graph();
    for (int option : {0, 1}) {
        graph.selectMode(option);
        // Option 0 is counts and option 1 is milligauss, as the units check below shows.
        program->graphUnits(option);
        EXPECT_EQ(graph.model().mode().units, option == 0 ? "Counts" : "milliGauss");
        // graphRunStop toggles: the first call starts output and the second stops it.
        program->graphRunStop();
        ASSERT_TRUE(pumpUntil([&] { return graph.model().rows().size() >= 3; }));
        program->graphRunStop();
        EXPECT_TRUE(pumpUntil([&] { return !sim->streaming(); }));
        // All four channels, magnitude included, must have received points and show a value.
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_GT(graph.chart()->pointCount(ch), 0) << ch;
            EXPECT_FALSE(graph.box(ch).isEmpty()) << ch;
        }
    }
    // A hidden channel stays hidden when the units change.
    graph.toggleView(2);
    graph.selectMode(0);
    program->graphUnits(0);
    EXPECT_FALSE(graph.viewAction(2)->isChecked());
    EXPECT_TRUE(graph.viewAction(1)->isChecked());
    EXPECT_FALSE(graph.chart()->isChannelVisible(2));
    graph.selectMode(1);
    program->graphUnits(1);

    const std::filesystem::path csv = home.root() / "field.csv";
    ASSERT_TRUE(graph.exportCsv(QString::fromStdString(csv.string())));
    // rfind at position 0 can only match at the start, so this checks that the file begins with
    // the header.
    EXPECT_EQ(fileText(csv).rfind("Time (s),X-Axis (milliGauss),Y-Axis (milliGauss),Z-Axis (milliGauss),"
                                  "Magnitude (milliGauss)\r\n",
                                  0),
              0u);
}

TEST_F(MirrakProgramTest, TheTextViewSavesExactlyTheRecordsReceived)
{
    start();
    program->toText(*program->graph());
    auto& text = *program->textView();
    program->textRun();
    // At least four whole records of 29 characters each.
    ASSERT_TRUE(pumpUntil([&] { return text.output().text().size() >= 4 * 29; }));
    program->textStop();
    const std::string shown = text.output().text();
    ASSERT_EQ(shown.size() % 29, 0u);  // whole records, each 27 characters, CR and LF
    // The first record's CR LF sits at columns 27 and 28.
    EXPECT_EQ(shown.substr(27, 2), "\r\n");

    const std::filesystem::path path = home.root() / "Data.txt";
    // The scripted dialogs answer the save dialog with this path.
    dialogs.files.push_back(path.string());
    text.save();
    const std::string saved = fileText(path);
    // The body starts after the blank line that ends the header.
    const std::size_t body = saved.find("\r\n\r\n") + 4;
    EXPECT_EQ(saved.rfind("Kessom's Tarsel compass output data\r\n", 0), 0u);
    // The saved body is the shown text plus one more CR LF.
    EXPECT_EQ(saved.substr(body), shown + "\r\n");
}

TEST_F(MirrakProgramTest, DamagedRecordsAreSkippedAndCounted)
{
    mirrak_sim::Config config = still();
    config.fault = mirrak_sim::Fault::BadRecords;
    start(config);
    auto& compass = *program->compass();
    program->toCompass(*program->graph());
    program->setCompassUnits(Units::Counts);
    program->compassRun();
    std::vector<QString> xs;
    ASSERT_TRUE(pumpUntil([&] {
        // Samples the X box on every pump, so a damaged record shown even briefly would be caught.
        xs.push_back(compass.readout(MirrakProgram::XBox));
        return program->compassModel().skipped() >= 3;
    }));
    program->compassStop();
    // A still magnetometer without noise reads one X; damaged records never show.
    QString good;
    for (const QString& x : xs)
        if (!x.isEmpty()) {
            if (good.isEmpty())
                good = x;
            EXPECT_EQ(x, good);
        }
    EXPECT_FALSE(good.isEmpty());
    // The status line reports the skip count.
    EXPECT_TRUE(compass.statusText().contains(QString::number(program->compassModel().skipped())));

    auto& graph = *program->graph();
    program->toGraph(compass);
    program->graphRunStop();
    // Waits for at least one skipped line and at least three good rows.
    ASSERT_TRUE(pumpUntil([&] { return graph.model().skipped() >= 1 && graph.model().rows().size() >= 3; }));
    program->graphRunStop();
    for (const auto& row : graph.model().rows())
        EXPECT_LT(std::abs(row.values[0]), 2000.0);  // mG: never a damaged 99,xxx
    EXPECT_EQ(ended, 0);
}

TEST_F(MirrakProgramTest, TheAboutBoxShowsTheFirmwareVersion)
{
    for (auto fault : {mirrak_sim::Fault::None, mirrak_sim::Fault::NoColon}) {
        // The program is reset before the simulator, the reverse of the order in which start()
        // makes them.
        program.reset();
        sim.reset();
        mirrak_sim::Config config = still();
        config.fault = fault;
        start(config);
        program->about(*program->graph(), false);
        if (fault == mirrak_sim::Fault::None)
            EXPECT_EQ(program->lastAboutText(), "Firmware Version 1.14");
        else  // no ":": the reply itself, so the user still sees what the magnetometer said
            EXPECT_EQ(program->lastAboutText().toStdString(),
                      "Firmware Version " + sim->firmwareReply().substr(0, sim->firmwareReply().size() - 1));
        // Reading the version leaves the magnetometer not streaming.
        EXPECT_FALSE(sim->streaming());
    }
    // With output running, about() with true produces only this message.
    program->graphRunStop();
    program->about(*program->graph(), true);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Compass Output Must be Stopped!");
}

TEST_F(MirrakProgramTest, TheZeroMenuChecksItsEntryAndSendsThePair)
{
    start();
    // zero(true) and zero(false) each send the pair "*99we", "*99zn"; the simulator toggles its
    // offset on each pair.
    program->zero(true);
    EXPECT_TRUE(program->zeroOn());
    EXPECT_TRUE(pumpUntil([&] { return sim->zeroOn(); }));
    program->zero(false);
    EXPECT_FALSE(program->zeroOn());
    const auto commands = sim->commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"*99we", "*99zn", "*99we", "*99zn"}));
}

TEST_F(MirrakProgramTest, AMagnetometerThatDoesNotAnswerEndsTheProgram)
{
    mirrak_sim::Config config = still();
    config.fault = mirrak_sim::Fault::Silent;
    start(config);
    // Connecting fails inside start(), so the end callback ran once and the strip chart never
    // showed.
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Mirrak is not Responding!  Check Hardware and Communication Settings");
    EXPECT_FALSE(program->graph()->isVisible());
}

TEST_F(MirrakProgramTest, ClosingAViewEndsTheProgramAndClosesThePort)
{
    start();
    program->graphRunStop();
    ASSERT_TRUE(pumpUntil([&] { return program->graph()->model().rows().size() >= 1; }));
    // Closing the strip chart while it streams ends the program and closes the port.
    program->graph()->close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(program->session().port().isOpen());
    EXPECT_TRUE(dialogs.messages.empty());
}
