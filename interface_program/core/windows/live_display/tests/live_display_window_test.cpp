// The live display window on a scripted compass: labels, colours and the
// instruments from HPR sentences, the HPR output, the stop-mode warning,
// the "no data" state and font scaling.

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/shell/command_states.h"
#include "core/testing/link_fixture.h"
#include "core/testing/shoot.h"
#include "core/testing/test_frame.h"
#include "core/windows/live_display/live_display_window.h"
#include "instruments/attitude_indicator.h"
#include "instruments/heading_indicator.h"

using namespace vantor;

// Drives a LiveDisplayWindow against the scripted compass in a LinkFixture. Each test opens the
// window in an MDI sub-window through open(), feeds HPR sentences through the fake's event sink
// and reads labels back by object name, with colours taken from the WindowText palette role. init
// builds a fresh link, frame and area for every test, and cleanup drops the area. A manual clock
// lets the no-data test step time to the exact millisecond.
class LiveDisplayWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hprSentencesFillTheLabels();
    void pitchAlarm();
    void hprRateOnWhileOpen();
    void strobeWarningFollowsTheMode();
    void noDataAfterTwoSecondsClearsWithTheNextSentence();
    void fontsScaleWithTheWindow();
    void compassGoneWhileOpen();

private:
    LiveDisplayWindow* open();
    // Labels are looked up by object name on every call, so each check reads the widget's current
    // state.
    QString text(const char* label) { return m_window->findChild<QLabel*>(label)->text(); }
    QColor colour(const char* label)
    {
        return m_window->findChild<QLabel*>(label)->palette().color(QPalette::WindowText);
    }
    void hpr(std::int16_t h, char hs, std::int16_t p, char ps, std::int16_t r, char rs)
    {
        // Each check right after a call reads the labels straight away, so the tests rely on the
        // sentence reaching the window before this returns.
        m_link->fake().site.events->HPR(h, hs, p, ps, r, rs);
    }

    std::unique_ptr<test::LinkFixture> m_link;
    std::unique_ptr<test::TestFrame> m_frame;
    std::unique_ptr<QMdiArea> m_area;
    // Time only moves when advance() is called, so the two-second no-data boundary can be hit
    // exactly.
    platform::ManualClock m_clock{100'000};
    LiveDisplayWindow* m_window = nullptr;
};

void LiveDisplayWindowTest::init()
{
    m_link = std::make_unique<test::LinkFixture>();
    QVERIFY(m_link->connect());
    m_frame = std::make_unique<test::TestFrame>();
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1000, 800);
    m_area->show();
}

void LiveDisplayWindowTest::cleanup()
{
    // Deleting the area deletes its sub-windows and the window with them, so the raw pointer is
    // cleared too.
    m_area.reset();
    m_window = nullptr;
}

LiveDisplayWindow* LiveDisplayWindowTest::open()
{
    m_window = new LiveDisplayWindow(*m_frame, m_link->m_messages, m_link->m_link, m_link->m_state, m_clock);
    QMdiSubWindow* sub = m_area->addSubWindow(m_window);
    // Closing the sub-window then destroys the window, which is the path the rate and close tests
    // check.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_window->load(sub);
    sub->show();
    return m_window;
}

void LiveDisplayWindowTest::hprSentencesFillTheLabels()
{
    open();
    QVERIFY(m_frame->windows.has(kWinLiveDisplay));
    QCOMPARE(m_window->windowTitle(), QString("View Interface"));
    QCOMPARE(text("headingCaption"), QString("Heading:"));
    QCOMPARE(text("pitchCaption"), QString("Pitch:"));
    // Opened with all zeros.
    QCOMPARE(text("headingValue"), QString("0.0"));

    // Roll of -3333 tenths is -333.3, which the roll label shows wrapped into range as 26.7. Roll
    // status 'M' turns the whole tilt group yellow.
    hpr(1023, 'N', 125, 'N', -3333, 'M');
    QCOMPARE(text("headingValue"), QString("102.3"));
    QCOMPARE(text("headingPoint"), QString("E"));
    QCOMPARE(m_window->headingIndicator()->heading(), 102.8);
    QCOMPARE(text("pitchValue"), QString("12.5"));
    // The roll the indicator holds: -333.3 wraps to 26.7.
    QCOMPARE(text("rollValue"), QString("26.7"));
    QCOMPARE(colour("headingValue"), QColor(0, 0, 128));
    // A warning on roll colours the tilt group.
    QCOMPARE(colour("rollCaption"), QColor(255, 255, 0));

    // Heading status 'O' turns the heading group yellow, while pitch with status 'N' stays navy.
    hpr(3597, 'O', 0, 'N', 0, 'N');
    QCOMPARE(m_window->headingIndicator()->heading(), 359.7);
    QCOMPARE(colour("headingPoint"), QColor(255, 255, 0));
    QCOMPARE(colour("pitchValue"), QColor(0, 0, 128));

    // Mils: 1600 is east.
    m_link->unit().angleUnits = kAngleMils;
    hpr(1600, 'N', 0, 'N', 0, 'N');
    QCOMPARE(text("headingValue"), QString("90.0"));
    QCOMPARE(text("headingPoint"), QString("E"));
    test::shoot(m_area.get(), "live-display");
}

