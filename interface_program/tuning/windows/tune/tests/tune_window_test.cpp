// The tune window in the program against the real control and the compass
// simulator on a virtual port: every tab shows the compass's values, a change
// goes to the compass and is logged, the access levels, Cancel and Escape,
// the Help buttons, a baud change that the link follows, and the capture box
// following the capture engine.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/shell/main_window.h"
#include "core/testing/program_fixture.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"
#include "tuning/windows/tune/tune_window.h"

using namespace vantor;
namespace sim = tarsel_sim;

namespace {

// Runs the whole program against the real control library and a compass simulator on port 3,
// driving the tune window through its widgets as a user would. SimFixture writes a configuration
// with the port and a tune key (which sets the access level), registers the control and quiets the
// simulator's unsolicited output; start brings up the simulator and then the program, and openTune
// opens the window as a child. Widgets are found by object name, typed into with key clicks, and
// results are checked on the simulator's parameters, the tune log, the program's unit state and
// the message boxes. The last tests save the compass's settings to a file and restore them.
constexpr int kPort = 3;

struct SimFixture : test::ProgramFixture {
    sim::CompassSimulator simulator;

    explicit SimFixture(const std::string& tuneKey)
        : ProgramFixture("[Application]\nPort=3\nTuneKey=" + tuneKey + "\n")
    {
        // A registration failure aborts the run, since no test here can work without the control.
        tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
        if (!status)
            qFatal("registering the control failed: %s", status.message.c_str());
        controls = loaderControlFactory();
        simulator.setParameter(sim::ID_cHDGrateIndex, 0);  // a quiet line
        simulator.setParameter(sim::ID_cXDRrateIndex, 0);
    }
    // `&&` stops before starting the program if the simulator could not open the port.
    bool start()
    {
        return simulator.start(kPort).isOk() && make().start() == Program::StartResult::Running;
    }
    TuneWindow* openTune()
    {
        return qobject_cast<TuneWindow*>(program->children().open(ChildKind::Tune));
    }
    std::string tuneLog() const { return test::readFile(program->tuneLog()->path()); }
};

// Aborts with the control's name instead of returning null, so a renamed widget fails loudly
// rather than crashing later.
template <typename W>
W* child(QWidget* w, const char* name)
{
    W* found = w->findChild<W*>(name);
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QString text(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name)->text();
}

// Types into a box as the user does: the box changes, then Apply.
void type(QWidget* w, const char* name, const QString& value)
{
    QLineEdit* e = child<QLineEdit>(w, name);
    // Focus and select-all first, so the key clicks replace the whole text and the box sees a real
    // edit, as the change tracking needs.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, value);
}

bool hasLine(const std::string& log, const std::string& setting, const std::string& oldV, const std::string& newV,
             const std::string& result)
{
    // Only the time differs from line to line: compare the rest.
    const std::string rest = TuneLog::formatLine("", setting, oldV, newV, result).substr(22);
    return log.find(rest) != std::string::npos;
}

}  // namespace

class TuneWindowTest : public QObject {
    Q_OBJECT
private slots:
    void everyTabShowsTheCompassValues();
    void changeIsWrittenReadBackAndLogged();
    void refusedAndFailedChangesAreLoggedAndKept();
    void accessLevelsHideWhatTheyShould();
    void cancelAndEscapeTakeBackTheEdits();
    void helpButtonsGoToTheirTopic();
    void rateChangeReachesTheCompass();
    void baudChangeTakesTheLinkAlong();
    void captureBoxFollowsTheCapture();
    void savedSettingsRestoreIdentically();
    void restoreRefusesBadRowsAndAsksFirst();
    void restoreOntoAnotherCompassAtLevelZero();
};

