// Orbisk's window and dialogs on the offscreen platform, against the module
// simulator on a virtual port: start-up and port selection, the module's
// messages listed, shown and logged, the settings dialogs, a module that
// goes away, and a damaged byte stream.
//
// With VANTOR_TEST_SHOTS set to a directory, each window and dialog is also
// saved there as a picture once it shows something.

// The simulator first: it has a member called emit, which Qt's keyword would spoil.
#include "nav_sim/simulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "instruments/angular_gauge.h"
#include "instruments/compass_dial.h"
#include "instruments/seven_segment_display.h"
#include "instruments/strip_chart.h"
#include "test_home.h"
#include "ui/attitude_plot.h"
#include "ui/message_list_view.h"
#include "ui/nav_console.h"
#include "ui/port_dialog.h"
#include "ui/program.h"
#include "ui/settings_dialogs.h"

using namespace orbisk;
using Command = MainWindow::Command;

namespace {

// The port pane shows this port as " COM3 Open ".
constexpr int kPort = 3;

void shoot(QWidget* widget, const QString& name)
{
    // Pictures are saved only when the variable names a directory and the widget exists.
    const QString dir = qEnvironmentVariable("VANTOR_TEST_SHOTS");
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + "/" + name + ".png");
}

std::string readFile(const std::filesystem::path& p)
{
    // If the file cannot be read yet, the result is an empty string, which the polling checks
    // accept as zero lines.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search restarts one past each hit, so overlapping matches count: countOf("aaa", "aa") is
    // 2. With "\n" it counts lines.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The user leaves a field for the next one (Tab): the field is told at
// once, whether or not the offscreen window is the active one just now.
void leave(QWidget* field, QWidget* next)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The focus-out event is sent synchronously, so the field's own end-of-edit handling has
    // already run when this returns.
    QApplication::sendEvent(field, &out);
    next->setFocus(Qt::TabFocusReason);
}

// Runs `step` on the dialog of type D once it is the active modal window.
template <typename D>
void whenModal(std::function<void(D*)> step)
{
    // The dialog's exec blocks the caller, so a 10 ms timer owned by qApp polls from inside its
    // event loop and runs the step there.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            // The timer is stopped and deleted after its first match, so each call serves one
            // dialog.
            timer->deleteLater();
            step(dialog);
            // A step that failed half way must not leave the test waiting on its dialog.
            if (QTest::currentTestFailed() && dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
        }
    });
    timer->start();
}

nav_sim::ModuleConfig moduleConfig()
{
    nav_sim::ModuleConfig c;
    // Tests check the 2.14 in the version pane and serial number 777 against these values.
    c.identity = {2, 14, 0x0105, 777, 3, 1};
    // A stream of orientations is off here; tests that need one set an interval.
    c.defaults.orientIntervalMs = 0;
    c.nmeaIntervalMs = 0;
    c.resetSilenceMs = 100;
    c.magneticModelFile = WMM_FILE;
    // compensationAbortedByEscape sets this turn rate to 0.
    c.vehicle.turnRateDegPerS = 720;
    c.vehicle.rollSwayDeg = 6;
    c.vehicle.pitchSwayDeg = 3;
    c.compensation.sampleHz = 200;
    c.compensation.reportMs = 50;
    c.compensation.computeMs = 600;
    return c;
}

}  // namespace

