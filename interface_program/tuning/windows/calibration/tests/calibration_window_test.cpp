// The calibration window on the offscreen platform: built from a stand-in
// frame and a link on a scripted control, as ChildWindows::open builds it.
// What the window shows follows the workflow; these tests check the view's
// own part: the controls mirror the display, keys and clicks reach the
// workflow, closing asks, and the plot repaints only what changed.

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTest>

#include <cmath>

#include <memory>

#include "core/shell/main_window.h"
#include "core/testing/link_fixture.h"
#include "core/testing/program_fixture.h"
#include "core/testing/test_frame.h"
#include "tarsel/enums.h"
#include "tuning/windows/calibration/calibration_plot_widget.h"
#include "tuning/windows/calibration/calibration_results.h"
#include "tuning/windows/calibration/calibration_window.h"
#include "tuning/windows/calibration/heading_error_widget.h"

using namespace vantor;
using namespace tarsel;

namespace {

struct Rig {
    test::LinkFixture link;
    test::TestFrame frame;
    // The tune log writes under LogFiles in the link fixture's data directory, with five short
    // column headings; it must be opened before the window is built, which the constructor does.
    TuneLog tuneLog{link.m_config, link.m_home.dataDir() / "LogFiles", {"D", "P", "O", "N", "R"}, 100000000};
    QMdiArea area;