void LiveDisplayWindowTest::pitchAlarm()
{
    open();
    hpr(900, 'M', 12, 'N', 34, 'N');
    // Pitch status 'L' blanks the heading labels and puts red *** in both pitch and roll.
    hpr(900, 'M', 400, 'L', 34, 'N');
    QCOMPARE(text("headingValue"), QString());
    QCOMPARE(text("headingPoint"), QString());
    QCOMPARE(text("pitchValue"), QString("***"));
    QCOMPARE(text("rollValue"), QString("***"));
    QCOMPARE(colour("pitchCaption"), QColor(255, 0, 0));
    QCOMPARE(colour("rollValue"), QColor(255, 0, 0));
    // The heading keeps its own colour.
    QCOMPARE(colour("headingCaption"), QColor(255, 255, 0));
    // The indicator keeps the last good attitude.
    QCOMPARE(m_window->attitudeIndicator()->pitch(), 1.2);

    // Heading status 'P' shows a red *** for heading, and pitch recovers to 1.2 from 12 tenths.
    hpr(900, 'P', 12, 'N', 34, 'N');
    QCOMPARE(text("headingValue"), QString("***"));
    QCOMPARE(colour("headingValue"), QColor(255, 0, 0));
    QCOMPARE(text("pitchValue"), QString("1.2"));
}

void LiveDisplayWindowTest::hprRateOnWhileOpen()
{
    // The fake starts with the HPR rate at 0. Opening must read it and then write 300, and closing
    // must write 0 back.
    m_link->fake().rates[tarsel::NMEA_HPR] = 0;
    m_link->fake().calls.clear();
    open();
    QCOMPARE(m_link->fake().calls, (std::vector<std::string>{"GetNmeaRate 3", "PutNmeaRate 3 300"}));
    QCOMPARE(m_link->unit().rate(NmeaType::HPR), 300L);
    m_link->fake().calls.clear();
    m_window->subWindow()->close();
    QCOMPARE(m_link->fake().calls, (std::vector<std::string>{"PutNmeaRate 3 0"}));
    QVERIFY(!m_frame->windows.has(kWinLiveDisplay));

    // Sentences after closing go nowhere.
    hpr(900, 'N', 0, 'N', 0, 'N');
    // No message box appears, so the closed window no longer handles sentences.
    QCOMPARE(m_link->m_boxes.count(), std::size_t(0));
}

void LiveDisplayWindowTest::strobeWarningFollowsTheMode()
{
    // Stop mode makes the strobe warning visible as soon as the window opens.
    m_link->unit().operatingMode = kModeStop;
    open();
    auto* warning = m_window->findChild<QLabel*>("strobeWarning");
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QString("Compass is in STROBE mode"));
    QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    CommandStates run;
    run.strobeChecked = false;
    // A command-state update with strobeChecked false hides the warning without reopening the
    // window.
    m_window->commandStatesChanged(run);
    QVERIFY(!warning->isVisible());
}

void LiveDisplayWindowTest::noDataAfterTwoSecondsClearsWithTheNextSentence()
{
    open();
    hpr(900, 'N', 0, 'N', 0, 'N');
    // At 1999 ms after the last sentence the data still counts as live. At 2000 ms both indicators
    // switch to no-data and the value turns grey.
    m_clock.advance(1999);
    m_window->checkForData();
    QVERIFY(!m_window->headingIndicator()->noData());
    m_clock.advance(1);
    m_window->checkForData();
    QVERIFY(m_window->headingIndicator()->noData());
    QVERIFY(m_window->attitudeIndicator()->noData());
    QCOMPARE(colour("headingValue"), QColor(128, 128, 128));
    test::shoot(m_area.get(), "live-display-no-data");

    // The next sentence alone clears the no-data state and restores the navy colour.
    hpr(910, 'N', 0, 'N', 0, 'N');
    QVERIFY(!m_window->headingIndicator()->noData());
    QVERIFY(!m_window->attitudeIndicator()->noData());
    QCOMPARE(colour("headingValue"), QColor(0, 0, 128));
    QCOMPARE(text("headingValue"), QString("91.0"));
}

void LiveDisplayWindowTest::fontsScaleWithTheWindow()
{
    open();
    const QSize size = m_window->defaultSize();
    // Font sizes come from the window size: at the default size the heading value is about 13.8
    // pt.
    QVERIFY(qAbs(m_window->findChild<QLabel*>("headingValue")->font().pointSizeF() - 13.8) < 0.05);
    m_window->subWindow()->resize(m_window->subWindow()->width(), m_window->subWindow()->height() * 2);
    const double doubled = m_window->findChild<QLabel*>("headingValue")->font().pointSizeF();
    QVERIFY2(doubled > 20, qPrintable(QString::number(doubled)));
    const double close = m_window->findChild<QPushButton*>("close")->font().pointSizeF();
    // The close button's font stays at a fixed ratio to the heading value's font after resizing.
    QVERIFY(qAbs(close - doubled * 26.57142857 / 32.30769) < 0.01);
    Q_UNUSED(size);
}

void LiveDisplayWindowTest::compassGoneWhileOpen()
{
    open();
    // Both answers for the HPR rate parameter time out, so the switch-off write on close fails.
    // Clearing the boxes first leaves only the report from the close.
    m_link->fake().parameterResults[tarsel::ID_cHPRrateIndex] = {tarsel::TUNE_TIMEOUT, tarsel::TUNE_TIMEOUT};
    m_link->m_boxes.clear();
    m_window->subWindow()->close();
    QVERIFY(!m_frame->windows.has(kWinLiveDisplay));
    // The display switched HPR on; a compass that went away says so once.
    QCOMPARE(m_link->m_boxes.count(), std::size_t(1));
    // Exactly one report appears, titled with the HPR rate write error and followed by the timeout
    // text.
    QCOMPARE(m_link->m_boxes.last().text, std::string("Error writing HPR Rate\nError:  Timeout"));
    // Nothing pretends the compass was switched off.
    QCOMPARE(m_link->unit().rate(NmeaType::HPR), 300L);
}

QTEST_MAIN(LiveDisplayWindowTest)
#include "live_display_window_test.moc"
