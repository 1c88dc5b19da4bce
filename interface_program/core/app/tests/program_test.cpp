// Vantor32 from start to shutdown, offscreen, against a scripted control:
// the start-up checks, the silent connection and the intro dialog, the main
// window's commands and availability rules, placement and the notices.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <map>
#include <set>
#include <random>
#include <sstream>

#include "core/config/window_placement.h"
#include "core/testing/program_fixture.h"
#include "platform/registry.h"
#include "core/shell/about_dialog.h"
#include "core/shell/child_window.h"
#include "core/shell/log_window.h"
#include "core/shell/main_window.h"
#include "core/shell/notice_window.h"

using namespace vantor;
using test::ProgramFixture;
using Command = MainWindow::Command;

namespace {

// A configuration that connects at start without asking: port 3 and baud index 4. Index 4 is the
// 19200 baud that the timeout message in timeoutThenNoOpensWithoutCompass names, while index 3
// gives the "SetCommBaud 9600" call seen in silentConnection.
const char* kConnectedIni = "[Application]\nPort=3\nBaudIndex=4\n";

// Reads only the menu entry's state. Where the toolbar button must agree, the tests check
// toolAction separately.
bool enabled(MainWindow* w, Command c)
{
    return w->menuAction(c)->isEnabled();
}

// Gives an empty string while no notice is open, so a comparison with an expected text fails
// instead of dereferencing null.
QString noticeText(Program& p)
{
    NoticeWindow* n = p.noticeWindow();
    return n ? n->text() : QString();
}

}  // namespace

// Each slot builds its own ProgramFixture and Program, so no state carries over from one test to
// the next; the _data slots feed rows to the slot of the same name through QFETCH.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void startWithoutConfigurationFile();
    void startWithoutTextStore();
    void configurationInUserDirectoryWins();
    void silentConnection();
    void introWithNonNumericPort();
    void introCancelAsksBeforeLeaving();
    void unusableStoredPortAsksForOne_data();
    void unusableStoredPortAsksForOne();
    void timeoutThenNoOpensWithoutCompass();
    void timeoutThenYesShowsTheStoredChoice();
    void connectCommandAfterStart();
    void operatingModeToggle();
    void operatingModeWriteFailing();
    void placementSavedAndRestored();
    void elevenNumberPlacementIgnored();
    void exclusionMessages();
    void everyChildWindowOpens();
    void logWindowsCollectFromTheStart();
    void unsavedOptionsKeepTheProgramOpen();
    void restoreDefaultSizeOfChild();
    void extendedSettingsVisibility_data();
    void extendedSettingsVisibility();
    void invalidExtendedEntriesReported();
    void alertsBecomeNotices();
    void alternativeNameHidesConnect();
    void shutdownClosesEverything();
    void endedIoThreadStopsTheProgram();
    void captureCommand();
    void captureCommandWithNothingEnabled();
    void aboutBox();
    void fontScalingFollowsTheWindow();
    void windowMenuListsTheChildren();
    void missingTextsAreToldOnce_data();
    void missingTextsAreToldOnce();
};

void ProgramTest::startWithoutConfigurationFile()
{
    // With an empty configuration text the start must end before any control exists or any window
    // is built, and it must show one error box.
    ProgramFixture f("", true, false);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Ended);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(f.boxes.count(), std::size_t(1));
    const MessageRequest& box = f.boxes.last();
    QCOMPARE(box.text, "Please contact Calderan with this information:\n\nRequired initialization file " +
                           (f.programDir / "Vantor32.INI").string() + " is missing.\nApplication will terminate.");
    // The caption stays empty because the check runs before the text store that holds the title is
    // read.
    QCOMPARE(box.caption, std::string());  // the title is not known yet
    QCOMPARE(box.icon, MessageIcon::Error);
    // Zero controls created shows that the configuration check comes before any attempt to reach
    // the compass.
    QCOMPARE(f.fakes.created, 0);
    QVERIFY(!p.mainWindow());
}

void ProgramTest::startWithoutTextStore()
{
    // With the second fixture argument false, the start reports the resource file as absent, and
    // it still creates no control.
    ProgramFixture f(kConnectedIni, false);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Ended);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(f.boxes.count(), std::size_t(1));
    QCOMPARE(f.boxes.last().text, "Please contact Calderan with this information:\n\nRequired resource file " +
                                      (f.programDir / "Vantor32.RES").string() +
                                      " is missing.\nApplication will terminate.");
    QCOMPARE(f.fakes.created, 0);
}