    // The link is connected first so the window's load can read the compass; X offset 10 is what
    // the old-offset box must then show, and a reference of 32767 is the value the window shows as
    // "No VRef". The area is shown so that isVisible on the window's children can be true, since
    // Qt reports a child visible only when all its ancestors are shown.
    Rig()
    {
        link.connect();
        link.fake().parameters[ID_iMagXoffset] = 10;
        link.fake().parameters[ID_iMagVreference] = 32767;
        tuneLog.open(false);
        area.resize(1000, 760);
        area.show();
    }
    // Builds the window from the link fixture's parts and this rig's tune log, then puts it in the
    // MDI area. With WA_DeleteOnClose, closing the sub-window deletes it and the window in it, so
    // a test must not use the window pointer after a close it accepts. load is given the
    // sub-window before it is shown.
    CalibrationWindow* open()
    {
        auto* w = new CalibrationWindow(frame, {link.m_messages, link.m_link, link.m_state, link.m_settings, link.m_log,
                                                &tuneLog, &link.m_clock});
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        w->load(sub);
        sub->show();
        return w;
    }
    // Sends a progress event through the link as the control would; the counts and coordinates are
    // cast to 16 bits, so values beyond ±32767 would wrap.
    void progress(int state, int n, int rotation, int x, int y)
    {
        link.m_link.onCalibProgress(0, state, static_cast<std::int16_t>(n), rotation, static_cast<std::int16_t>(x),
                                    static_cast<std::int16_t>(y), 5000);
    }
    // Results with an old total sigma of 50 against `newSigma`: 20 makes the new offsets better
    // (blue, Apply offered), 60 makes them worse (red, Apply withheld). X, Y and Z are proposed as
    // 100, 60 and 330.
    void results(int newSigma)
    {
        std::vector<std::int16_t> c(calres::kCompValues, 0);
        c[calres::kCentreX] = 90;
        c[calres::kOldTotalSigma] = 50;
        c[calres::kNewX] = 100;
        c[calres::kNewY] = 60;
        c[calres::kNewZ] = 330;
        c[calres::kNewTotalSigma] = static_cast<std::int16_t>(newSigma);
        const std::vector<double> f{1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0.5, -0.5};
        link.m_link.onCalibResults(0, c, f);
    }
};

// With VANTOR_TEST_SHOTS set to a directory, a picture of the window there.
void shoot(QWidget* w, const QString& name)
{
    // With the variable unset or empty, nothing is grabbed or saved.
    const QString dir = qEnvironmentVariable("VANTOR_TEST_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

// The window shows text colours through the widget palette, so the tests read the colour of the
// given role there.
QColor textColour(QWidget* w, QPalette::ColorRole role)
{
    return w->palette().color(role);
}

}  // namespace

class CalibrationWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheCompassValues();
    void aRunShownAsItGoes();
    void offsetBoxesTakeEscAndEnter();
    void closingAsksWhileARunGoes();
    void multiStepShowsItsRowsAndButtons();
    void thePlotRepaintsOnlyWhatChanged();
    void closingTheProgramAsksDuringARun();
};

// The values shown right after opening, and the link hold that lasts as long as the window.
void CalibrationWindowTest::opensWithTheCompassValues()
{
    Rig r;
    CalibrationWindow* w = r.open();
    QCOMPARE(w->windowTitle(), QString("Magnetic Calibration"));
    QVERIFY(r.frame.windows.has(kWinCalibration));
    QCOMPARE(w->oldOffset(0)->text(), QString("10"));
    QCOMPARE(w->zReferenceCell()->text(), QString("No VRef"));
    QVERIFY(w->method3D()->isChecked());
    QCOMPARE(w->okButton()->text(), QString("&Start"));
    QVERIFY(!w->sampleButton()->isVisible());
    QCOMPARE(w->secondCounterLabel()->text(), QString("Discarded:"));
    QCOMPARE(w->statusLabel()->text(), QString("Begin rotation before clicking Start"));
    QVERIFY(!w->causesList()->isVisible());
    QVERIFY(!w->applyButton()->isEnabled());
    QVERIFY(!w->saveReadingsButton()->isEnabled());
    QVERIFY(!w->newOffset(0)->isEnabled());
    // The open window holds the connection once; closing it must release that hold, which the last
    // check confirms.
    QCOMPARE(r.link.m_state.connectHolds, 1);
    w->subWindow()->close();
    QVERIFY(!r.frame.windows.has(kWinCalibration));
    QCOMPARE(r.link.m_state.connectHolds, 0);
}

// A 3D run driven by progress events: counters, plot marks, a reset cause, then results and their
// cancelling.
void CalibrationWindowTest::aRunShownAsItGoes()
{
    Rig r;
    CalibrationWindow* w = r.open();
    // With CAL_COLLECT_OK scripted and no delay set, the click starts the run at once: no
    // countdown status appears.
    r.link.fake().startCalibrateResults = {CAL_COLLECT_OK};
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(w->okButton()->text(), QString("&Cancel"));
    QVERIFY(!w->method3D()->isEnabled());
    QVERIFY(!w->closeButton()->isEnabled());
    QCOMPARE(w->statusLabel()->text(), QString("Reading data from unit..."));
    // 25 readings on a circle of radius 16000; the rotation count is i/5, so at i = 25 it is 5,
    // which is the second counter's value. Finish is offered because the count has passed 20.
    for (int i = 1; i <= 25; ++i)
        r.progress(CAL_COLLECT_OK, i, i / 5, 16000 * std::sin(i * 0.3), -16000 * std::cos(i * 0.3));
    QCOMPARE(w->readingsCounter()->text(), QString("25"));
    QCOMPARE(w->secondCounter()->text(), QString("5"));
    QCOMPARE(w->okButton()->text(), QString("&Finish"));
    QCOMPARE(w->plotWidget()->drawnMarks(), std::size_t(25));
    // A time reset lists its cause, turns the status red and clears the plot, so drawnMarks falls
    // from 25 to 0.
    r.progress(CAL_COLLECT_TIME_RESET, 0, 0, 0, 0);
    QVERIFY(w->causesList()->isVisible());
    QCOMPARE(w->causesList()->count(), 1);
    QVERIFY(w->causesList()->item(0)->text().endsWith("Reset due to too much time."));
    QCOMPARE(textColour(w->statusLabel(), QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w->plotWidget()->drawnMarks(), std::size_t(0));
    for (int i = 1; i <= 21; ++i)
        r.progress(CAL_COLLECT_OK, i, 0, 16000 * std::sin(i * 0.3), -16000 * std::cos(i * 0.3));
    shoot(w, "calibration-running");

    // Finish disables the button until the results event comes.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);  // Finish
    QVERIFY(!w->okButton()->isEnabled());
    r.link.fake().calibrationReadings = {0, 0, 5090, 0, 8660, 0, 0, 90, 5000, 8660, 0, 0, -4910, 0, 8660,
                                         0, 0, 90, -5000, 8660};
    // The readings set just above are what the results event fetches, and they enable Save
    // readings; new sigma 20 is below the old 50, so the X box is blue.
    r.results(20);
    QCOMPARE(w->newOffset(0)->text(), QString("100"));
    QCOMPARE(textColour(w->newOffset(0), QPalette::Text), QColor(0, 0, 255));
    QVERIFY(w->newOffset(0)->isEnabled());
    QVERIFY(w->applyButton()->isEnabled());
    QVERIFY(w->cancelResultsButton()->isEnabled());
    QVERIFY(w->saveReadingsButton()->isEnabled());
    QVERIFY(w->closeButton()->isEnabled());
    QVERIFY(w->headingErrorWidget()->curve().has_value());
    shoot(w, "calibration-results");

    // Cancelling the results empties the boxes, withdraws Apply and the heading-error curve, and
    // offers Start again.
    QTest::mouseClick(w->cancelResultsButton(), Qt::LeftButton);
    QVERIFY(w->newOffset(0)->text().isEmpty());
    QVERIFY(!w->applyButton()->isEnabled());
    QCOMPARE(w->okButton()->text(), QString("&Start"));
    QVERIFY(w->okButton()->isEnabled());
    QVERIFY(!w->headingErrorWidget()->curve().has_value());
}

void CalibrationWindowTest::offsetBoxesTakeEscAndEnter()
{
    Rig r;
    CalibrationWindow* w = r.open();
    r.link.fake().startCalibrateResults = {CAL_COLLECT_OK};
    w->okButton()->click();
    // Typing a value counts as an edit, and an edit makes even worse results applicable.
    r.results(60);  // worse: red, Apply withheld
    QLineEdit* x = w->newOffset(0);
    QCOMPARE(textColour(x, QPalette::Text), QColor(255, 0, 0));
    QVERIFY(!w->applyButton()->isEnabled());
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "120");
    QVERIFY(w->applyButton()->isEnabled());
    // Esc in the box takes the edit back, and the window stays.
    QTest::keyClick(x, Qt::Key_Escape);
    QCOMPARE(x->text(), QString("100"));
    QVERIFY(!w->applyButton()->isEnabled());
    QVERIFY(r.frame.windows.has(kWinCalibration));
    // Enter applies.
    x->selectAll();
    QTest::keyClicks(x, "120");
    // The writes are cleared so that the first recorded write is the one Enter caused.
    r.link.fake().writes.clear();
    QTest::keyClick(x, Qt::Key_Return);
    QVERIFY(!r.link.fake().writes.empty());
    QCOMPARE(r.link.fake().writes.front(), (std::pair<int, std::int32_t>{ID_iMagXoffset, 120}));
    // After Apply the written value becomes the old offset and the new box is emptied, as in the
    // Idle phase.
    QCOMPARE(w->oldOffset(0)->text(), QString("120"));
    QVERIFY(x->text().isEmpty());
}

// The answer is queued before each close, because the close asks its question synchronously.
void CalibrationWindowTest::closingAsksWhileARunGoes()
{
    // The countdown: closing asks, No keeps the window, Yes starts nothing.
    Rig r;
    // A 2-second delay puts the run in a countdown, so the first status shows 2.
    r.link.m_settings.calDelay = 2;
    CalibrationWindow* w = r.open();
    w->okButton()->click();
    QCOMPARE(w->statusLabel()->text(), QString("Countdown to start:  2"));
    QVERIFY(!w->closeButton()->isEnabled());
    r.link.m_boxes.answer(MessageAnswer::No);
    w->subWindow()->close();
    QVERIFY(r.frame.windows.has(kWinCalibration));
    QCOMPARE(r.link.m_boxes.last().text, std::string("Are you sure that you want to cancel the current operation?"));
    r.link.m_boxes.answer(MessageAnswer::Yes);
    // The sub-window is taken into a QPointer before the accepted close, because the close deletes
    // it and the window with it.
    QPointer<QMdiSubWindow> sub = w->subWindow();
    sub->close();
    QVERIFY(!r.frame.windows.has(kWinCalibration));
    // The clock is moved past the end of the countdown and the event loop is run, so a surviving
    // ticker would have had time to start the run.
    r.link.m_clock.advance(5000);
    QTest::qWait(250);  // the ticker is gone with the window: nothing starts
    QCOMPARE(std::count(r.link.fake().calls.begin(), r.link.fake().calls.end(), "StartCalibrate 5"), 0);
    QCOMPARE(r.link.m_state.connectHolds, 0);
}

// Choosing Multi-Step shows the Sample button and the Samples counter, and the choice is kept in
// the shared state.
void CalibrationWindowTest::multiStepShowsItsRowsAndButtons()
{
    Rig r;
    CalibrationWindow* w = r.open();
    QTest::mouseClick(w->methodMultiStep(), Qt::LeftButton);
    QVERIFY(w->methodMultiStep()->isChecked());
    QVERIFY(w->sampleButton()->isVisible());
    QVERIFY(!w->sampleButton()->isEnabled());
    QCOMPARE(w->secondCounterLabel()->text(), QString("Samples:"));
    QVERIFY(w->statusLabel()->text().isEmpty());
    QCOMPARE(r.link.m_state.calibration.method, CalMethod::MultiStep);
    // With CAL_SAMPLE_IGNORE as the start result, Sample is enabled at once; one click sends
    // command 2 exactly once and disables the button until the engine answers.
    r.link.fake().startCalibrateResults = {CAL_SAMPLE_IGNORE};
    w->okButton()->click();
    QVERIFY(w->sampleButton()->isEnabled());
    QCOMPARE(w->statusLabel()->text(), QString("Click Sample Button when heading is stable"));
    QTest::mouseClick(w->sampleButton(), Qt::LeftButton);
    QCOMPARE(std::count(r.link.fake().calls.begin(), r.link.fake().calls.end(), "CalibrateCmd 2"), 1);
    QVERIFY(!w->sampleButton()->isEnabled());
    // Cancel returns to Start and enables the method choice again.
    w->okButton()->click();  // Cancel
    QCOMPARE(w->okButton()->text(), QString("&Start"));
    QVERIFY(w->methodMultiStep()->isEnabled());
}

// The plot widget alone: its coordinate mapping, the dirty rectangle of each change, and the
// colour drawn.
void CalibrationWindowTest::thePlotRepaintsOnlyWhatChanged()
{
    CalibrationPlot plot;
    CalibrationPlotWidget widget;
    widget.resize(400, 400);
    widget.setPlot(&plot);
    widget.show();
    // Painting and grab need an exposed window, so the test waits for the widget to be exposed
    // before any check.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Points land where the card says: north up, east right.
    QCOMPARE(widget.toPixel(0, 0), QPointF(200, 200));
    // On the 400 × 400 widget, −16384 in y lands in the top 40 pixels and +16384 in x in the right
    // 40, so north is up and east is right.
    QVERIFY(widget.toPixel(0, -16384).y() < 40);
    QVERIFY(widget.toPixel(16384, 0).x() > 360);

    plot.addPoint(0, -16000, MarkColour::DarkBlue);
    widget.plotChanged();
    // One new point: its dot and the ring sector it covers, not the whole plot.
    const QRect dirty = widget.lastDirty();
    QVERIFY(!dirty.isEmpty());
    // The limit is a twentieth of the widget's area, 8000 square pixels; the message prints the
    // size that broke it.
    QVERIFY2(dirty.width() * dirty.height() < 400 * 400 / 20, qPrintable(QString("%1x%2").arg(dirty.width()).arg(dirty.height())));
    QCOMPARE(widget.drawnMarks(), std::size_t(1));
    // 100 counts east of the first point lies in the same ring sector, so only the dot's rectangle
    // of at most 4 × 4 is repainted.
    plot.addPoint(100, -16000, MarkColour::DarkBlue);  // same sector: the dot alone
    widget.plotChanged();
    QVERIFY(widget.lastDirty().width() <= 4 && widget.lastDirty().height() <= 4);
    widget.plotChanged();
    QVERIFY2(widget.lastDirty().isEmpty(), "nothing new, nothing repainted");
    // A cleared plot repaints the whole widget and has no marks left.
    plot.clear();
    widget.plotChanged();
    QCOMPARE(widget.lastDirty(), widget.rect());
    QCOMPARE(widget.drawnMarks(), std::size_t(0));

    // The dot is drawn in dark blue where the point is.
    plot.addPoint(8000, 0, MarkColour::DarkBlue);
    widget.plotChanged();
    const QImage shot = widget.grab().toImage();
    const QPointF at = widget.toPixel(8000, 0);
    // The pixel under the mapped point, its coordinates truncated to whole pixels, must be dark
    // blue, 0, 0, 128.
    QCOMPARE(QColor(shot.pixel(static_cast<int>(at.x()), static_cast<int>(at.y()))), QColor(0, 0, 128));
}

// The main window's close, through the whole program, asks the calibration window during a run.
void CalibrationWindowTest::closingTheProgramAsksDuringARun()
{
    test::ProgramFixture f("[Application]\nPort=3\n");
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    auto* w = qobject_cast<CalibrationWindow*>(p.children().open(ChildKind::Calibration));
    QVERIFY(w);
    QCOMPARE(p.state().connectHolds, 1);
    // The start result is scripted on the most recently created control.
    f.fakes.latest->startCalibrateResults = {CAL_COLLECT_OK};
    w->okButton()->click();
    QCOMPARE(w->workflow().phase(), CalPhase::Running);
    // No: the run goes on and so does the program.
    f.boxes.answer(MessageAnswer::No);
    p.mainWindow()->close();
    QCOMPARE(f.boxes.last().text, std::string("Are you sure that you want to cancel the current operation?"));
    QVERIFY(!p.shuttingDown());
    QVERIFY(p.state().windows.has(kWinMain));
    QVERIFY(p.state().windows.has(kWinCalibration));
    // Yes: the run is aborted, then the program ends.
    f.boxes.answer(MessageAnswer::Yes);
    // Yes aborts the run and lets the program end, taking the calibration window with it.
    p.mainWindow()->close();
    QVERIFY(p.shuttingDown());
    QVERIFY(!p.state().windows.has(kWinCalibration));
}

QTEST_MAIN(CalibrationWindowTest)
#include "calibration_window_test.moc"