// Each test slot gets a fresh home, message recorder and log path from init(). cleanup() releases
// the program before the simulator and the recorder: the program holds a raw pointer to boxes.
class OrbiskWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testkit::ScopedTestHome> home;
    std::unique_ptr<nav_sim::Simulator> sim;
    std::unique_ptr<ScriptedMessages> boxes;
    std::unique_ptr<Program> program;
    // This path is what chooseLogFile returns, so LogOpen opens it without a file dialog.
    std::filesystem::path logFile;

    void startModule(const nav_sim::ModuleConfig& config = moduleConfig())
    {
        sim = std::make_unique<nav_sim::Simulator>(config);
        std::string error;
        // A QVERIFY here returns only from this helper, and the calling slot goes on.
        QVERIFY2(sim->loadMagneticModel(error), error.c_str());
        QVERIFY(sim->start(kPort));
    }

    // Orbisk with the port stored in its profile, shown and connected.
    void startProgram(int storedPort = kPort)
    {
        // Any port at zero or above is stored in the profile first. Tests pass 0 to reach the port
        // dialog at start-up.
        if (storedPort >= 0)
            QVERIFY(HostProfile().setComPort(storedPort));
        ProgramOptions o;
        o.wmmFile = WMM_FILE;
        o.messages = boxes.get();
        // Whatever the program suggests, the answer is always logFile.
        o.chooseLogFile = [this](const std::filesystem::path&, const std::string&)
            -> std::optional<std::filesystem::path> { return logFile; };
        program = std::make_unique<Program>(std::move(o));
        program->window().resize(1100, 720);
        program->window().show();
    }

    MainWindow& window() { return program->window(); }
    CompassHost& host() { return program->host(); }

    void waitForVersion()
    {
        // The title carries the serial number only after the module's version has arrived, within
        // 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(window().windowTitle(), QString("Orbisk --- Serial number 777"), 5000);
    }

    bool listed(const std::string& name) const
    {
        // A linear scan by name through the host's message list.
        const MessageList& list = program->host().list();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list.at(i).name == name)
                return true;
        return false;
    }