void ProgramTest::configurationInUserDirectoryWins()
{
    // The program directory holds Port=9, while the user's configuration directory holds the
    // connecting settings (port 3); the user's file must be the one that is chosen.
    ProgramFixture f("[Application]\nPort=9\n");
    test::writeFile(f.home.configDir() / "Vantor32.INI", kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(p.config().path(), f.home.configDir() / "Vantor32.INI");
    QCOMPARE(p.currentUnit().port, 3);
    // NextLog=2 in the user's file shows that the start writes back to the file it chose.
    QVERIFY(test::readFile(f.home.configDir() / "Vantor32.INI").find("NextLog=2") != std::string::npos);
    // The program directory's file must stay byte for byte as written.
    QCOMPARE(f.ini(), std::string("[Application]\nPort=9\n"));  // the other file is left alone
}

void ProgramTest::silentConnection()
{
    // Baud index 3 must come out as 9600 baud in the first call to the control.
    ProgramFixture f("[Application]\nPort=3\nBaudIndex=3\n");
    Program& p = f.make();
    // An intro script with no steps only counts openings, so opened staying 0 proves the
    // connection needed no dialog.
    test::IntroScript never(p, {});
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(never.opened, 0);
    QCOMPARE(f.boxes.count(), std::size_t(0));
    // The baud rate is set before the port: calls[0] and calls[1] hold that order.
    QCOMPARE(f.fakes.latest->calls[0], std::string("SetCommBaud 9600"));
    QCOMPARE(f.fakes.latest->calls[1], std::string("SetCommPort 3"));

    MainWindow* w = p.mainWindow();
    QVERIFY(w && w->isVisible());
    // Once started, the main window's bit is set, the splash's bit is cleared and the start-up
    // flag is off.
    QVERIFY(p.state().windows.has(kWinMain));
    QVERIFY(!p.state().windows.has(kWinSplash));
    QVERIFY(!p.state().startingUp);
    QVERIFY(p.currentUnit().state.connected);
    // While connected, every compass command is available and Connect is not.
    for (Command c : {Command::ViewInterface, Command::MonitorNmea, Command::TuneParameters, Command::ZReference,
                      Command::Calibration, Command::ForceReset, Command::StrobeMode, Command::Capture})
        QVERIFY2(enabled(w, c), "compass commands are available");
    QVERIFY(!enabled(w, Command::Connect));
    QVERIFY(enabled(w, Command::ViewLog));
    QVERIFY2(!w->menuAction(Command::ViewInterface)->icon().isNull(), "the menu picture of an available entry");
    // Each of the five status bands shows its label followed by the connected value. Band 0 is
    // drawn in dark blue (0, 0, 128), against the grey (128, 128, 128) that is used while
    // unconnected.
    QCOMPARE(w->statusBands()->band(0)->text(), QString("Compass ID:  v 2.05 SC11/20/01"));
    QCOMPARE(w->statusBands()->band(1)->text(), QString("Port:  3"));
    QCOMPARE(w->statusBands()->band(2)->text(), QString("Baud Rate:  9600"));
    QCOMPARE(w->statusBands()->band(3)->text(), QString("Unit ID:  1001"));
    QCOMPARE(w->statusBands()->band(4)->text(), QString("Angles:  Degrees"));
    QCOMPARE(w->statusBands()->band(0)->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // The first notice after a silent connection holds the compass's identity string.
    QCOMPARE(noticeText(p), QString("v 2.05 SC11/20/01"));
    test::shoot(w, "connected");
    // The successful choice of port 3 and baud index 3 is written back to the INI.
    QVERIFY(f.ini().find("Port=3") != std::string::npos);
    QVERIFY(f.ini().find("BaudIndex=3") != std::string::npos);
}

void ProgramTest::introWithNonNumericPort()
{
    // No Port key, so the intro opens, offering port 1 with the stored baud index 2.
    ProgramFixture f("[Application]\nBaudIndex=2\n");
    Program& p = f.make();
    QString shownPort;
    int shownBaud = -1;
    QString afterRefusal;
    // First step: record what the dialog offers, type "abc" and press OK; the refusal must put the
    // remembered "1" back into the box.
    test::IntroScript script(p, {[&](IntroDialog& d) {
                                     shownPort = d.portBox()->text();
                                     shownBaud = d.baudBox()->currentData().toInt();
                                     d.portBox()->setText("abc");
                                     d.okButton()->click();
                                     afterRefusal = d.portBox()->text();
                                 },
                                 [&](IntroDialog& d) {
                                     d.portBox()->setText("7");
                                     d.baudBox()->setCurrentIndex(d.baudBox()->findData(4));
                                     d.okButton()->click();
                                 }});
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(script.done(), std::size_t(2));
    QCOMPARE(shownPort, QString("1"));  // no stored port: 1
    QCOMPARE(shownBaud, 2);
    QCOMPARE(afterRefusal, QString("1"));  // the refused text is replaced by the remembered one
    QCOMPARE(f.boxes.shown()[0].text, std::string("Please specify communication port"));
    QCOMPARE(f.boxes.shown()[0].icon, MessageIcon::Warning);
    // Only one control was created, for port 7: the refused "abc" never reached a connection
    // attempt.
    QCOMPARE(f.fakes.created, 1);  // nothing was tried with the bad port
    QCOMPARE(p.currentUnit().port, 7);
    QVERIFY(p.currentUnit().state.connected);
    QVERIFY(f.ini().find("Port=7") != std::string::npos);
    QVERIFY(f.ini().find("BaudIndex=4") != std::string::npos);
    // The warning box's text is also written to the communication log.
    QVERIFY2(test::readFile(p.commLog().path()).find("Please specify communication port") != std::string::npos, "a warning of kind 2 is logged");
}

void ProgramTest::unusableStoredPortAsksForOne_data()
{
    // Stored ports that cannot be used: text, zero, negative, 2147483647 (which fits in 32 bits
    // but is above the 32767 limit), and a number too large for 64 bits.
    QTest::addColumn<QString>("port");
    QTest::newRow("text") << "abc";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-3";
    QTest::newRow("beyond 16 bits") << "2147483647";
    QTest::newRow("beyond 32 bits") << "99999999999999999999";
}

void ProgramTest::unusableStoredPortAsksForOne()
{
    QFETCH(QString, port);
    ProgramFixture f("[Application]\nPort=" + port.toStdString() + "\nBaudIndex=2\n");
    Program& p = f.make();
    QString shownPort;
    int shownBaud = -1;
    // The -1 and 99 starting values make the compares fail if the dialog step never runs.
    int triedBefore = -1;
    std::size_t boxesBefore = 99;
    // The step records the created-control and box counts at the moment the dialog opens, then
    // picks port 4.
    test::IntroScript script(p, {[&](IntroDialog& d) {
                                     shownPort = d.portBox()->text();
                                     shownBaud = d.baudBox()->currentData().toInt();
                                     triedBefore = f.fakes.created;
                                     boxesBefore = f.boxes.count();
                                     d.portBox()->setText("4");
                                     d.okButton()->click();
                                 }});
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(script.done(), std::size_t(1));
    // When the dialog opens, no control has been created and no box has been shown, so a bad
    // stored port leads straight to the question.
    QCOMPARE(triedBefore, 0);             // no connection is tried with it
    QCOMPARE(boxesBefore, std::size_t(0));  // and no error box comes before the question
    QCOMPARE(shownPort, QString("1"));
    QCOMPARE(shownBaud, 2);  // the stored baud rate still counts
    QVERIFY(p.currentUnit().state.connected);
    QVERIFY(f.ini().find("Port=4") != std::string::npos);
    const std::string log = test::readFile(p.commLog().path());
    // The log line quotes the raw stored value, the INI path and the range 1 to 32767.
    const std::string said = "[Application] Port=" + port.toStdString() + " in " +
                             (f.programDir / "Vantor32.INI").string() + " is not a port number (1 to 32767); it is ignored.";
    QVERIFY2(log.find(said) != std::string::npos, log.c_str());
    // The first and last finds being equal means the line is logged exactly once.
    QCOMPARE(log.find(said), log.rfind(said));  // said once
}

void ProgramTest::introCancelAsksBeforeLeaving()
{
    // An empty INI has no port, so the intro dialog opens.
    ProgramFixture f("");
    Program& p = f.make();
    // Queued answers: the first Cancel is answered No and keeps the dialog; the second is answered
    // Yes and leaves.
    f.boxes.answer(MessageAnswer::No);
    f.boxes.answer(MessageAnswer::Yes);
    bool stillOpen = false;
    test::IntroScript script(p, {[&](IntroDialog& d) {
                                     d.cancelButton()->click();
                                     stillOpen = d.isVisible();
                                     d.cancelButton()->click();
                                 }});
    // Leaving from the intro ends the start with no main window; the exit comes later, so QTRY
    // waits for it.
    QCOMPARE(p.start(), Program::StartResult::Ended);
    QVERIFY2(stillOpen, "No keeps the dialog");
    QCOMPARE(f.boxes.count(), std::size_t(2));
    QCOMPARE(f.boxes.last().text, std::string("Are you sure that you want to exit the application?"));
    QCOMPARE(f.boxes.last().icon, MessageIcon::Question);
    QCOMPARE(f.boxes.last().buttons, MessageButtons::YesNo);
    QVERIFY(!p.mainWindow());
    QVERIFY(p.shuttingDown());
    QTRY_COMPARE(f.exits, 1);
}

void ProgramTest::timeoutThenNoOpensWithoutCompass()
{
    ProgramFixture f(kConnectedIni);
    // Every control created by this fixture answers the version query with a timeout, so the start
    // cannot reach the compass.
    f.fakes.prepare = [](test::FakeControl& c) { c.versionResults = {tarsel::TUNE_TIMEOUT}; };
    Program& p = f.make();
    // No to "try again" goes on without a compass: the main window opens with no link.
    f.boxes.answer(MessageAnswer::No);
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(f.boxes.last().text, std::string("Unable to communicate with unit on port 3, 19200 baud.\n\nDo you wish to "
                                              "try again?\n(Click No to continue without compass.)"));
    MainWindow* w = p.mainWindow();
    QVERIFY(w);
    QVERIFY(!p.currentUnit().state.connected);
    QVERIFY(!p.link().isUp());
    // Without a compass every compass command, Extended included, is unavailable in the menu, and
    // the toolbar's View Interface is unavailable too; Connect is available in both places.
    for (Command c : {Command::ViewInterface, Command::MonitorNmea, Command::TuneParameters, Command::ZReference,
                      Command::Calibration, Command::ForceReset, Command::StrobeMode, Command::Capture,
                      Command::Extended})
        QVERIFY2(!enabled(w, c), "compass commands are unavailable");
    QVERIFY(!w->toolAction(Command::ViewInterface)->isEnabled());
    QVERIFY(enabled(w, Command::Connect));
    QVERIFY(w->toolAction(Command::Connect)->isEnabled());
    QVERIFY2(w->menuAction(Command::ViewInterface)->icon().isNull(), "no picture beside an unavailable entry");
    // All five status bands turn grey and show their labels with no values.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w->statusBands()->band(i)->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QCOMPARE(w->statusBands()->band(0)->text(), QString("Compass ID:"));
    QCOMPARE(w->statusBands()->band(1)->text(), QString("Port:"));
    QCOMPARE(noticeText(p), QString("Not connected to compass"));
    test::shoot(w, "not-connected");
    // Going on without the compass still keeps port 3 in the INI.
    QVERIFY2(f.ini().find("Port=3") != std::string::npos, "going on without the compass keeps the choice");
}

void ProgramTest::timeoutThenYesShowsTheStoredChoice()
{
    ProgramFixture f("[Application]\nPort=5\nBaudIndex=2\n");
    // factoryCompass is applied first and the version results are then replaced, so the version
    // query times out.
    f.fakes.prepare = [](test::FakeControl& c) {
        test::factoryCompass(c);
        c.versionResults = {tarsel::TUNE_TIMEOUT};
    };
    Program& p = f.make();
    // Yes to "try again" reopens the intro dialog, filled with the stored port 5 and baud index 2
    // rather than defaults.
    f.boxes.answer(MessageAnswer::Yes);
    QString port;
    int baud = -1;
    test::IntroScript script(p, {[&](IntroDialog& d) {
                                     port = d.portBox()->text();
                                     baud = d.baudBox()->currentData().toInt();
                                     d.okButton()->click();
                                 }});
    QCOMPARE(p.start(), Program::StartResult::Running);
    QCOMPARE(port, QString("5"));
    QCOMPARE(baud, 2);
    QVERIFY2(p.currentUnit().state.connected, "the second attempt, from the dialog, succeeded");
}

void ProgramTest::connectCommandAfterStart()
{
    ProgramFixture f(kConnectedIni);
    // The start fails to connect and No is answered, so the program runs unconnected with Connect
    // available.
    f.fakes.prepare = [](test::FakeControl& c) { c.versionResults = {tarsel::TUNE_TIMEOUT}; };
    Program& p = f.make();
    f.boxes.answer(MessageAnswer::No);
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    QVERIFY(enabled(w, Command::Connect));

    // Changing prepare before Connect means the control created by the command answers like a
    // factory compass.
    f.fakes.prepare = test::factoryCompass;
    test::IntroScript script(p, {[&](IntroDialog& d) { d.okButton()->click(); }});
    w->menuAction(Command::Connect)->trigger();
    QCOMPARE(script.done(), std::size_t(1));
    QVERIFY(p.currentUnit().state.connected);
    QVERIFY(!enabled(w, Command::Connect));
    QVERIFY(enabled(w, Command::ViewInterface));
    // The notice now shows the identity again, after the not-connected notice.
    QCOMPARE(noticeText(p), QString("v 2.05 SC11/20/01"));  // the notice of the connection (the old one was closed)
    QVERIFY(!p.state().startingUp);
}

void ProgramTest::operatingModeToggle()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    // In run mode the entry is unchecked and the toolbar shows the "Run" image.
    QVERIFY(!w->menuAction(Command::StrobeMode)->isChecked());
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Run"));

    // Triggering writes 0 to the run/stop parameter, switches to stop mode, checks the entry and
    // swaps the image to "Sample"; the toolbar action toggles it back.
    w->menuAction(Command::StrobeMode)->trigger();
    QCOMPARE(f.fakes.latest->writes.back(), (std::pair<int, std::int32_t>{tarsel::ID_fRunStop, 0}));
    QCOMPARE(p.currentUnit().state.operatingMode, kModeStop);
    QVERIFY(w->menuAction(Command::StrobeMode)->isChecked());
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Sample"));

    w->toolAction(Command::StrobeMode)->trigger();
    QCOMPARE(p.currentUnit().state.operatingMode, kModeRun);
    QVERIFY(!w->menuAction(Command::StrobeMode)->isChecked());
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Run"));

    // Filling controls: only the closing steps run.
    const std::size_t writes = f.fakes.latest->writes.size();
    {
        UpdatingControls guard(p.state());
        w->toggleOperatingMode();
    }
    QCOMPARE(f.fakes.latest->writes.size(), writes);
}

void ProgramTest::operatingModeWriteFailing()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    // The run/stop write now fails with a write-protection result.
    f.fakes.latest->parameterResults[tarsel::ID_fRunStop] = {tarsel::TUNE_WR_PROT};
    w->menuAction(Command::StrobeMode)->trigger();
    // After the failure the mode, the check mark and the image all stay at Run, and the box names
    // the parameter and the error.
    QCOMPARE(p.currentUnit().state.operatingMode, kModeRun);
    QVERIFY2(!w->menuAction(Command::StrobeMode)->isChecked(), "the mark stays as it was");
    QCOMPARE(w->toolImage(Command::StrobeMode), QString("Run"));
    QCOMPARE(f.boxes.last().text, std::string("Error writing Operating Mode\nError:  Write Protection Error"));
}