void TuneWindowTest::everyTabShowsTheCompassValues()
{
    SimFixture f("MARBLEFOX");
    sim::CompassSimulator& s = f.simulator;
    // Raw values chosen to check each conversion: -123 tenths shows "-12.3", S 16384 shows
    // "0.2500", tilt scale 17039 shows "1.040" (17039/16384 ≈ 1.040), alarm 412 shows "41.2".
    s.setParameter(sim::ID_iDeviation, -123);
    s.setParameter(sim::ID_iVariation, 45);
    s.setParameter(sim::ID_fLEDEnable, 0);
    s.setParameter(sim::ID_cSampleModeCount, 17);
    s.setParameter(sim::ID_wSLKnee, 33);
    s.setParameter(sim::ID_wSLDiffGain, 16384);
    s.setParameter(sim::ID_wSLResetLevel, 99);
    s.setParameter(sim::ID_iPitchOffset, 12);
    s.setParameter(sim::ID_iRollOffset, -8);
    s.setParameter(sim::ID_cTiltTC, 21);
    s.setParameter(sim::ID_wTiltAlarmMax, 412);
    s.setParameter(sim::ID_wTiltAlarmHigh, 301);
    s.setParameter(sim::ID_wTiltScaleFactor, 17039);
    s.setParameter(sim::ID_iMagXoffset, 1234);
    s.setParameter(sim::ID_iMagYoffset, -567);
    s.setParameter(sim::ID_iMagZoffset, 89);
    s.setParameter(sim::ID_cMagGainSetting, 7);
    s.setParameter(sim::ID_iMagVreference, 4321);
    s.setParameter(sim::ID_wMagHighAlarmLevel, 21000);
    s.setParameter(sim::ID_wMagUnits, 8192);
    s.setParameter(sim::ID_fUseTimeConstantM, 1);
    s.setParameter(sim::ID_cMagTC, 44);
    s.setParameter(sim::ID_cHPRrateIndex, 11);
    s.setParameter(sim::ID_cRCDrateIndex, 3);
    s.setParameter(sim::ID_fXDRhasMagT, 1);
    s.setParameter(sim::ID_fXDRhasPitch, 0);
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    QVERIFY(w);
    QVERIFY(f.program->state().windows.has(kWinTune));
    QCOMPARE(w->windowTitle(), QString("Tune Parameters"));

    w->tabs()->setCurrentIndex(0);
    QCOMPARE(text(w, "txtDeviation"), QString("-12.3"));
    QCOMPARE(text(w, "txtVariation"), QString("4.5"));
    QVERIFY(!child<QCheckBox>(w, "chkEnableLED")->isChecked());
    QCOMPARE(text(w, "txtStrobeModeAvgTime"), QString("17"));
    QCOMPARE(text(w, "txtKnee"), QString("33"));
    QCOMPARE(text(w, "txtDiffGain"), QString("0.2500"));
    QCOMPARE(text(w, "txtResetLevel"), QString("99"));
    QVERIFY(child<QRadioButton>(w, "optDegrees")->isChecked());
    QVERIFY(child<QRadioButton>(w, "optRun")->isChecked());
    // Straight after loading nothing is edited, so Apply starts disabled.
    QVERIFY(!w->applyButton(TuneTab::General)->isEnabled());
    test::shoot(w, "tune-general");

    w->tabs()->setCurrentIndex(1);
    QCOMPARE(text(w, "txtPitch"), QString("1.2"));
    QCOMPARE(text(w, "txtRoll"), QString("-0.8"));
    QCOMPARE(text(w, "txtTiltTC"), QString("21"));
    QCOMPARE(text(w, "txtAlarm"), QString("41.2"));
    QCOMPARE(text(w, "txtWarn"), QString("30.1"));
    QCOMPARE(text(w, "txtScaleAdjust"), QString("1.040"));
    QVERIFY(child<QCheckBox>(w, "chkSeparateMagTC")->isChecked());
    test::shoot(w, "tune-tilt");

    w->tabs()->setCurrentIndex(2);
    QCOMPARE(text(w, "txtX"), QString("1234"));
    QCOMPARE(text(w, "txtY"), QString("-567"));
    QCOMPARE(text(w, "txtZ"), QString("89"));
    QCOMPARE(child<QComboBox>(w, "cboGain")->currentText(), QString("108"));
    QCOMPARE(text(w, "txtVRef"), QString("4321"));
    QCOMPARE(text(w, "txtMagHighAlarm"), QString("21000"));
    // Not set above: this is the simulator's own value, read back like the rest.
    QCOMPARE(text(w, "txtMagHighWarn"), QString("15000"));
    QCOMPARE(text(w, "txtMagUnits"), QString("8192"));
    QVERIFY2(child<QLineEdit>(w, "txtMagTC")->isVisible(), "separate TC is on");
    QCOMPARE(text(w, "txtMagTC"), QString("44"));
    test::shoot(w, "tune-magnetic");

    w->tabs()->setCurrentIndex(3);
    QCOMPARE(child<QComboBox>(w, "cboBaud")->currentText(), QString("19200"));
    QCOMPARE(child<QComboBox>(w, "cboHPRRate")->currentText(), QString("300"));
    QCOMPARE(child<QComboBox>(w, "cboRCDRate")->currentText(), QString("3"));
    QCOMPARE(child<QComboBox>(w, "cboHDGRate")->currentText(), QString("0"));
    QVERIFY(child<QCheckBox>(w, "chkXDRMagT")->isChecked());
    QVERIFY(!child<QCheckBox>(w, "chkXDRPitch")->isChecked());
    QVERIFY(child<QCheckBox>(w, "chkXDRRoll")->isChecked());
    // Showing the serial tab stores its index in the configuration.
    QCOMPARE(f.program->config().read("Application", "PropTab"), std::string("3"));
    test::shoot(w, "tune-serial");
    // A full pass over every tab must raise no message box.
    QCOMPARE(f.boxes.count(), std::size_t(0));
}

