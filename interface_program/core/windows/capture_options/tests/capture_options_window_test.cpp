// The options window: inputs from the entries, change colours and buttons,
// the refusals, saving, Browse, the save question, and the inputs that are
// off while capturing, while calibrating or without the registry key.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/capture/capture_control.h"
#include "core/capture/capture_specs.h"
#include "core/testing/link_fixture.h"
#include "core/testing/shoot.h"
#include "core/testing/test_frame.h"
#include "core/windows/capture_options/capture_options_window.h"
#include "platform/registry.h"

using namespace vantor;
using platform::Hive;

namespace {

// Capture as the window sees it: a switch, and who listens.
struct SwitchCapture final : CaptureControl {
    // Switches capture on through setOn, so every registered observer hears of it, and always
    // reports success.
    bool startCapture() override
    {
        setOn(true);
        return true;
    }
    void stopCapture() override { setOn(false); }
    bool isCapturing() const override { return on; }
    void captureQueried(const SentenceData&) override {}
    void addObserver(CaptureObserver* o) override { observers.push_back(o); }
    void removeObserver(CaptureObserver* o) override { std::erase(observers, o); }
    // Counts how often the capture side is told that the entries changed: saving the capture rows
    // should tell it once, and saving while capturing should not tell it at all.
    void entriesChanged() override { ++entryNotices; }
    // Sets the flag before notifying, so an observer that asks isCapturing() during the call
    // already sees the new state. Tests call it directly to stand for capture stopping or starting
    // by itself.
    void setOn(bool now)
    {
        on = now;
        for (CaptureObserver* o : observers)
            o->captureStateChanged(on);
    }
    bool on = false;
    int entryNotices = 0;
    std::vector<CaptureObserver*> observers;
};

}  // namespace

// QtTest runs init before each slot and cleanup after it, so every slot opens its own window over
// fresh entries, a fresh registry file and a fresh message fixture.
class CaptureOptionsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheEntriesAndSettings();
    void changedInputsTurnBlue();
    void appendTurnsTheSeriesBoxOff();
    void refusalsNameTheInput();
    void savesAndTellsTheOthers();
    void saveQuestionOnClosing_data();
    void saveQuestionOnClosing();
    void browse();
    void offWhileCapturing();
    void calibrationInputsOff();

private:
    CaptureOptionsWindow* open();
    // Inputs are found by object name: the entry name and a suffix for capture rows (such as
    // "HDG_series"), or a plain name for calibration ones ("readings").
    QLineEdit* box(const QString& name) { return m_window->findChild<QLineEdit*>(name); }
    QCheckBox* check(const QString& name) { return m_window->findChild<QCheckBox*>(name); }
    QPushButton* button(const QString& name) { return m_window->findChild<QPushButton*>(name); }
    // A changed input shows its text in blue (0, 0, 255); the tests compare this colour with that
    // of an unchanged box.
    QColor textColour(QWidget* w) { return w->palette().color(QPalette::Text); }
    ScriptedMessages& boxes() { return m_link->m_boxes; }

    // Its scripted message boxes record each message shown and give the answer queued with
    // answer().
    std::unique_ptr<test::LinkFixture> m_link;  // texts, boxes, state
    std::unique_ptr<test::TestFrame> m_frame;
    std::unique_ptr<QMdiArea> m_area;
    std::filesystem::path m_registryFile;
    std::filesystem::path m_dir;
    CaptureSpecs m_specs;
    SwitchCapture m_capture;
    CaptureOptionsWindow* m_window = nullptr;
};

// Each row index follows the order of the names given to setDefaults: row 0 is CCD, row 1 is HDG,
// and so on up to row 6 for Ascii. Only CalRotateTime is written to the registry file, so the
// rotation list shows "2", while the other calibration inputs show defaults such as 800 readings.
void CaptureOptionsWindowTest::init()
{
    m_link = std::make_unique<test::LinkFixture>();
    m_frame = std::make_unique<test::TestFrame>();
    m_dir = m_frame->home.dataDir() / "CapturedData";
    // The test object lives across all slots, so the specs and the capture switch are replaced
    // here rather than rebuilt.
    m_specs = CaptureSpecs{};
    m_specs.setDefaults(m_dir, {"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"});
    m_capture = SwitchCapture{};
    m_registryFile = m_frame->home.configDir() / "registry.ini";
    platform::Registry(m_registryFile).writeDword(Hive::LocalMachine, kCalibrationKey, "CalRotateTime", 2);
    // A fixed size keeps the screenshots taken by test::shoot comparable.
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1000, 700);
    m_area->show();
}

void CaptureOptionsWindowTest::cleanup()
{
    // The area is destroyed first, taking its sub-windows and the window with them, while the
    // frame and fixture the window refers to still exist; they are replaced only in the next init.
    m_area.reset();
    m_window = nullptr;
}