void ProgramTest::placementSavedAndRestored()
{
    // The first program lives in its own block; closing its main window writes the placements to
    // the INI in the program directory.
    ProgramFixture f(kConnectedIni);
    {
        Program& p = f.make();
        QCOMPARE(p.start(), Program::StartResult::Running);
        p.mainWindow()->setGeometry(40, 50, 700, 500);
        ChildWindow* live = p.children().open(ChildKind::LiveDisplay);
        QVERIFY(live);
        live->subWindow()->setGeometry(10, 20, 300, 200);
        p.mainWindow()->close();
    }
    // The main window's placement is read back from key "8" of [Window Information]: normal state,
    // left 40, width 700.
    const auto main = parsePlacement(ConfigFile(f.programDir / "Vantor32.INI").read("Window Information", "8"));
    QVERIFY(main);
    QCOMPARE(main->state, WindowState::Normal);
    QCOMPARE(main->left, 40);
    QCOMPARE(main->width(), 700);
    // The live display's placement is stored under key "64".
    QVERIFY(parsePlacement(ConfigFile(f.programDir / "Vantor32.INI").read("Window Information", "64")));

    // A second program from the same fixture must restore both geometries exactly.
    Program& again = f.make();
    QCOMPARE(again.start(), Program::StartResult::Running);
    QCOMPARE(again.mainWindow()->geometry(), QRect(40, 50, 700, 500));
    ChildWindow* live = again.children().open(ChildKind::LiveDisplay);
    QCOMPARE(live->subWindow()->geometry(), QRect(10, 20, 300, 200));
}

