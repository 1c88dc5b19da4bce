// Vantor32 against the real control, created by its ProgID, talking to the
// compass simulator on a virtual port.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QElapsedTimer>

#include <atomic>
#include <cmath>
#include <thread>

#include "core/testing/program_fixture.h"
#include "instruments/heading_indicator.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"
#include "core/shell/about_dialog.h"
#include "core/shell/child_window.h"
#include "core/shell/main_window.h"
#include "core/shell/notice_window.h"

using namespace vantor;
using test::ProgramFixture;
using Command = MainWindow::Command;

namespace {

// The port the simulator listens on; the ini texts say Port=3 to match, and the expected texts
// "Port:  3" and "on port 3" depend on the two agreeing.
constexpr int kPort = 3;

// A program whose controls come from the registered control library.
struct SimFixture : ProgramFixture {
    tarsel_sim::CompassSimulator sim;

    // Registers the control library before anything builds a control, and ends the whole run
    // through qFatal if that fails; it then swaps the fixture's control factory for the loader's,
    // so make() gets the real control.
    explicit SimFixture(const std::string& ini) : ProgramFixture(ini)
    {
        tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
        if (!status)
            qFatal("registering the control failed: %s", status.message.c_str());
        controls = loaderControlFactory();
    }
    // Reports whether the simulator came up on kPort; tests that expect a connection call it
    // before make() and start(), so the port already answers when the program opens it.
    bool startSimulator()
    {
        // A quiet line: the identity's exchange is easier to follow without HDG and XDR.
        return sim.start(kPort).isOk();
    }
    // Reads the whole comm log from disk at the moment of the call, so it sees only what has been
    // written by then.
    std::string log() const { return test::readFile(program->commLog().path()); }
};

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aaa" holds "aa" twice.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

class SimulatorTest : public QObject {
    Q_OBJECT
private slots:
    void silentConnection();
    void identityAnswersAtTheThirdAttempt();
    void silentCompassThenNo();
    void simulatorStoppedFallsBackToTheDialog();
    void operatingModeWrites();
    void aboutBoxReadsTheRegistration();
    void liveDisplayFollowsTheTurningCompass();
};

// With a quiet simulator, start() connects and reads the identity and settings; the expected
// values are the ones the simulator reports, and status bands 1 and 3 show the port and the unit
// ID.
void SimulatorTest::silentConnection()
{
    SimFixture f("[Application]\nPort=3\nBaudIndex=4\n");
    QVERIFY(f.startSimulator());
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    const UnitState& unit = p.currentUnit().state;
    QVERIFY(unit.connected);
    QCOMPARE(unit.idString, std::string("v 2.05 SC11/20/01"));
    QCOMPARE(unit.serialNumber, std::string("1001"));
    QCOMPARE(unit.firmwareRev, 205L);
    QCOMPARE(unit.operatingMode, kModeRun);
    QCOMPARE(unit.angleUnits, kAngleDegrees);
    QCOMPARE(unit.strobeAvgTime, 10L);
    QCOMPARE(unit.strobeIgnoreCount, 2L);
    QCOMPARE(unit.rate(NmeaType::HDG), 60L);
    QCOMPARE(unit.rate(NmeaType::XDR), 30L);
    QCOMPARE(unit.rate(NmeaType::HPR), 0L);
    MainWindow* w = p.mainWindow();
    QCOMPARE(w->statusBands()->band(1)->text(), QString("Port:  3"));
    QCOMPARE(w->statusBands()->band(3)->text(), QString("Unit ID:  1001"));
    QVERIFY(f.log().find("#X?") != std::string::npos);  // the control's exchange reached the log
    test::shoot(w, "sim-connected");
}

// The simulator ignores everything until it has heard two "#X?" queries; with Retries=2 the
// program sends three in all, so the third is answered, two retries are logged and no message box
// is needed.
void SimulatorTest::identityAnswersAtTheThirdAttempt()
{
    SimFixture f("[Application]\nPort=3\nRetries=2\n");
    tarsel_sim::Faults silent;
    silent.noReplies = true;
    f.sim.setFaults(silent);
    // Shared by the line observer, the waker thread and the final check, hence atomic.
    std::atomic<int> queries{0};
    f.sim.setLineObserver([&](const std::string& line) {
        // rfind at position 0 tests for the "#X?" prefix only.
        if (line.rfind("#X?", 0) == 0)
            ++queries;
    });
    QVERIFY(f.startSimulator());
    // The compass answers again once it has heard two version queries.
    std::thread waker([&] {
        // If the 20-second wait runs out, the faults stay on and the comparisons below fail
        // instead of the test hanging.
        if (testkit::waitUntil([&] { return queries >= 2; }, std::chrono::seconds(20)))
            f.sim.setFaults({});
    });
    Program& p = f.make();
    const Program::StartResult result = p.start();
    // Joined before any check: a failing QCOMPARE returns at once, and a std::thread destroyed
    // while still joinable ends the process.
    waker.join();
    QCOMPARE(result, Program::StartResult::Running);
    QVERIFY(p.currentUnit().state.connected);
    // Exactly three: the first query plus the two retries; a fourth would mean the answer to the
    // third was missed.
    QCOMPARE(queries.load(), 3);
    QCOMPARE(count(f.log(), "Retrying to send sentence\r\n"), 2);
    QCOMPARE(f.boxes.count(), std::size_t(0));
}

void SimulatorTest::silentCompassThenNo()
{
    SimFixture f("[Application]\nPort=3\n");
    tarsel_sim::Faults silent;
    silent.noReplies = true;
    f.sim.setFaults(silent);
    QVERIFY(f.startSimulator());
    // Queued before start(), because the retry question appears during start(); No lets the
    // program run without a compass.
    f.boxes.answer(MessageAnswer::No);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(f.boxes.last().text, std::string("Unable to communicate with unit on port 3, 19200 baud.\n\nDo you wish to "
                                              "try again?\n(Click No to continue without compass.)"));
    MainWindow* w = p.mainWindow();
    QVERIFY(!p.link().isUp());
    QVERIFY(!w->menuAction(Command::ViewInterface)->isEnabled());
    QVERIFY(w->menuAction(Command::Connect)->isEnabled());
    // With no unit the Compass ID band keeps only its label.
    QCOMPARE(w->statusBands()->band(0)->text(), QString("Compass ID:"));
    QCOMPARE(p.noticeWindow()->text(), QString("Not connected to compass"));
    test::shoot(w, "sim-not-connected");
}

// No simulator is started, and the port maps to a device path that does not exist, so opening it
// fails; the queued answers are used in order: Ok to the port error, then Yes to the exit question
// asked after the scripted intro dialog is cancelled.
void SimulatorTest::simulatorStoppedFallsBackToTheDialog()
{
    SimFixture f("[Application]\nPort=3\n");
    // Nothing on port 3, whatever serial ports this machine has.
    const QByteArray ports = qgetenv("VANTOR_PORTS");
    qputenv("VANTOR_PORTS", "3=/nonexistent/ttyVANTOR3");
    Program& p = f.make();
    f.boxes.answer(MessageAnswer::Ok);   // the port error
    f.boxes.answer(MessageAnswer::Yes);  // leave the program
    test::IntroScript script(p, {[](IntroDialog& d) { d.cancelButton()->click(); }});
    const Program::StartResult result = p.start();
    qputenv("VANTOR_PORTS", ports);
    QCOMPARE(result, Program::StartResult::Ended);
    QCOMPARE(script.opened, 1);
    // At least two, since other boxes may come between the port error and the exit question.
    QVERIFY(f.boxes.count() >= 2);
    // Only the start of the text is compared, through a prefix test with rfind at position 0.
    QCOMPARE(f.boxes.shown()[0].text.rfind("Error occurred while initializing communications port.\n8002, ", 0),
             std::size_t(0));
    QCOMPARE(f.boxes.last().text, std::string("Are you sure that you want to exit the application?"));
}

// The first trigger writes 0 to ID_fRunStop and checks the item; the second asks for a write that
// the simulator refuses, and the parameter, the check mark and the tool image must all stay as
// they were while an error box reports the refusal.
void SimulatorTest::operatingModeWrites()
{
    SimFixture f("[Application]\nPort=3\n");
    QVERIFY(f.startSimulator());
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    w->menuAction(Command::StrobeMode)->trigger();
    QCOMPARE(f.sim.parameter(tarsel_sim::ID_fRunStop), 0);
    QVERIFY(w->menuAction(Command::StrobeMode)->isChecked());
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Sample"));

    tarsel_sim::Faults refuse;
    refuse.errorDigit = 6;  // write-protected
    f.sim.setFaults(refuse);
    w->menuAction(Command::StrobeMode)->trigger();
    QCOMPARE(f.sim.parameter(tarsel_sim::ID_fRunStop), 0);
    QVERIFY(w->menuAction(Command::StrobeMode)->isChecked());
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Sample"));
    QCOMPARE(f.boxes.last().text, std::string("Error writing Operating Mode\nError:  Write Protection Error"));
}

void SimulatorTest::aboutBoxReadsTheRegistration()
{
    SimFixture f("[Application]\nPort=3\n");
    QVERIFY(f.startSimulator());
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // Constructing the dialog is enough: its version text comes from the registration, and the
    // program's window list records it while it exists.
    AboutDialog about(p, p.mainWindow());
    QCOMPARE(about.controlVersionText(), QString("2.5  OCX Version:"));
    QVERIFY(p.state().windows.has(kWinAbout));
}

void SimulatorTest::liveDisplayFollowsTheTurningCompass()
{
    SimFixture f("[Application]\nPort=3\nBaudIndex=4\n");
    // No noise, so the heading moves only by the rotation script, which the lag bounds below rely
    // on.
    f.sim.setNoise({0, 0});
    // 6° a second: the compass turns 1.2° between two HPR sentences at 300 a minute.
    constexpr double kDegreesPerSecond = 6;
    // 300 sentences a minute is one every 0.2 s, so 6 × 0.2 gives 1.2°.
    constexpr double kTurnPerUpdate = kDegreesPerSecond * 0.2;
    f.sim.setMotion(tarsel_sim::MotionScript::rotate(kDegreesPerSecond));
    QVERIFY(f.startSimulator());
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    ChildWindow* live = p.children().open(ChildKind::LiveDisplay);
    ChildWindow* monitor = p.children().open(ChildKind::NmeaMonitor);
    QVERIFY(live && monitor);
    QCOMPARE(p.currentUnit().state.rate(NmeaType::HPR), 300L);
    QCOMPARE(monitor->findChild<QLabel*>("HPR_rate")->text(), QString("300"));
    auto* value = live->findChild<QLabel*>("headingValue");
    // Waits up to 5 s for the first heading to appear.
    QTRY_VERIFY_WITH_TIMEOUT(!value->text().isEmpty(), 5000);

    // Each new heading shown lags the compass by at most one update, plus
    // the time the test takes to notice (it looks every 5 ms).
    int seen = 0;
    QString shownBefore = value->text();
    QElapsedTimer clock;
    clock.start();
    // Collects ten changes of the shown heading, for at most 10 s.
    while (seen < 10 && clock.elapsed() < 10000) {
        QTest::qWait(5);
        if (value->text() == shownBefore)
            continue;
        shownBefore = value->text();
        const double truth = f.sim.attitude().heading;
        // Wraps the difference into -180 … 180 so a turn past north still reads as a small lag:
        // compass at 1.0 and shown 359.5 give fmod(181.5, 360) - 180 = 1.5.
        const double lag = std::fmod(truth - shownBefore.toDouble() + 540.0, 360.0) - 180.0;
        // Upper bound 1.2 + 0.6 = 1.8°: one update of turning plus 0.1 s of slack for noticing;
        // the lower bound allows the shown value to be slightly ahead.
        QVERIFY2(lag > -0.15 && lag < kTurnPerUpdate + kDegreesPerSecond * 0.1,
                 qPrintable(QString("shown %1, compass at %2").arg(shownBefore).arg(truth)));
        ++seen;
    }
    QCOMPARE(seen, 10);
    // The monitor's HPR panel follows too (every second sentence at this rate).
    const double panel = monitor->findChild<QLineEdit*>("HPR_0")->text().toDouble();
    const double lag = std::fmod(f.sim.attitude().heading - panel + 540.0, 360.0) - 180.0;
    // The panel changes on every second sentence, so it may lag by two updates: 2.4 + 0.6 = 3.0°.
    QVERIFY2(lag > -0.15 && lag < 2 * kTurnPerUpdate + kDegreesPerSecond * 0.1, qPrintable(QString::number(lag)));
    test::shoot(p.mainWindow(), "sim-live-display");

    // The compass gone: the windows stay, and say there is no data.
    f.sim.stop();
    auto* indicator = live->findChild<instruments::HeadingIndicator*>("headingIndicator");
    // Once the sentences stop, the indicator switches to no data within 5 s, the value turns grey,
    // and both windows stay open and recorded in the program state.
    QTRY_VERIFY_WITH_TIMEOUT(indicator->noData(), 5000);
    QCOMPARE(value->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QVERIFY(p.state().windows.has(kWinLiveDisplay) && p.state().windows.has(kWinNmeaMonitor));
}

QTEST_MAIN(SimulatorTest)
#include "simulator_test.moc"