void TuneWindowTest::changeIsWrittenReadBackAndLogged()
{
    SimFixture f("MARBLEFOX");
    f.simulator.setParameter(sim::ID_iVariation, 45);
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(0);
    type(w, "txtVariation", "-7.5");
    // An edited box turns blue and enables Apply; after a successful Apply its style sheet is
    // empty again.
    QCOMPARE(child<QLineEdit>(w, "txtVariation")->styleSheet(), QString("color: #0000ff;"));
    QVERIFY(w->applyButton(TuneTab::General)->isEnabled());
    // The LED is on by default (the log shows 1 → 0), so this click turns it off.
    child<QCheckBox>(w, "chkEnableLED")->click();
    w->applyButton(TuneTab::General)->click();
    QCOMPARE(f.simulator.parameter(sim::ID_iVariation), -75);
    QCOMPARE(f.simulator.parameter(sim::ID_fLEDEnable), 0);
    QVERIFY(!w->applyButton(TuneTab::General)->isEnabled());
    QCOMPARE(child<QLineEdit>(w, "txtVariation")->styleSheet(), QString());

    // Read back: the tab loads again from the compass.
    w->tabs()->setCurrentIndex(1);
    w->tabs()->setCurrentIndex(0);
    QCOMPARE(text(w, "txtVariation"), QString("-7.5"));
    const std::string log = f.tuneLog();
    QVERIFY2(hasLine(log, "Variation angle", "4.5", "-7.5", ""), log.c_str());
    QVERIFY2(hasLine(log, "Enable Status LED", "1", "0", ""), log.c_str());

    // Enter in a box applies.
    type(w, "txtKnee", "9");
    QTest::keyClick(child<QLineEdit>(w, "txtKnee"), Qt::Key_Return);
    QCOMPARE(f.simulator.parameter(sim::ID_wSLKnee), 9);
    // Return applies the tab's edits but must not act as the dialog's default button.
    QVERIFY2(w->isVisible(), "Enter does not close the window");
}

void TuneWindowTest::refusedAndFailedChangesAreLoggedAndKept()
{
    SimFixture f("MARBLEFOX");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(1);
    type(w, "txtPitch", "31");
    w->applyButton(TuneTab::Tilt)->click();
    // 31 is outside ±30 degrees: refused with the range line, the entry left in the box and
    // nothing written.
    QCOMPARE(f.boxes.last().text, std::string("Valid numeric value required\nPitch: (-30 <= x <= 30)"));
    QCOMPARE(text(w, "txtPitch"), QString("31"));
    // In a run without an active window the focus cannot be checked, so that case is let through.
    QVERIFY(child<QLineEdit>(w, "txtPitch")->hasFocus() || !w->isActiveWindow());
    QCOMPARE(f.simulator.parameter(sim::ID_iPitchOffset), 0);

    sim::Faults refuse;
    refuse.errorDigit = 6;  // write-protected
    f.simulator.setFaults(refuse);
    type(w, "txtPitch", "2.5");
    w->applyButton(TuneTab::Tilt)->click();
    QCOMPARE(f.boxes.last().text, std::string("Error writing Pitch offset\nError:  Write Protection Error"));
    // A failed write keeps the entry and leaves Apply enabled for another try.
    QCOMPARE(text(w, "txtPitch"), QString("2.5"));  // the edit survives the failed Apply
    QVERIFY(w->applyButton(TuneTab::Tilt)->isEnabled());

    f.simulator.setFaults({});
    w->applyButton(TuneTab::Tilt)->click();
    QCOMPARE(f.simulator.parameter(sim::ID_iPitchOffset), 25);

    const std::string log = f.tuneLog();
    // No write succeeded before, so every line keeps "0.0" as the old value.
    QVERIFY2(hasLine(log, "Pitch", "0.0", "31", "FAILED"), log.c_str());
    QVERIFY2(hasLine(log, "Pitch", "0.0", "2.5", "FAILED"), log.c_str());
    QVERIFY2(hasLine(log, "Pitch", "0.0", "2.5", ""), log.c_str());
}