void ProgramTest::elevenNumberPlacementIgnored()
{
    // Both entries have eleven comma-separated numbers, a form the start does not use as a
    // placement.
    ProgramFixture f(std::string(kConnectedIni) +
                     "[Window Information]\n8=0,44,0,1,-1,-1,-1,-1,40,50,740\n64=0,44,0,1,-1,-1,-1,-1,10,20,310\n");
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // With no usable placement, the main window takes the size of the screen's available area.
    QCOMPARE(p.mainWindow()->geometry().size(), QGuiApplication::primaryScreen()->availableGeometry().size());  // no usable placement: the main window fills the screen
    ChildWindow* live = p.children().open(ChildKind::LiveDisplay);
    const QSize area = p.mainWindow()->mdiArea()->viewport()->size();
    const QSize size = live->defaultSize();
    // The child is centred at its default size: in an 800×600 area a 400×300 window would sit at
    // (200, 150).
    QCOMPARE(live->subWindow()->geometry(),
             QRect((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(), size.height()));  // centred at its default size
}

void ProgramTest::exclusionMessages()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    ChildWindows& c = p.children();
    // True only when opening was refused (null), exactly one box appeared, and that box is a
    // warning with the given text and the "Vantor Interface" caption; clearing the boxes first
    // isolates each check.
    const auto refused = [&](ChildKind kind, const char* text) {
        f.boxes.clear();
        const bool opened = c.open(kind) != nullptr;
        return !opened && f.boxes.count() == 1 && f.boxes.last().text == text &&
               f.boxes.last().caption == "Vantor Interface" && f.boxes.last().icon == MessageIcon::Warning;
    };
    // With the live display open, Z reference and calibration are refused.
    QVERIFY(c.open(ChildKind::LiveDisplay));
    QVERIFY(refused(ChildKind::ZReference, "Please close the Interface Display before continuing."));
    QVERIFY(refused(ChildKind::Calibration, "Please close the Interface Display before continuing."));
    c.find(ChildKind::LiveDisplay)->subWindow()->close();
    // Closing the live display clears its window bit, so calibration can open; it then excludes
    // the live display and Z reference in turn.
    QVERIFY(!p.state().windows.has(kWinLiveDisplay));
    QVERIFY(c.open(ChildKind::Calibration));
    QVERIFY(refused(ChildKind::LiveDisplay, "Please close the 3D Calibration dialog before continuing."));
    QVERIFY(refused(ChildKind::ZReference, "Please close the 3D Calibration dialog before continuing."));
    // Tune and Extended exclude each other whichever of the two opens first.
    QVERIFY(c.open(ChildKind::Tune));
    QVERIFY(refused(ChildKind::Extended, "Please close the Tune dialog before continuing."));
    c.find(ChildKind::Tune)->subWindow()->close();
    QVERIFY(c.open(ChildKind::Extended));
    QVERIFY(refused(ChildKind::Tune, "Please close the Extended Properties dialog before continuing."));
    // Opening an open window brings it to front instead.
    ChildWindow* cal = c.find(ChildKind::Calibration);
    // Opening a window that is already open gives back the same object and makes it the active
    // subwindow.
    QCOMPARE(c.open(ChildKind::Calibration), cal);
    QCOMPARE(p.mainWindow()->mdiArea()->activeSubWindow(), cal->subWindow());
}