CaptureOptionsWindow* CaptureOptionsWindowTest::open()
{
    // The window is built with new and then handed to the sub-window, which deletes it on close.
    // So OK, or a Yes or No to the save question, removes kWinCaptureOptions from the frame's
    // windows.
    m_window = new CaptureOptionsWindow(*m_frame, m_link->m_messages, m_link->m_state, m_specs, m_capture,
                                        m_frame->configFile, m_registryFile);
    QMdiSubWindow* sub = m_area->addSubWindow(m_window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_window->load(sub);
    sub->show();
    return m_window;
}

void CaptureOptionsWindowTest::showsTheEntriesAndSettings()
{
    // Row 1 (HDG) is set to append before loading, so its series box should open disabled.
    m_specs.entries()[1].append = true;
    open();
    QVERIFY(m_frame->windows.has(kWinCaptureOptions));
    QCOMPARE(m_window->windowTitle(), QString("Options"));
    auto* tabs = m_window->findChild<QTabWidget*>("tabs");
    QCOMPARE(tabs->tabText(0), QString("Capture"));
    QCOMPARE(tabs->tabText(1), QString("Calibration"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(box("HDT_file")->text(), QString::fromStdString((m_dir / "HDT.txt").string()));
    QCOMPARE(box("Ascii_series")->text(), QString("5"));
    QVERIFY(check("HDG_append")->isChecked());
    QVERIFY(!box("HDG_series")->isEnabled());
    QVERIFY(box("HDT_series")->isEnabled());
    // Only the first row's Browse button carries the "&" mnemonic.
    QCOMPARE(button("CCD_browse")->text(), QString("&Browse..."));
    QCOMPARE(button("HDG_browse")->text(), QString("Browse..."));
    QCOMPARE(check("XDR_append")->toolTip(),
             QString("Check to append captured sentences to existing file (rather than to overwrite the file)"));
    QCOMPARE(box("readings")->text(), QString("800"));
    QCOMPARE(m_window->findChild<QComboBox*>("rotation")->currentText(), QString("2"));
    // Right after loading nothing differs from the stored values, so OK and Apply start disabled.
    QVERIFY(!button("ok")->isEnabled());
    QVERIFY(!button("apply")->isEnabled());
    QVERIFY(button("apply")->isDefault());
    QVERIFY(m_window->findChild<QLabel*>("captureNotice")->isHidden());
    QVERIFY(m_window->findChild<QLabel*>("calibrationNotice")->isHidden());
    test::shoot(m_area.get(), "capture_options");
    tabs->setCurrentIndex(1);
    test::shoot(m_area.get(), "capture_options_calibration");
}

void CaptureOptionsWindowTest::changedInputsTurnBlue()
{
    open();
    const QColor normal = textColour(box("HDG_series"));
    // The box holds "5", so typing makes it "57", which differs from the stored value.
    QTest::keyClicks(box("HDG_series"), "7");
    QCOMPARE(textColour(box("HDG_series")), QColor(0, 0, 255));
    QVERIFY(button("apply")->isEnabled());
    QVERIFY(button("ok")->isEnabled());
    QTest::keyClicks(box("noise"), "1");
    // Backspace brings the box back to "5", equal to the stored value, so it loses its blue; Apply
    // stays on because noise now reads "1001".
    QTest::keyClick(box("HDG_series"), Qt::Key_Backspace);
    QCOMPARE(box("HDG_series")->text(), QString("5"));
    QCOMPARE(textColour(box("HDG_series")), normal);
    QVERIFY2(button("apply")->isEnabled(), "the noise box still differs");
    // Esc in a changed box takes the change back and leaves the window open.
    QTest::keyClick(box("noise"), Qt::Key_Escape);
    QCOMPARE(box("noise")->text(), QString("100"));
    QCOMPARE(textColour(box("noise")), normal);
    QVERIFY(!button("apply")->isEnabled());
    QVERIFY(m_frame->windows.has(kWinCaptureOptions));
    // Leaving a number box shows a whole number.
    m_area->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
    box("samples")->setFocus();
    box("samples")->setText("");
    QTest::keyClicks(box("samples"), "12.6");
    box("readings")->setFocus();
    // On leaving the box, "12.6" is rounded to "13".
    QCOMPARE(box("samples")->text(), QString("13"));
}

void CaptureOptionsWindowTest::appendTurnsTheSeriesBoxOff()
{
    open();
    check("HPR_append")->click();
    QVERIFY(!box("HPR_series")->isEnabled());
    QVERIFY(button("apply")->isEnabled());
    // A second click brings the check back to its stored state, so nothing differs and Apply turns
    // off again.
    check("HPR_append")->click();
    QVERIFY(box("HPR_series")->isEnabled());
    QVERIFY(!button("apply")->isEnabled());
}

void CaptureOptionsWindowTest::refusalsNameTheInput()
{
    open();
    box("HDG_series")->setText("");
    // 100 is outside 0 < x < 100. Series refusals restore the box, so it reads "5" again and Apply
    // is off.
    QTest::keyClicks(box("HDG_series"), "100");
    button("apply")->click();
    QCOMPARE(boxes().last().text, std::string("Please specify a valid number of files to maintain in series. (0 < x < 100)"));
    QCOMPARE(boxes().last().icon, MessageIcon::Warning);
    QCOMPARE(box("HDG_series")->text(), QString("5"));
    QVERIFY(!button("apply")->isEnabled());

    // Two names that differ in case and blanks only: the later one is selected.
    box("XDR_file")->setText("");
    // The XDR name is the HDT name in upper case, padded with blanks. The refusal keeps that text
    // and selects it rather than restoring it, and nothing is written to the [Capture] lines.
    QTest::keyClicks(box("XDR_file"), " " + box("HDT_file")->text().toUpper() + " ");
    button("ok")->click();
    QCOMPARE(boxes().last().text, std::string("You must select unique file names for each type of sentence"));
    QVERIFY(m_frame->windows.has(kWinCaptureOptions));
    QVERIFY(box("XDR_file")->hasSelectedText());
    QCOMPARE(m_frame->configFile.read("Capture", "XDR"), std::string());

    // A calibration refusal shows its tab.
    box("XDR_file")->setText("");
    // The XDR name is made unique first, because the capture checks run before the calibration
    // checks; otherwise the readings refusal would never be reached.
    QTest::keyClicks(box("XDR_file"), "/data/xdr.txt");
    box("readings")->setText("");
    QTest::keyClicks(box("readings"), "2000");
    button("apply")->click();
    QCOMPARE(boxes().last().text,
             std::string("Please specify a valid number of readings for 3D Continuous mode (0 < x <= 1550)"));
    QCOMPARE(m_window->findChild<QTabWidget*>("tabs")->currentIndex(), 1);
    QCOMPARE(box("readings")->text(), QString("800"));
}

void CaptureOptionsWindowTest::savesAndTellsTheOthers()
{
    open();
    box("HDG_series")->setText("");
    QTest::keyClicks(box("HDG_series"), "99");
    // Index 2 of the rotation list is 4 minutes (kRotationMinutes is 1, 2, 4).
    m_window->findChild<QComboBox*>("rotation")->setCurrentIndex(2);
    QTest::keyClick(box("HDG_series"), Qt::Key_Return);  // Enter applies
    // The fourth field is the series length, 99. The fifth is the series index, still 1 here.
    QCOMPARE(m_frame->configFile.read("Capture", "HDG"), "0,0,0,99,1," + (m_dir / "HDG.txt").string());
    QCOMPARE(m_specs.entries()[1].seriesLength, 99);
    std::uint32_t minutes = 0;
    platform::Registry(m_registryFile).readDword(Hive::LocalMachine, kCalibrationKey, "CalRotateTime", minutes);
    QCOMPARE(minutes, 4u);
    QCOMPARE(m_capture.entryNotices, 1);
    QVERIFY(!button("apply")->isEnabled());
    QCOMPARE(textColour(box("HDG_series")), textColour(box("HDT_series")));
    QVERIFY(m_frame->windows.has(kWinCaptureOptions));

    // Entries changed elsewhere show here.
    m_specs.entries()[2].seriesLength = 3;
    // The model takes the new entry values as both stored and shown for the unedited input, so the
    // box reads 3 and nothing differs.
    m_window->captureEntriesChanged();
    QCOMPARE(box("HDT_series")->text(), QString("3"));
    QVERIFY(!button("apply")->isEnabled());

    box("HDT_series")->setText("");
    QTest::keyClicks(box("HDT_series"), "4");
    button("ok")->click();
    QVERIFY(!m_frame->windows.has(kWinCaptureOptions));
    QCOMPARE(m_specs.entries()[2].seriesLength, 4);
    // OK saved the change and closed the window without showing a single message.
    QCOMPARE(boxes().count(), std::size_t{0});
}

void CaptureOptionsWindowTest::saveQuestionOnClosing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<int>("savedSeries");
    // Each row gives the answer to the save question, whether the window should survive, and the
    // CCD series length that should end up in the entries (5 means nothing was saved).
    QTest::newRow("Cancel keeps it open") << int(MessageAnswer::Cancel) << true << 5;
    QTest::newRow("Yes saves") << int(MessageAnswer::Yes) << false << 8;
    QTest::newRow("No discards") << int(MessageAnswer::No) << false << 5;
}

void CaptureOptionsWindowTest::saveQuestionOnClosing()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    QFETCH(int, savedSeries);
    open();
    box("CCD_series")->setText("");
    QTest::keyClicks(box("CCD_series"), "8");
    // The answer is queued before Esc, so the question is answered as soon as it is asked.
    boxes().answer(static_cast<MessageAnswer>(answer));
    // Esc goes to the window itself rather than to a changed box, so it closes the window instead
    // of taking a change back; the pending change raises the save question.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(boxes().last().text, std::string("Do you wish to save the current changes?"));
    QCOMPARE(boxes().last().buttons, MessageButtons::YesNoCancel);
    QCOMPARE(m_frame->windows.has(kWinCaptureOptions), stillOpen);
    QCOMPARE(m_specs.entries()[0].seriesLength, savedSeries);
}

void CaptureOptionsWindowTest::browse()
{
    open();
    BrowseRequest asked;
    std::optional<QString> chosen;
    // The injected dialog records the request and returns chosen; an empty optional stands for a
    // cancelled dialog.
    m_window->setBrowseDialog([&](QWidget*, const BrowseRequest& r) {
        asked = r;
        return chosen;
    });
    button("HPR_browse")->click();
    QCOMPARE(asked.title, QString("File to hold captured sentences:  HPR"));
    QCOMPARE(asked.proposedName, QString("HPR.txt"));
    QCOMPARE(asked.directory, QString::fromStdString(m_dir.string()));
    QVERIFY(asked.filter.startsWith("Text files (*.txt)"));
    QVERIFY(!button("apply")->isEnabled());  // cancelled: nothing changed

    // A chosen path is put into the file box, where it counts as a change: it turns blue and
    // enables Apply.
    chosen = "/data/run7/hpr.txt";
    button("HPR_browse")->click();
    QCOMPARE(box("HPR_file")->text(), QString("/data/run7/hpr.txt"));
    QCOMPARE(textColour(box("HPR_file")), QColor(0, 0, 255));
    QVERIFY(button("apply")->isEnabled());
}

void CaptureOptionsWindowTest::offWhileCapturing()
{
    // The flag is set without notifying, since no window observes yet; the window learns of the
    // capture state when it loads.
    m_capture.on = true;
    open();
    QVERIFY(!box("HDG_file")->isEnabled());
    QVERIFY(!check("HDG_append")->isEnabled());
    QVERIFY(!button("HDG_browse")->isEnabled());
    QVERIFY(m_window->findChild<QLabel*>("captureNotice")->isVisible());
    QCOMPARE(m_window->findChild<QLabel*>("captureNotice")->text(), QString("...Disabled while capturing..."));
    test::shoot(m_area.get(), "capture_options_capturing");
    // The calibration inputs can still be saved, and the capture entries are not touched.
    box("noise")->setText("");
    QTest::keyClicks(box("noise"), "300");
    // save(false) stores only the calibration inputs: the HDG line stays unwritten and the capture
    // side is not told.
    QVERIFY(m_window->save(false));
    QCOMPARE(m_frame->configFile.read("Capture", "HDG"), std::string());
    QCOMPARE(m_capture.entryNotices, 0);

    // Capture stopping by itself gives the inputs back.
    m_capture.setOn(false);
    QVERIFY(box("HDG_file")->isEnabled());
    QVERIFY(box("HDG_series")->isEnabled());
    QVERIFY(m_window->findChild<QLabel*>("captureNotice")->isHidden());
}

void CaptureOptionsWindowTest::calibrationInputsOff()
{
    // Marking the calibration window as open disables the calibration inputs when the options
    // window loads.
    m_frame->windows.add(kWinCalibration);
    open();
    QVERIFY(!box("readings")->isEnabled());
    QVERIFY(!m_window->findChild<QComboBox*>("rotation")->isEnabled());
    QCOMPARE(m_window->findChild<QLabel*>("calibrationNotice")->text(), QString("...Disabled while calibrating..."));
    m_window->close();

    m_frame->windows.remove(kWinCalibration);
    // Without the calibration key the calibration inputs stay off for another reason, shown in the
    // notice, while the capture inputs stay usable.
    platform::Registry(m_registryFile).deleteKey(Hive::LocalMachine, kCalibrationKey);
    open();
    QVERIFY(!box("samples")->isEnabled());
    QCOMPARE(m_window->findChild<QLabel*>("calibrationNotice")->text(),
             QString("...Changes not allowed - Missing registry entries..."));
    QVERIFY(box("HDG_file")->isEnabled());
}

QTEST_MAIN(CaptureOptionsWindowTest)
#include "capture_options_window_test.moc"