private slots:
    void init()
    {
        home = std::make_unique<testkit::ScopedTestHome>();
        boxes = std::make_unique<ScriptedMessages>();
        // LogBump expects the next file to be CompassLog01A.dta, derived from this name.
        logFile = home->dataDir() / "CompassLog01.dta";
    }

    void cleanup()
    {
        program.reset();
        sim.reset();
        boxes.reset();
        home.reset();
    }

    void startUpOpensTheStoredPortAndShowsTheVersion()
    {
        startModule();
        startProgram();
        waitForVersion();
        QCOMPARE(window().portPane()->text(), QString(" COM3 Open "));
        QCOMPARE(window().versionPane()->text(), QString(" Version=2.14  Build Opts=ACI  Fwd=X  Up=Z"));
        QCOMPARE(window().loggingPane()->text(), QString(" Not logging"));
        QVERIFY(window().action(Command::SerialNo)->isChecked());
        QVERIFY(window().action(Command::Baud9600)->isChecked());
        // After the version the host reads the offsets and the declination.
        QTRY_VERIFY(listed("DINICAL") && listed("DIMVAR"));
        QVERIFY(boxes->shown().empty());
    }

    void startUpWithoutAPortShowsThePortDialog()
    {
        startModule();
        QString status;
        bool hadOpen = false;
        // The callback is registered before startProgram, because the dialog comes up during
        // start-up.
        whenModal<PortDialog>([&](PortDialog* dialog) {
            status = dialog->status()->text();
            QListWidget* list = dialog->list();
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(Qt::UserRole).toInt() == kPort)
                    list->setCurrentRow(row);
            hadOpen = dialog->openButton()->isEnabled();
            shoot(dialog, "orbisk-port-dialog");
            // Open stores the chosen port in the profile, as checked at 1081.
            dialog->openButton()->click();
        });
        startProgram(0);
        waitForVersion();
        QCOMPARE(status, QString("No COM port open."));
        QVERIFY(hadOpen);
        QCOMPARE(HostProfile().comPort(), kPort);
        QCOMPARE(window().portPane()->text(), QString(" COM3 Open "));
    }

    void messagesAreListedShownAndLogged()
    {
        nav_sim::ModuleConfig c = moduleConfig();
        c.defaults.orientIntervalMs = 20;  // the fastest rate
        c.nmeaIntervalMs = 250;
        c.vehicle.turnRateDegPerS = 12;
        c.periodic = {{113, 1000}};  // DRMC: with a log open, each one reads the offsets
        startModule(c);
        startProgram();
        waitForVersion();
        window().run(Command::LogOpen);
        QVERIFY(host().log().isOpen());
        QCOMPARE(window().loggingPane()->text(), QString(" Logging to CompassLog01.dta"));
        window().run(Command::StatusView);
        window().run(Command::NavConsole);
        window().run(Command::Plot);
        QVERIFY(window().navConsole());
        QVERIFY(!window().statusDock()->isHidden());

        // Waits up to 10 s for more than 120 log lines.
        QTRY_VERIFY_WITH_TIMEOUT(countOf(readFile(logFile), "\n") > 120, 10000);
        QTRY_VERIFY(listed("DORIENT") && listed("NMEA") && listed("DRMC"));
        // Every orientation is logged; the list and displays take one per 80 ms.
        const int logged = countOf(readFile(attitudeCsvPath(logFile)), "\n") - 1;
        int orientLines = 0;
        for (std::size_t i = 0; i < host().list().size(); ++i)
            orientLines += host().list().at(i).name == "DORIENT";
        // The list takes at most one orientation per 80 ms, so it must hold fewer than were
        // logged.
        QVERIFY2(orientLines < logged, qPrintable(QString("%1 listed, %2 logged").arg(orientLines).arg(logged)));
        // What the window did not take in time is counted and shown (the
        // benchmark measures that nothing is lost under normal load).
        QTRY_COMPARE(window().lostPane()->text(), QString::fromStdString(lostPaneText(host().lostMessages())));
        // The host's lost count is the link's dropped count, and the pane text is derived from it.
        QCOMPARE(host().lostMessages(), program->link().DroppedMessages());

        // The displays show the module's last reported attitude.
        const QStringList status = window().statusView()->lines();
        QCOMPARE(status.size(), 4);
        QCOMPARE(status[0], QString("Compass"));
        QVERIFY(status[1].startsWith("Azim: "));
        const auto shown = host().shownAttitude();
        QVERIFY(shown.has_value());
        QCOMPARE(window().navConsole()->compass()->azimuth(), shown->azimuth);
        QCOMPARE(window().navConsole()->rollGauge()->currentMax(), 20.0);
        QCOMPARE(window().navConsole()->rollGauge()->currentMin(), -20.0);
        QCOMPARE(window().navConsole()->rollGauge()->title(), QString("Roll"));
        QTRY_VERIFY(window().plot()->pitchRollChart()->pointCount(1) >= 2);

        // A picture for people shows the plot with some history in it.
        QTest::qWait(qEnvironmentVariableIsEmpty("VANTOR_TEST_SHOTS") ? 0 : 40000);
        shoot(&window(), "orbisk-main-window");
        shoot(window().navConsole(), "orbisk-nav-console");

        // The log file: the date line, the header, lines of the fixed format.
        const std::string dta = readFile(logFile);
        QVERIFY(dta.find(" WinTime   Azim   Pitch    Roll  MtOfst   MDecl\n") != std::string::npos);
        // NMEA rows appear in the messages CSV with the name quoted.
        QVERIFY(countOf(readFile(messagesCsvPath(logFile)), "\"NMEA\"") >= 2);

        // Bump: the next file takes over.
        window().run(Command::LogBump);
        // A bump switches to the name with an 'A' suffix.
        QCOMPARE(host().log().fileName(), std::string("CompassLog01A.dta"));
        QTRY_VERIFY(countOf(readFile(home->dataDir() / "CompassLog01A.dta"), "\n") > 10);
        window().run(Command::LogClose);
        QCOMPARE(window().loggingPane()->text(), QString(" Not logging"));

        // Hidden, the Nav Console is gone.
        window().run(Command::NavConsole);
        // Running the command again closes the Nav Console, and the window drops it.
        QTRY_VERIFY(!window().navConsole());
        QVERIFY(!window().action(Command::NavConsole)->isChecked());
    }

    void initializeOpensTheInitialValuesDialogAndWritesThePitch()
    {
        startModule();
        startProgram();
        waitForVersion();
        bool done = false;
        whenModal<InitialValuesDialog>([&](InitialValuesDialog* dialog) {
            SettingsFields* fields = dialog->fields();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(fields->edit(Field::Rate)->text(), QString("0.00"));
            QVERIFY(!fields->load(Field::Pitch)->isChecked());
            fields->edit(Field::Pitch)->setFocus();
            fields->edit(Field::Pitch)->selectAll();
            QTest::keyClicks(fields->edit(Field::Pitch), "-7.5");
            // Typing a pitch checks its load box without a click.
            QVERIFY(fields->load(Field::Pitch)->isChecked());
            fields->edit(Field::Declination)->setFocus();
            fields->edit(Field::Declination)->selectAll();
            QTest::keyClicks(fields->edit(Field::Declination), "-3.5");
            // Leaving the field turns a negative declination into its size with West checked, as
            // the next two lines show.
            leave(fields->edit(Field::Declination), fields->edit(Field::Roll));
            QCOMPARE(fields->edit(Field::Declination)->text(), QString("3.5"));
            QVERIFY(fields->west()->isChecked());
            shoot(dialog, "orbisk-initializations");
            dialog->okButton()->click();
            QTRY_VERIFY(!dialog->isVisible());
            done = true;
        });
        window().run(Command::Initialize);
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        // The module holds the typed pitch in its signed counts.
        QCOMPARE(sim->state().pitchOffset, degreesToSignedCounts(-7.5));
        QCOMPARE(sim->state().declination, std::int16_t(-637));
        QVERIFY(boxes->shown().empty());
    }

    void startupDefaultsAreShownAndWritten()
    {
        nav_sim::ModuleConfig c = moduleConfig();
        // The module's stored defaults start with a westerly 4.2 degrees, which the dialog must
        // read back.
        c.defaults.declination = degreesToSignedCounts(-4.2);
        c.defaults.orientIntervalMs = 0;
        startModule(c);
        startProgram();
        waitForVersion();
        bool done = false;
        whenModal<StartupDefaultsDialog>([&](StartupDefaultsDialog* dialog) {
            SettingsFields* fields = dialog->fields();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The field fills only after the module's reply, so it is polled.
            QTRY_COMPARE(fields->edit(Field::Declination)->text(), QString("4.2"));
            QVERIFY(fields->west()->isChecked());
            QVERIFY(dialog->okButton()->isEnabled());
            fields->edit(Field::Rate)->setFocus();
            fields->edit(Field::Rate)->selectAll();
            QTest::keyClicks(fields->edit(Field::Rate), "7");
            leave(fields->edit(Field::Rate), fields->edit(Field::Azimuth));
            // On leaving, the typed rate is replaced by the value the dialog settles on. The
            // interval written is checked at 1215.
            QCOMPARE(fields->edit(Field::Rate)->text(), QString("6.90"));
            shoot(dialog, "orbisk-startup-defaults");
            dialog->okButton()->click();
            QTRY_VERIFY(!dialog->isVisible());
            done = true;
        });
        window().run(Command::StartupDefaults);
        QTRY_VERIFY(done);
        QCOMPARE(sim->state().flash.orientIntervalMs, std::int16_t(145));
        QCOMPARE(sim->state().flash.declination, degreesToSignedCounts(-4.2));
    }

    void compensationRunsThroughItsStatesInTheDialog()
    {
        startModule();
        startProgram();
        waitForVersion();
        QString result, button;
        int fullBins = 0;
        whenModal<CompensationDialog>([&](CompensationDialog* dialog) {
            // While collecting, the single button aborts; after the result it reads &OK.
            QCOMPARE(dialog->button()->text(), QString("&Abort"));
            QTRY_VERIFY(dialog->bin(0)->value() > 0);
            shoot(dialog, "orbisk-compensation-collecting");
            // Collecting and computing can take up to 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->result()->text().isEmpty(), 10000);
            for (int i = 0; i < 8; ++i)
                fullBins += dialog->bin(i)->value() == 16;
            result = dialog->result()->text();
            button = dialog->button()->text();
            shoot(dialog, "orbisk-compensation");
            // Clicking OK closes the dialog and lets window().run return.
            dialog->button()->click();
        });
        window().run(Command::CompStart);
        QCOMPARE(result, QString("Success (88)"));
        QCOMPARE(button, QString("&OK"));
        QCOMPARE(fullBins, 8);
        QVERIFY(!host().compensationRunning());
        QVERIFY(sim->state().compensated);
    }

    void compensationAbortedByEscape()
    {
        nav_sim::ModuleConfig c = moduleConfig();
        c.vehicle.turnRateDegPerS = 0;
        startModule(c);
        startProgram();
        waitForVersion();
        whenModal<CompensationDialog>([&](CompensationDialog* dialog) {
            // Escape is pressed only once the simulator reports state 1; the abort shows as its
            // return to 0.
            QTRY_VERIFY(sim->state().compensationState == 1);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window().run(Command::CompStart);
        QTRY_COMPARE(sim->state().compensationState, 0);
    }

    void wmmDeclinationFromTheModuleBesideOrbisksOwn()
    {
        startModule();
        startProgram();
        waitForVersion();
        QString own;
        whenModal<WmmDialog>([&](WmmDialog* dialog) {
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // Submit stays off until the fields hold a valid position.
            QVERIFY(!dialog->submitButton()->isEnabled());
            QVERIFY(dialog->north()->isChecked());
            QVERIFY(dialog->west()->isChecked());
            dialog->latitude()->setFocus();
            QTest::keyClicks(dialog->latitude(), "-45");
            leave(dialog->latitude(), dialog->longitude());
            // A negative latitude becomes its size with South checked.
            QCOMPARE(dialog->latitude()->text(), QString("45"));
            QVERIFY(dialog->south()->isChecked());
            QTest::keyClicks(dialog->longitude(), "170.5");
            // Valid as typed: Submit is ready before the field is left.
            QVERIFY(dialog->submitButton()->isEnabled());
            dialog->east()->click();
            leave(dialog->longitude(), dialog->altitude());
            // Orbisk's own evaluation is read before Submit sends the request.
            own = dialog->ownEvaluation()->text();
            shoot(dialog, "orbisk-wmm");
            dialog->submitButton()->click();
        });
        window().run(Command::MagDecl);
        QVERIFY2(own.startsWith("Orbisk's own WMM-2025: "), qPrintable(own));
        QCOMPARE(boxes->count(), 1u);
        QCOMPARE(boxes->last().title, std::string("WMM Result"));
        const double module = countsToDegrees(sim->state().declination);
        QVERIFY(module > 15 && module < 30);  // south of New Zealand
        // The text splits at spaces into "Orbisk's", "own", "WMM-2025:" and the value, so section
        // 3 is the number.
        const double ownValue = own.section(' ', 3, 3).toDouble();
        // Orbisk's own figure must agree with the module's to within 0.01 degrees.
        QVERIFY2(std::fabs(ownValue - module) < 0.01, qPrintable(own));
        QVERIFY(boxes->last().detail == own.toStdString());
    }

    void theModuleDisappearingMidSession()
    {
        nav_sim::ModuleConfig c = moduleConfig();
        c.defaults.orientIntervalMs = 50;
        startModule(c);
        startProgram();
        waitForVersion();
        window().run(Command::LogOpen);
        // Waits for more than ten log lines so that something is already logged before the
        // hang-up.
        QTRY_VERIFY(countOf(readFile(logFile), "\n") > 10);
        const std::string before = readFile(logFile);
        sim->hangUp();
        QTRY_COMPARE(boxes->count(), 1u);
        QCOMPARE(boxes->last().title, std::string("Port Lost"));
        QCOMPARE(window().portPane()->text(), QString(" No COM Port Open "));
        QVERIFY(!window().action(Command::Initialize)->isEnabled());
        // What was logged stays; the log stays open for when the module is back.
        QVERIFY(readFile(logFile).starts_with(before));
        QVERIFY(host().log().isOpen());
        // A request now ends in "Compass Silent" once its time is up.
        window().run(Command::SelfTest);
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 2u, 4000);
        QCOMPARE(boxes->last().title, std::string("Compass Silent"));

        // Plugged in again, the port dialog finds it.
        sim->stop();
        sim.reset();
        startModule(c);
        // Registered before run(ComPort), because that call blocks in the dialog.
        whenModal<PortDialog>([&](PortDialog* dialog) {
            QListWidget* list = dialog->list();
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(Qt::UserRole).toInt() == kPort)
                    list->setCurrentRow(row);
            dialog->openButton()->click();
        });
        window().run(Command::ComPort);
        QCOMPARE(window().portPane()->text(), QString(" COM3 Open "));
        QTRY_VERIFY(host().version().has_value());
    }

    void aDamagedByteStreamIsDroppedAndTheRestShown()
    {
        nav_sim::ModuleConfig c = moduleConfig();
        c.defaults.orientIntervalMs = 40;
        c.nmeaIntervalMs = 200;
        // Every third frame gets a wrong sum and every fourth an oversize length.
        c.faults.badSumEvery = 3;
        c.faults.oversizeEvery = 4;
        startModule(c);
        startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(listed("DORIENT") && listed("NMEA"), 5000);
        // Lets half a second of damaged stream pass through before the list is checked.
        QTest::qWait(500);
        // Nothing but whole, checked messages reach the list.
        const MessageList& list = host().list();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list.at(i).name;
            QVERIFY2(name == "DORIENT" || name == "NMEA" || name == "DVRSN" || name == "DINICAL" || name == "DIMVAR",
                     name.c_str());
            // No listed message may be a truncated one.
            QVERIFY2(list.at(i).text.find("Short payload") == std::string::npos, list.at(i).text.c_str());
        }
        // A burst far beyond what a one-slot mailbox takes: counted and shown.
        sim->setFaults({});
        // The simulator takes the new faults asynchronously, so the test waits until they are
        // cleared.
        QTRY_VERIFY(sim->faults().badSumEvery == 0);
        // With a 50 ms grace, the link drops a message the window has not taken within 50 ms.
        program->link().SetMailboxGrace(std::chrono::milliseconds(50));
        sim->burst(200);
        // The window is busy meanwhile, longer than the link waits for it.
        QThread::msleep(400);
        QTRY_VERIFY(program->link().DroppedMessages() > 0);
        QTRY_COMPARE(window().lostPane()->text(),
                     QString::fromStdString(lostPaneText(program->link().DroppedMessages())));
        // And the stream goes on.
        const int before = static_cast<int>(sim->state().framesSent);
        // More than five further frames show the stream still runs after the drops.
        QTRY_VERIFY(static_cast<int>(sim->state().framesSent) > before + 5);
        QTRY_VERIFY(host().shownAttitude().has_value());
    }

    void menusFollowThePortAndTheLog()
    {
        startModule();
        startProgram(0);
        // No port chosen: the dialog is dismissed with Quit.
        whenModal<PortDialog>([](PortDialog* dialog) { dialog->quitButton()->click(); });
        QTRY_COMPARE(window().portPane()->text(), QString(" No COM Port Open "));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Without a port, these commands need the module or an open log and stay disabled.
        for (Command cmd : {Command::Initialize, Command::ResetModule, Command::StartupDefaults, Command::CompStart,
                            Command::NavConsole, Command::LogClose, Command::LogBump, Command::SerialNo})
            QVERIFY(!window().action(cmd)->isEnabled());
        // These work without a module, or lead to a port or a log.
        for (Command cmd : {Command::SelfTest, Command::MagDecl, Command::ComPort, Command::LogOpen})
            QVERIFY(window().action(cmd)->isEnabled());
        QVERIFY(!window().toolAction(Command::Initialize)->isEnabled());
        QCOMPARE(window().windowTitle(), QString("Orbisk --- Serial number unknown"));

        window().run(Command::About);
        QCOMPARE(boxes->last().title, std::string("About Orbisk"));
        QCOMPARE(boxes->last().text, std::string("Orbisk Version 1.04"));
        QCOMPARE(window().action(Command::NavConsole)->statusTip(),
                 QString("Graphic display of azimuth, pitch, and roll"));
        QCOMPARE(window().action(Command::CompRevert)->statusTip(), QString("Restores factory calibration."));
    }
};

// QTEST_MAIN builds main around a QApplication. The moc include supplies the Q_OBJECT code for a
// class defined in a .cpp file.
QTEST_MAIN(OrbiskWindowTest)
#include "orbisk_window_test.moc"