void ProgramTest::everyChildWindowOpens()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // The windows still to come say so.
    const std::set<ChildKind> built{ChildKind::LiveDisplay, ChildKind::NmeaMonitor, ChildKind::CaptureOptions,
                                    ChildKind::CommLog,     ChildKind::TuneLog,     ChildKind::Tune,
                                    ChildKind::Extended,    ChildKind::Calibration, ChildKind::ZReference};
    // The two log windows survive closing: their bit stays set and find still returns them.
    const std::set<ChildKind> hides{ChildKind::CommLog, ChildKind::TuneLog};
    for (const ChildSpec& child : kChildSpecs) {
        QVERIFY(p.children().hasBuilder(child.kind));  // every window is in the one table
        ChildWindow* w = p.children().open(child.kind);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(p.state().windows.has(child.bit));
        auto* note = w->findChild<QLabel*>("notAvailable");
        // The note is absent exactly for the built kinds and present for all others.
        QCOMPARE(note == nullptr, built.count(child.kind) == 1);
        if (note)
            QCOMPARE(note->text(), QString("This window is not available yet in this version of the program."));
        test::shoot(p.mainWindow(), QString("child-%1").arg(child.bit));
        w->subWindow()->close();
        // The log windows only hide: they go on collecting lines.
        QCOMPARE(p.state().windows.has(child.bit), hides.count(child.kind) == 1);
        QCOMPARE(p.children().find(child.kind) != nullptr, hides.count(child.kind) == 1);
    }
}

void ProgramTest::logWindowsCollectFromTheStart()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    auto* log = qobject_cast<LogWindow*>(p.children().find(ChildKind::CommLog));
    QVERIFY(log);
    // The communication log exists hidden from the start, and the bits of both log windows are
    // set.
    QVERIFY(log->subWindow()->isHidden());
    QVERIFY(p.state().windows.has(kWinCommLog) && p.state().windows.has(kWinTuneLog));
    // The start-up's exchange with the compass is there, read back or added.
    QVERIFY(log->lineCount() > 3);
    // The first collected line starts with "=== ", and more than three lines are already there
    // from the start-up exchange.
    QCOMPARE(log->model().index(0).data().toString().left(4), QString("=== "));
    const std::size_t before = log->lineCount();
    // A line written to the communication log reaches the hidden window at once: the count grows
    // by exactly one.
    p.commLog().write("after start");
    QCOMPARE(log->lineCount(), before + 1);
    QVERIFY(p.children().find(ChildKind::TuneLog)->subWindow()->isHidden());
    // View Log shows what was collected.
    p.mainWindow()->menuAction(Command::ViewLog)->trigger();
    QVERIFY(log->subWindow()->isVisible());
    // The new line sits at index `before`, right after what the start-up collected.
    QCOMPARE(log->model().index(static_cast<int>(before)).data().toString(), QString("after start"));
}

void ProgramTest::unsavedOptionsKeepTheProgramOpen()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    ChildWindow* options = p.children().open(ChildKind::CaptureOptions);
    // Replacing the HDG series text by typing "3" leaves the options window with an unsaved
    // change.
    auto* series = options->findChild<QLineEdit*>("HDG_series");
    series->setText("");
    QTest::keyClicks(series, "3");
    f.boxes.clear();
    // Cancel on the save question aborts the close: the program is not shutting down and both
    // windows stay.
    f.boxes.answer(MessageAnswer::Cancel);
    p.mainWindow()->close();
    QCOMPARE(f.boxes.last().text, std::string("Do you wish to save the current changes?"));
    QVERIFY(!p.shuttingDown());
    QVERIFY(p.state().windows.has(kWinMain) && p.state().windows.has(kWinCaptureOptions));
    // Yes saves and lets the close go on; the saved HDG entry then reads "0,0,0,3,1," at its
    // start.
    f.boxes.answer(MessageAnswer::Yes);
    p.mainWindow()->close();
    QVERIFY(p.shuttingDown());
    QCOMPARE(p.config().read("Capture", "HDG").substr(0, 10), std::string("0,0,0,3,1,"));
}

void ProgramTest::restoreDefaultSizeOfChild()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    // Restore may be available only while some subwindow is active.
    QVERIFY(!enabled(w, Command::Restore) || w->mdiArea()->activeSubWindow());
    ChildWindow* nmea = p.children().open(ChildKind::NmeaMonitor);
    // Maximising the monitor makes Restore and Tile available; Restore then returns it to its
    // default size.
    nmea->subWindow()->showMaximized();
    QVERIFY(enabled(w, Command::Restore));
    QVERIFY(enabled(w, Command::Tile));
    w->menuAction(Command::Restore)->trigger();
    QVERIFY(!nmea->subWindow()->isMaximized());
    QCOMPARE(nmea->subWindow()->size(), nmea->defaultSize());
    // The default size is 8376 × 5904 twips at the window's logical DPI; at 96 dpi and 1440 twips
    // to the inch that is about 558 × 394 pixels.
    QCOMPARE(nmea->defaultSize(), QSize(twipsToPixels(8376, nmea->logicalDpiY()), twipsToPixels(5904, nmea->logicalDpiY())));
}