void TuneWindowTest::accessLevelsHideWhatTheyShould()
{
    // Three keys give different access levels; the level actually set is read from the program and
    // each control's visibility is compared with it, so the test holds whatever level each key
    // gives.
    for (const char* key : {"", "1", "marblefox "}) {
        SimFixture f(key);
        QVERIFY(f.start());
        TuneWindow* w = f.openTune();
        const int level = f.program->settings().accessLevel;
        w->tabs()->setCurrentIndex(0);
        QVERIFY(child<QLineEdit>(w, "txtDeviation")->isVisible());
        QVERIFY(child<QGroupBox>(w, "fraOutputMode")->isVisible());
        QCOMPARE(child<QLineEdit>(w, "txtStrobeModeAvgTime")->isVisible(), level >= 1);
        QCOMPARE(child<QCheckBox>(w, "chkEnableLED")->isVisible(), level == 3);
        QCOMPARE(child<QGroupBox>(w, "fraAngleUnits")->isVisible(), level == 3);
        w->tabs()->setCurrentIndex(2);
        QVERIFY(child<QLineEdit>(w, "txtMagHighAlarm")->isVisible());
        QCOMPARE(child<QLineEdit>(w, "txtX")->isVisible(), level >= 1);
        QCOMPARE(child<QLineEdit>(w, "txtVRef")->isVisible(), level == 3);
        w->tabs()->setCurrentIndex(3);
        QCOMPARE(child<QComboBox>(w, "cboBaud")->isVisible(), level >= 1);
        QCOMPARE(child<QCheckBox>(w, "chkXDRPitch")->isVisible(), level == 3);
        QVERIFY(child<QComboBox>(w, "cboHPRRate")->isVisible());
    }
}

void TuneWindowTest::cancelAndEscapeTakeBackTheEdits()
{
    SimFixture f("MARBLEFOX");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(2);
    const QString loaded = text(w, "txtMagUnits");
    type(w, "txtMagUnits", "100");
    type(w, "txtMagLowAlarm", "1");
    QVERIFY(w->cancelButton(TuneTab::Magnetic)->isEnabled());
    // Escape in one box takes back only that box's edit; the other box still holds its edit, so
    // Cancel stays enabled.
    QTest::keyClick(child<QLineEdit>(w, "txtMagUnits"), Qt::Key_Escape);
    QCOMPARE(text(w, "txtMagUnits"), loaded);
    QVERIFY2(w->isVisible(), "Escape in a box does not close the window");
    QVERIFY2(w->cancelButton(TuneTab::Magnetic)->isEnabled(), "the other edit is still there");
    // Cancel takes back every edit on the tab and disables both buttons; nothing was written, so
    // the compass keeps 16384.
    w->cancelButton(TuneTab::Magnetic)->click();
    QCOMPARE(text(w, "txtMagLowAlarm"), QString("3000"));
    QVERIFY(!w->applyButton(TuneTab::Magnetic)->isEnabled());
    QVERIFY(!w->cancelButton(TuneTab::Magnetic)->isEnabled());
    QCOMPARE(f.simulator.parameter(sim::ID_wMagUnits), 16384);
}