void ProgramTest::extendedSettingsVisibility_data()
{
    QTest::addColumn<QString>("tuneKey");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<bool>("visible");
    // Rows 2 and 4 use the same word: the menu entry appears only when [Extended Properties] also
    // has entries, and case and surrounding blanks do not matter.
    QTest::newRow("level 1") << "1" << true << false;
    QTest::newRow("the word, any case, blanks") << " testword " << true << true;
    QTest::newRow("2 is no level") << "2" << true << false;
    QTest::newRow("level 3 without entries") << "TESTWORD" << false << false;
}

void ProgramTest::extendedSettingsVisibility()
{
    QFETCH(QString, tuneKey);
    QFETCH(bool, entries);
    QFETCH(bool, visible);
    // Each row adds its TuneKey and the fixture's access-word hash line; extended entries are
    // added only when the row asks for them.
    std::string ini = std::string(kConnectedIni) + "TuneKey=" + tuneKey.toStdString() + "\n" + test::kAccessWordHashLine;
    if (entries)
        ini += "[Extended Properties]\nMaximumEntry=0\n0=Gain|76|0|255|1|Gain\n";
    ProgramFixture f(ini);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // The rule controls whether the entry is visible, not whether it is enabled.
    QCOMPARE(p.mainWindow()->menuAction(Command::Extended)->isVisible(), visible);
}

void ProgramTest::invalidExtendedEntriesReported()
{
    // Category 1 and property entries 1 (five fields) and 3 (empty second field) are the ones
    // reported, while entry 2 is neither reported nor kept; only category 0 and property 0 remain.
    ProgramFixture f(std::string(kConnectedIni) +
                     "[Extended Categories]\n0=1|Magnetics\n1=nothing\n"
                     "[Extended Properties]\nMaximumEntry=3\n0=Gain|76|0|255|1|Gain\n1=Five|12|0|1|2\n2=;x|y\n3=No||0|1|1|d\n");
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // Two boxes, categories first and then properties; each lists the INI path and the numbers of
    // the entries it ignores.
    QCOMPARE(f.boxes.count(), std::size_t(2));
    const std::string path = (f.programDir / "Vantor32.INI").string();
    QCOMPARE(f.boxes.shown()[0].text,
             "Invalid entries were found in the [Extended Categories] section of the INI file and will be ignored."
             "\n\nINI File:  " + path + "\nCategories:  1");
    QCOMPARE(f.boxes.shown()[1].text,
             "Invalid entries were found in the [Extended Properties] section of the INI file and will be ignored."
             "\n\nINI File:  " + path + "\nEntries:  1, 3");
    // The properties box offers only OK.
    QCOMPARE(f.boxes.shown()[1].buttons, MessageButtons::Ok);
    QCOMPARE(f.boxes.shown()[1].caption, std::string("Tarsel"));
    QCOMPARE(p.extProperties().size(), std::size_t(1));
    QCOMPARE(p.extCategories().size(), std::size_t(1));
}

void ProgramTest::alertsBecomeNotices()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // Closing the notice clears its window bit, so the next alert must create a fresh notice.
    p.closeNotice();
    QVERIFY(!p.noticeWindow());
    QVERIFY(!p.state().windows.has(kWinNotice));
    // Each serial alert appends its lines to the open notice; the second alert adds one line under
    // the first two.
    f.fakes.latest->site.events->CompassSerialAlert(65);
    QCOMPARE(noticeText(p), QString("Compass receive overrun\nCompass power-on reset"));
    QVERIFY(p.state().windows.has(kWinNotice));
    // The height before the second alert is the baseline for checking that the notice window
    // grows.
    const int height = p.noticeWindow()->parentWidget()->height();
    f.fakes.latest->site.events->CompassSerialAlert(2);
    QCOMPARE(noticeText(p), QString("Compass receive overrun\nCompass power-on reset\nCompass receive framing error"));
    QVERIFY2(p.noticeWindow()->parentWidget()->height() > height, "the window grows with each text");

    // A command closes the notice first.
    p.mainWindow()->menuAction(Command::TuneLog)->trigger();
    QVERIFY(!p.noticeWindow());
}

void ProgramTest::alternativeNameHidesConnect()
{
    ProgramFixture f(kConnectedIni);
    // Renaming both the resource file and the INI, then building the program under the other name,
    // makes it start in alternative-name mode.
    std::filesystem::rename(f.programDir / "Vantor32.RES", f.programDir / "Tune32.RES");
    std::filesystem::rename(f.programDir / "Vantor32.INI", f.programDir / "Tune32.INI");
    Program& p = f.make("Tune32");
    test::IntroScript script(p, {[](IntroDialog& d) { d.okButton()->click(); }});
    QCOMPARE(p.start(), Program::StartResult::Running);
    // Under another name the intro dialog opens even though the INI would connect silently.
    QCOMPARE(script.opened, 1);  // no silent connection under another name
    QVERIFY(p.state().altNameMode);
    MainWindow* w = p.mainWindow();
    // Connect is hidden from both the menu and the toolbar, while the help file keeps the usual
    // name in the program directory.
    QVERIFY(!w->menuAction(Command::Connect)->isVisible());
    QVERIFY(!w->toolAction(Command::Connect)->isVisible());
    QCOMPARE(p.helpFile(), f.programDir / "Vantor32.qch");
}

void ProgramTest::shutdownClosesEverything()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    const std::filesystem::path log = p.commLog().path();
    // The shared pointer keeps the fake alive, so its released flag can be read after the program
    // lets go of it.
    std::shared_ptr<test::FakeControl> control = f.fakes.latest;
    p.mainWindow()->menuAction(Command::Exit)->trigger();
    QVERIFY(p.shuttingDown());
    // Exit raises the abort flag, releases the control and closes the communication log.
    QVERIFY(p.state().abortFlag);
    QVERIFY2(control->released, "the control and its port are gone");
    QVERIFY(!p.state().windows.has(kWinHiddenCompass));
    QVERIFY(!p.commLog().isOpen());
    const std::string text = test::readFile(log);
    QCOMPARE(text.substr(0, 4), std::string("=== "));
    // The log begins with a "=== " line and ends with a closing " ===" line terminated by CR LF.
    QVERIFY2(text.size() > 10 && text.substr(text.size() - 6) == " ===\r\n", "the closing line");
    // Exit has not happened yet right after the command; it comes from the exit timer, which QTRY
    // waits for, and the hidden window's bit is cleared by then.
    QCOMPARE(f.exits, 0);  // the end comes through the exit timer
    QTRY_COMPARE(f.exits, 1);
    QVERIFY(!p.state().windows.has(kWinHidden));
}

void ProgramTest::endedIoThreadStopsTheProgram()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    // A force-reset write that reports the I/O thread ended must tell the user to restart and must
    // shut the program down.
    f.fakes.latest->parameterResults[tarsel::ID_fForceReset] = {tarsel::TUNE_THREAD_EXIT_ERROR};
    p.mainWindow()->menuAction(Command::ForceReset)->trigger();
    QCOMPARE(f.boxes.last().text, std::string("Problem reconnecting serial communication.\nExit program and restart program."));
    QVERIFY(p.shuttingDown());
    QTRY_COMPARE(f.exits, 1);
}

void ProgramTest::captureCommandWithNothingEnabled()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    // With no sentence type enabled for capture, F3 only explains why: capture stays off and
    // unchecked, with the "Off" image.
    w->menuAction(Command::Capture)->trigger();
    QCOMPARE(f.boxes.last().text, std::string("Capturing is not enabled for any types of sentences.  (See Serial "
                                              "Output Tab of Tune dialog to enable capturing.)"));
    QVERIFY(!w->menuAction(Command::Capture)->isChecked());
    QCOMPARE(w->toolImage(Command::Capture), QString("Off"));
    QVERIFY(!p.captureControl().isCapturing());
}

void ProgramTest::captureCommand()
{
    // Enables HDG capture; the fake's run/stop parameter is set to 1 on top of the factory
    // answers.
    ProgramFixture f(std::string(kConnectedIni) + "[Capture]\nHDG=1,2,0,5,1\n");
    f.fakes.prepare = [](test::FakeControl& c) {
        test::factoryCompass(c);
        c.parameters[tarsel::ID_fRunStop] = 1;
    };
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    f.boxes.clear();
    w->toolAction(Command::Capture)->trigger();
    QVERIFY(p.captureControl().isCapturing());
    QVERIFY(w->menuAction(Command::Capture)->isChecked());
    QCOMPARE(w->toolImage(Command::Capture), QString("On"));
    QCOMPARE(f.boxes.count(), std::size_t(0));  // HDG is sent at 60 per minute: no reminder

    // Two sentences reach the count limit: capture stops by itself, and the
    // command shows it.
    const std::filesystem::path file = f.home.dataDir() / "CapturedData" / "HDG-1.txt";
    // Two HDG events reach the count limit, so capture ends by itself and the command's mark and
    // image follow.
    f.fakes.latest->site.events->HDG(1234, 5, -20, 0);
    f.fakes.latest->site.events->HDG(1235, 5, -20, 0);
    QVERIFY(!p.captureControl().isCapturing());
    QVERIFY(!w->menuAction(Command::Capture)->isChecked());
    QCOMPARE(w->toolImage(Command::Capture), QString("Off"));
    const std::string text = test::readFile(file);
    // The file holds exactly the two captured lines.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 2L);
    // Values come in tenths: 1234 becomes 123.4, 5 becomes 0.5 E and -20 becomes 2.0 W, the sign
    // choosing the letter.
    QCOMPARE(text.rfind("123.4\t0.5\tE\t2.0\tW\t", 0), 0UL);

    // F3 again starts the next file of the series; again stops.
    w->menuAction(Command::Capture)->trigger();
    QVERIFY(p.captureControl().isCapturing());
    // The next start creates HDG-2.txt in the same folder.
    QVERIFY(std::filesystem::exists(f.home.dataDir() / "CapturedData" / "HDG-2.txt"));
    w->menuAction(Command::Capture)->trigger();
    QVERIFY(!p.captureControl().isCapturing());
    QVERIFY(!w->menuAction(Command::Capture)->isChecked());
}

void ProgramTest::aboutBox()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    {
        AboutDialog about(p, p.mainWindow());
        QCOMPARE(about.windowTitle(), QString("About"));
        // With no registration, the control's version text shows "BADKEY".
        QCOMPARE(about.controlVersionText(), QString("BADKEY  OCX Version:"));
        QCOMPARE(about.findChild<QLabel*>("compassId")->text(), QString("Compass ID:\nv 2.05 SC11/20/01"));
        // The About window's bit is set while the dialog lives and cleared when it is destroyed at
        // the end of the block.
        QVERIFY(p.state().windows.has(kWinAbout));
        test::shoot(&about, "about");
    }
    QVERIFY(!p.state().windows.has(kWinAbout));

    // No system-information tool anywhere on the search path.
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at the empty test home so no system-information tool is found. It is
    // restored before the compare, so a failing check cannot leave PATH changed for later tests.
    qputenv("PATH", QByteArray::fromStdString(f.home.root().string()));
    AboutDialog(p, p.mainWindow()).systemInfoButton()->click();
    qputenv("PATH", path);
    QCOMPARE(f.boxes.last().text, std::string("System Information Is Unavailable At This Time"));

    // A registration made for the whole machine serves a user who has none;
    // the user's own comes first.
    platform::Registry machine(f.home.systemConfigDir() / "registry.ini");
    // A machine-wide registration with a version serves a user who has none, giving "2.4".
    machine.writeString(platform::Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID", "", "{CCE6F549-1630-42DB-A3A5-FC75C95F4ABC}");
    machine.writeString(platform::Hive::ClassesRoot, "CLSID\\{CCE6F549-1630-42DB-A3A5-FC75C95F4ABC}\\Version", "", "2.4");
    QCOMPARE(AboutDialog(p, p.mainWindow()).controlVersionText(), QString("2.4  OCX Version:"));

    platform::Registry registry;
    // A user key with only the class id hides the machine's version: "BADKEY" again. Once the
    // user's own version is added, "2.5" is shown.
    registry.writeString(platform::Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID", "", "{CCE6F549-1630-42DB-A3A5-FC75C95F4ABC}");
    QCOMPARE(AboutDialog(p, p.mainWindow()).controlVersionText(), QString("BADKEY  OCX Version:"));  // no Version key
    registry.writeString(platform::Hive::ClassesRoot, "CLSID\\{CCE6F549-1630-42DB-A3A5-FC75C95F4ABC}\\Version", "", "2.5");
    QCOMPARE(AboutDialog(p, p.mainWindow()).controlVersionText(), QString("2.5  OCX Version:"));
}

void ProgramTest::fontScalingFollowsTheWindow()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    ChildWindow* w = p.children().open(ChildKind::NmeaMonitor);
    QVERIFY(w);
    auto* note = w->findChild<QLabel*>("HDG_rate");
    const double atDefault = note->font().pointSizeF();
    // At the default size the monitor takes the program's own font, or a smaller one that fits.
    QVERIFY(atDefault > 5 && atDefault < QApplication::font().pointSizeF() + 0.2);
    const QSize size = w->defaultSize();
    w->subWindow()->resize(size.width(), size.height() * 2);
    // Doubling only the height doubles the font, within 0.2 points, so the font follows the
    // window's height.
    QVERIFY(std::abs(note->font().pointSizeF() - 2 * atDefault) < 0.2);
}