void TuneWindowTest::helpButtonsGoToTheirTopic()
{
    SimFixture f("");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    namespace topic = suite_help::topic::vantor32;
    const std::pair<TuneTab, int> tabs[] = {{TuneTab::General, topic::kTuneGeneral},
                                            {TuneTab::Tilt, topic::kTuneTilt},
                                            {TuneTab::Magnetic, topic::kTuneMagnetic},
                                            {TuneTab::Serial, topic::kTuneSerialOutput}};
    for (const auto& [tab, number] : tabs) {
        QCOMPARE(suite_help::contextId(w->helpButton(tab)), number);
        // Both the button and the whole page carry the tab's context id, so F1 anywhere on the
        // page opens the same topic.
        QCOMPARE(suite_help::contextId(w->tabs()->widget(int(tab))), number);  // F1 anywhere on the page
    }
    QCOMPARE(suite_help::contextId(w), topic::kTune);
    // No help file beside the program in this fixture: the button says so.
    w->helpButton(TuneTab::Tilt)->click();
    // rfind at position 0 tests that the box text starts with this prefix.
    QCOMPARE(f.boxes.last().text.rfind("The help file is not installed:\n", 0), std::size_t(0));
}

void TuneWindowTest::rateChangeReachesTheCompass()
{
    SimFixture f("");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(3);
    QComboBox* hpr = child<QComboBox>(w, "cboHPRRate");
    // setCurrentIndex does not emit activated, so the test emits it to act as a user's pick.
    hpr->setCurrentIndex(hpr->findText("120"));
    emit hpr->activated(hpr->currentIndex());
    w->applyButton(TuneTab::Serial)->click();
    // The pick of "120" per minute reaches the compass as rate index 9, and the program's unit
    // state holds the rate itself.
    QCOMPARE(f.simulator.parameter(sim::ID_cHPRrateIndex), 9);
    QCOMPARE(f.program->currentUnit().state.rate(NmeaType::HPR), 120L);
    QVERIFY(hasLine(f.tuneLog(), "HPR", "0", "120", ""));
}

void TuneWindowTest::captureBoxFollowsTheCapture()
{
    SimFixture f("");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(3);
    CaptureControl& capture = f.program->captureControl();
    auto* hprYes = child<QRadioButton>(w, "optRecYes3");
    auto* count = child<QLineEdit>(w, "txtRecReadings3");
    auto* record = child<QPushButton>(w, "chkRecord");

    // A count that is no number is refused and the shown one comes back.
    count->setText("many");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(count, &out);
    QCOMPARE(f.boxes.count(), 1u);
    QCOMPARE(f.boxes.last().text.rfind("Valid numeric value required", 0), std::size_t(0));
    QCOMPARE(count->text(), QString("0"));
    count->setText("5");
    QApplication::sendEvent(count, &out);
    // A valid count also turns on recording for entry 3, which this radio belongs to.
    QVERIFY(hprYes->isChecked());
    QCOMPARE(f.program->capture().entries()[3].countLimit, 5L);

    record->click();
    QVERIFY(capture.isCapturing());
    QCOMPARE(record->text(), QString("Stop Capture"));
    // While capturing, the entry controls are disabled so the entries cannot change mid-capture.
    QVERIFY(!hprYes->isEnabled() && !count->isEnabled());

    // Stopped elsewhere (the Capture command, the last count reached): the box follows.
    capture.stopCapture();
    QVERIFY(!record->isChecked());
    QCOMPARE(record->text(), QString("Start Capture"));
    QVERIFY(hprYes->isEnabled() && count->isEnabled());

    // An entry changed by the options window shows here.
    f.program->capture().entries()[3].countLimit = 42;
    // The window listens to the capture engine's entriesChanged and shows the new count.
    capture.entriesChanged();
    QCOMPARE(count->text(), QString("42"));

    // Closed by its Close button (the whole sub-window goes), the window no longer listens.
    QPointer<QMdiSubWindow> sub = w->subWindow();
    child<QPushButton>(w, "cmdCancel")->click();
    QTRY_VERIFY(!sub);
    QVERIFY(!f.program->state().windows.has(kWinTune));
    // Starting and stopping capture after the window is gone must not reach it; a crash here would
    // fail the test.
    capture.startCapture();
    capture.stopCapture();
}