void ProgramTest::windowMenuListsTheChildren()
{
    ProgramFixture f(kConnectedIni);
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    // With the notice closed and no child open, Cascade is unavailable.
    p.closeNotice();
    QVERIFY(!enabled(w, Command::Cascade));
    p.children().open(ChildKind::NmeaMonitor);
    p.children().open(ChildKind::Tune);
    QVERIFY(enabled(w, Command::Cascade));
    QVERIFY(enabled(w, Command::CloseWindow));
    // The Window menu lists the children only when it is rebuilt on aboutToShow, so the signal is
    // emitted by hand.
    emit w->windowMenu()->aboutToShow();
    QStringList entries;
    for (QAction* a : w->windowMenu()->actions())
        if (!a->isSeparator())
            entries << a->text();
    // The three fixed commands are followed by numbered entries in opening order.
    QCOMPARE(entries, (QStringList{"&Cascade", "&Tile", "&Arrange Icons", "&1 NMEA Sentences", "&2 Tune Parameters"}));

    w->menuAction(Command::Tile)->trigger();
    const QSize area = w->mdiArea()->viewport()->size();
    // Tile stacks the two children: the monitor takes the top half, and Tune starts at half the
    // viewport height, for example 300 in a 600-pixel area.
    QCOMPARE(p.children().find(ChildKind::NmeaMonitor)->subWindow()->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    QCOMPARE(p.children().find(ChildKind::Tune)->subWindow()->geometry().top(), area.height() / 2);

    // Close Window closes only the active child, leaving one visible subwindow.
    w->menuAction(Command::CloseWindow)->trigger();
    int shown = 0;
    for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
        shown += sub->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
}

void ProgramTest::missingTextsAreToldOnce_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("missing");  // the one text left out; 0: the store as given

    const std::string shipped = test::readFile(SHIPPED_TEXT_STORE);
    for (const NamedText& t : kNamedTexts) {
        // The key includes "=", so removing text 101 drops the line "101=…" but keeps a line such
        // as "1010=…".
        const std::string key = std::to_string(number(t.id)) + "=";
        std::string store;
        std::istringstream in(shipped);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) != 0)
                store += line + "\n";
        // One row per named text, each with the shipped store minus that one line and the text's
        // number as the expected missing one.
        QTest::newRow(std::string(t.name).c_str()) << QByteArray::fromStdString(store) << number(t.id);
    }
    QTest::newRow("empty store") << QByteArray() << 0;
    // A fixed seed makes the 4096 noise bytes the same on every run.
    std::mt19937 random(15);
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(static_cast<char>(random() % 256));
    QTest::newRow("random bytes") << noise << 0;
}

// With real boxes answered by Enter, as a user would: a missing text is told
// once, however often the main window looks it up, and the program goes on
// with an empty text (it used to crash showing the main window).
void ProgramTest::missingTextsAreToldOnce()
{
    QFETCH(QByteArray, store);
    QFETCH(int, missing);
    ProgramFixture f(kConnectedIni);
    test::writeFile(f.programDir / "Vantor32.RES", store.toStdString());
    // Real message boxes are shown and the BoxCloser answers each with Enter, recording its text.
    f.realBoxes = true;
    test::BoxCloser enter;
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    MainWindow* w = p.mainWindow();
    QVERIFY(w && w->isVisible());
    // Activation changes refresh the main window, which looks its texts up again.
    ChildWindow* child = p.children().open(ChildKind::LiveDisplay);
    QVERIFY(child);
    child->subWindow()->close();
    w->refreshCommandStates();
    // Waits until every box has been closed before counting.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    std::map<std::string, int> told;
    for (const std::string& text : enter.texts)
        ++told[text];
    // Every distinct text is told exactly once, however many lookups happened.
    for (const auto& [text, times] : told)
        QVERIFY2(times == 1, text.c_str());
    if (missing != 0) {
        const std::string notFound = "identifier '" + std::to_string(missing) + "' not found";
        int boxes = 0;
        for (const std::string& text : enter.texts)
            boxes += text.find(notFound) != std::string::npos;
        QVERIFY(boxes <= 1);
        // These five numbers are looked up during this run, so leaving one out must produce
        // exactly one box.
        for (int used : {101, 102, 118, 1048, 1049})
            if (missing == used)
                QCOMPARE(boxes, 1);
        // When a text is left out, the only boxes allowed are the ones naming it.
        QCOMPARE(enter.texts.size(), std::size_t(boxes));  // nothing else to tell
    }
    const std::string log = test::readFile(p.commLog().path());
    const std::size_t first = log.find("Resource Type:\tText");
    // The log's "Resource Type:\tText" line may appear twice only when more than one box was told.
    QVERIFY(first == std::string::npos || enter.texts.size() > 1 || log.find("Resource Type:\tText", first + 1) == std::string::npos);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