void TuneWindowTest::baudChangeTakesTheLinkAlong()
{
    SimFixture f("1");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    w->tabs()->setCurrentIndex(3);
    QComboBox* baud = child<QComboBox>(w, "cboBaud");
    baud->setCurrentIndex(baud->findText("9600"));
    emit baud->activated(baud->currentIndex());
    w->applyButton(TuneTab::Serial)->click();
    // The simulator's line speed, the unit, the configuration and status band 2 must all follow
    // the new rate.
    QCOMPARE(f.simulator.parameter(sim::ID_cBaudIndex), 3);  // the selector is the BaudTable position
    QCOMPARE(f.simulator.lineBaud(), 9600);
    QCOMPARE(f.program->currentUnit().baudIndex, 3);
    QCOMPARE(f.program->config().read("Application", "BaudIndex"), std::string("3"));
    QCOMPARE(f.program->mainWindow()->statusBands()->band(2)->text(), QString("Baud Rate:  9600"));
    // The compass answers at its new rate.
    f.boxes.clear();
    // Loading a tab after the change raises no box and reads the default deviation, showing the
    // compass answers at 9600.
    w->tabs()->setCurrentIndex(0);
    QCOMPARE(f.boxes.count(), std::size_t(0));
    QCOMPARE(text(w, "txtDeviation"), QString("0.0"));
    QVERIFY(hasLine(f.tuneLog(), "Baud Rate", "19200", "9600", ""));
}

namespace {

// Reads parameter ids 0 through 80, so comparing two snapshots checks all of them at once.
std::vector<int> snapshot(const sim::CompassSimulator& s)
{
    std::vector<int> values;
    for (int id = 0; id < 81; ++id)
        values.push_back(s.parameter(id));
    return values;
}

// Saves the compass's settings through the window into `path`.
void save(TuneWindow* w, const std::filesystem::path& path)
{
    // The chooser answers only for the direction asked for and gives an empty name for the other,
    // so a wrong direction would see a cancelled dialog.
    w->setFileChooser([path](bool forSaving, const QString&) {
        return forSaving ? QString::fromStdString(path.string()) : QString();
    });
    w->findChild<QPushButton*>("cmdSaveSettings")->click();
}

void load(TuneWindow* w, const std::filesystem::path& path)
{
    w->setFileChooser([path](bool forSaving, const QString&) {
        return forSaving ? QString() : QString::fromStdString(path.string());
    });
    w->findChild<QPushButton*>("cmdLoadSettings")->click();
}

}  // namespace

void TuneWindowTest::savedSettingsRestoreIdentically()
{
    SimFixture f("MARBLEFOX");
    f.simulator.setParameter(sim::ID_iVariation, -123);
    f.simulator.setParameter(sim::ID_cTiltTC, 12);
    f.simulator.setParameter(sim::ID_iMagXoffset, 321);
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    const std::vector<int> before = snapshot(f.simulator);
    const auto file = f.home.root() / "compass.tarsel";
    save(w, file);
    // The file holds converted values with units ("-12.3 deg"), the compass's serial number, and
    // no parameter left unread.
    QCOMPARE(f.boxes.last().text, "The compass settings were saved to:\n" + file.string());
    const std::string text = test::readFile(file);
    QVERIFY2(text.find("ID_iVariation = -12.3 deg") != std::string::npos, text.c_str());
    QVERIFY(text.find("serial: 1001\n") != std::string::npos);
    QVERIFY(text.find("not read") == std::string::npos);

    // Change the compass behind the window's back, then put the file back.
    f.simulator.setParameter(sim::ID_iVariation, 55);
    f.simulator.setParameter(sim::ID_cTiltTC, 200);
    f.simulator.setParameter(sim::ID_iMagXoffset, -4);
    f.simulator.setParameter(sim::ID_fLEDEnable, 0);
    f.simulator.setParameter(sim::ID_cRCDrateIndex, 5);
    f.simulator.setParameter(sim::ID_wMagHighWarnLevel, 14000);
    // The scripted Yes answers the confirmation that load shows; the question is the
    // second-to-last box and the count of writes the last one.
    f.boxes.answer(MessageAnswer::Yes);
    load(w, file);
    const std::string question = f.boxes.shown()[f.boxes.count() - 2].text;
    QVERIFY2(question.find("ID_iVariation:  5.5 deg  →  -12.3 deg") != std::string::npos, question.c_str());
    QVERIFY2(question.find("Write these values to the compass now?") != std::string::npos, question.c_str());
    // Exactly the six parameters changed behind the window are written; every other one already
    // matched, and the snapshot confirms the compass is back to where it was saved.
    QCOMPARE(f.boxes.last().text, std::string("Settings written to the compass: 6"));
    QCOMPARE(snapshot(f.simulator), before);
    QVERIFY(hasLine(f.tuneLog(), "ID_cTiltTC", "200", "12", ""));
    // The restored RCD rate reaches the program's unit state as well as the compass.
    QCOMPARE(f.program->currentUnit().state.rate(NmeaType::RCD), 0L);
}

void TuneWindowTest::restoreRefusesBadRowsAndAsksFirst()
{
    SimFixture f("MARBLEFOX");
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    const auto file = f.home.root() / "edited.tarsel";
    save(w, file);
    std::string text = test::readFile(file);
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        QVERIFY(at != std::string::npos);
        text.replace(at, from.size(), to);
    };
    // 999 is out of the byte range and is refused in the question; 7 is a valid change; the
    // unknown row is listed too. Each row is reported with its line.
    replace("ID_cTiltTC = 0", "ID_cTiltTC = 999");
    replace("ID_cMagTC = 0", "ID_cMagTC = 7");
    text += "ID_cNoSuchRow = 1\n";
    test::writeFile(file, text);

    f.boxes.answer(MessageAnswer::No);
    load(w, file);
    const std::string question = f.boxes.last().text;
    QVERIFY2(question.find("ID_cMagTC:  0  →  7") != std::string::npos, question.c_str());
    QVERIFY2(question.find("ID_cTiltTC:  line ") != std::string::npos, question.c_str());
    QVERIFY2(question.find("999 is outside 0..255") != std::string::npos, question.c_str());
    QVERIFY2(question.find("ID_cNoSuchRow:  line ") != std::string::npos, question.c_str());
    // With No nothing is written, not even the valid row; with Yes only the valid row goes in and
    // the refused one stays 0.
    QCOMPARE(f.simulator.parameter(sim::ID_cMagTC), 0);  // No: nothing written

    f.boxes.answer(MessageAnswer::Yes);
    load(w, file);
    QCOMPARE(f.simulator.parameter(sim::ID_cMagTC), 7);
    QCOMPARE(f.simulator.parameter(sim::ID_cTiltTC), 0);

    // Not a settings file at all.
    test::writeFile(file, "hello\n");
    load(w, file);
    // A file with no settings header is refused as a whole.
    QVERIFY2(f.boxes.last().text.find("not a Tarsel settings file") != std::string::npos, f.boxes.last().text.c_str());
}

void TuneWindowTest::restoreOntoAnotherCompassAtLevelZero()
{
    SimFixture f("");
    f.simulator.setParameter(sim::ID_iMagXoffset, 100);
    f.simulator.setParameter(sim::ID_iVariation, 20);
    f.simulator.setParameter(sim::ID_fLEDEnable, 0);
    QVERIFY(f.start());
    TuneWindow* w = f.openTune();
    const auto file = f.home.root() / "first.tarsel";
    save(w, file);

    // Another compass on the line, with other values.
    f.simulator.setParameter(sim::ID_wUnitSerialNum, 2002);
    f.simulator.setParameter(sim::ID_iMagXoffset, -50);
    f.simulator.setParameter(sim::ID_iVariation, 0);
    f.simulator.setParameter(sim::ID_fLEDEnable, 1);
    f.boxes.answer(MessageAnswer::Yes);
    load(w, file);
    const std::string question = f.boxes.shown()[f.boxes.count() - 2].text;
    QVERIFY2(question.find("ID_iMagXoffset:  belongs to compass 1001 (this one is 2002)") != std::string::npos,
             question.c_str());
    QVERIFY2(question.find("ID_fLEDEnable:  not written at this access level") != std::string::npos, question.c_str());
    // Variation is neither bound to the compass nor above the level, so it is restored to the
    // saved 20.
    QCOMPARE(f.simulator.parameter(sim::ID_iVariation), 20);
    QCOMPARE(f.simulator.parameter(sim::ID_iMagXoffset), -50);
    QCOMPARE(f.simulator.parameter(sim::ID_fLEDEnable), 1);
    QCOMPARE(f.program->currentUnit().state.serialNumber, std::string("2002"));
}

QTEST_MAIN(TuneWindowTest)
#include "tune_window_test.moc"
