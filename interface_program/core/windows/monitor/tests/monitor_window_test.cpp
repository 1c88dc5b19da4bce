// The NMEA monitor on a scripted compass: panels filled by sentences and
// queries, rates, the measured rate and age, and the query buttons.

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/capture/capture_control.h"
#include "core/shell/command_states.h"
#include "core/testing/link_fixture.h"
#include "core/testing/shoot.h"
#include "core/testing/test_frame.h"
#include "core/windows/monitor/monitor_window.h"

using namespace vantor;

namespace {

// Capture as the monitor sees it: records what it is handed.
struct RecordingCapture final : CaptureControl {
    // Tests MonitorWindow on a scripted compass, inside an MDI area, with a TestFrame, a manual
    // clock starting at 50,000 ms and RecordingCapture, which only records the type of each
    // queried sentence it is handed. init connects a fresh LinkFixture and clears the recorded
    // types, open() builds the window, puts it in a sub-window and loads it, and cleanup deletes
    // the area and the window with it. Sentences arrive through the fake site's event sink,
    // queries through the buttons or query(). Boxes, labels and buttons are looked up by object
    // name, such as "HDG_0", "XDR_rate" or "HPR_query".
    bool startCapture() override { return false; }
    void stopCapture() override {}
    bool isCapturing() const override { return false; }
    void captureQueried(const SentenceData& data) override { queried.push_back(typeOf(data)); }
    void addObserver(CaptureObserver*) override {}
    void removeObserver(CaptureObserver*) override {}
    void entriesChanged() override {}
    std::vector<NmeaType> queried;
};

}  // namespace

class MonitorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void panelsAndRates();
    void sentencesFillThePanels_data();
    void sentencesFillThePanels();
    void everySecondSentenceAbove120();
    void queryFillsThePanelAndCaptures();
    void queryThatTimesOut();
    void measuredRateAndAge();
    void queryButtonsFollowTheConnection();

private:
    MonitorWindow* open();
    QString box(const char* name) { return m_window->findChild<QLineEdit*>(name)->text(); }
    QString label(const QString& name) { return m_window->findChild<QLabel*>(name)->text(); }
    QPushButton* button(const char* name) { return m_window->findChild<QPushButton*>(name); }
    // The event interface the fake compass fires sentences into; the monitor receives them from
    // there.
    tarsel::ITarselEvents& events() { return *m_link->fake().site.events; }

    std::unique_ptr<test::LinkFixture> m_link;
    std::unique_ptr<test::TestFrame> m_frame;
    std::unique_ptr<QMdiArea> m_area;
    RecordingCapture m_capture;
    // Time moves only through advance(), so ages and rates are exact.
    platform::ManualClock m_clock{50'000};
    // Owned by its sub-window in m_area; set to null in cleanup once the area is destroyed.
    MonitorWindow* m_window = nullptr;
};

void MonitorWindowTest::init()
{
    m_link = std::make_unique<test::LinkFixture>();
    QVERIFY(m_link->connect());
    m_frame = std::make_unique<test::TestFrame>();
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1100, 900);
    m_area->show();
    // m_capture outlives each test, so its record is cleared here.
    m_capture.queried.clear();
}

void MonitorWindowTest::cleanup()
{
    // Destroying the area deletes the sub-window and the window inside it.
    m_area.reset();
    m_window = nullptr;
}

MonitorWindow* MonitorWindowTest::open()
{
    m_window = new MonitorWindow(*m_frame, m_link->m_messages, m_link->m_link, m_link->m_state, m_capture, m_clock);
    QMdiSubWindow* sub = m_area->addSubWindow(m_window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // load() is given the sub-window after the window has been placed in it.
    m_window->load(sub);
    sub->show();
    return m_window;
}

void MonitorWindowTest::panelsAndRates()
{
    open();
    QVERIFY(m_frame->windows.has(kWinNmeaMonitor));
    QCOMPARE(m_window->windowTitle(), QString("NMEA Sentences"));
    // The factory compass sends HDG at 60 and XDR at 30 per minute.
    QCOMPARE(label("HDG_rate"), QString("60"));
    QCOMPARE(label("XDR_rate"), QString("30"));
    QCOMPARE(label("HPR_rate"), QString("0"));
    QCOMPARE(m_window->findChild<QFrame*>("panelHDG")->toolTip(),
             QString("Latest Heading, Deviation, Variation sentence"));
    QCOMPARE(m_window->findChild<QLineEdit*>("RCD_9")->toolTip(), QString("Latest Raw Compass Data sentence"));
    QCOMPARE(button("HPR_query")->text(), QString("Query"));
    QCOMPARE(button("HPR_query")->toolTip(), QString("Request an NMEA sentence of this type"));
    // The Ascii panel has no query button, matching its spec without a query error.
    QVERIFY(!m_window->findChild<QPushButton*>("Ascii_query"));

    // A rate written elsewhere (the live display, the tune window) shows at once.
    QVERIFY(m_link->m_link.changeRate(0, NmeaType::HPR, TextId::WriteHprRateFailed, 300));
    QCOMPARE(label("HPR_rate"), QString("300"));
    test::shoot(m_area.get(), "monitor");
}

void MonitorWindowTest::sentencesFillThePanels_data()
{
    QTest::addColumn<int>("angleUnits");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("boxes");
    // Columns: the angle units, the sentence to fire, the box-name prefix and the expected text of
    // each box in order.
    QTest::newRow("XDR without Mag T") << kAngleDegrees << "XDR" << "XDR"
                                       << QStringList{"-5.2", "3.1", "100", "-200", "300", ""};
    QTest::newRow("HPR pitch alarm") << kAngleDegrees << "HPR" << "HPR"
                                     << QStringList{"90.5", "N", "", "L", "12.5", "N"};
    // A heading of 9999 shows as "---.-".
    QTest::newRow("Ascii without heading") << kAngleDegrees << "Ascii" << "Ascii" << QStringList{"---.-"};
    // In mils the CCD heading shows raw: 1600 stays "1600".
    QTest::newRow("CCD in mils: raw heading") << kAngleMils << "CCD" << "CCD"
                                              << QStringList{"1", "2", "3", "4", "5", "6", "1600"};
    // In mils HDG shows tenths: 1600 becomes "160.0", and the deviation -5 and variation 20 become
    // "0.5" "W" and "2.0" "E".
    QTest::newRow("HDG in mils: tenths") << kAngleMils << "HDG" << "HDG" << QStringList{"160.0", "0.5", "W", "2.0", "E"};
    // Sentence values 1 to 10 land as 1, 2, 5, 6, 7, 3, 4, 8, 9, 10: values 3 and 4 fill boxes 5
    // and 6.
    QTest::newRow("RCD in panel order") << kAngleDegrees << "RCD" << "RCD"
                                        << QStringList{"1", "2", "5", "6", "7", "3", "4", "8", "9", "10"};
}

void MonitorWindowTest::sentencesFillThePanels()
{
    QFETCH(int, angleUnits);
    QFETCH(QString, sentence);
    QFETCH(QString, prefix);
    QFETCH(QStringList, boxes);
    // Set before the window opens and before the sentence is fired.
    m_link->unit().angleUnits = angleUnits;
    open();
    if (sentence == "XDR")
        events().XDR(-52, 31, 100, -200, 300, 400, 31);
    else if (sentence == "HPR")
        events().HPR(905, 'N', -300, 'L', 125, 'N');
    else if (sentence == "Ascii")
        events().ASCII(9999);
    else if (sentence == "CCD")
        events().CCD(1, 2, 3, 4, 5, 6, 1600, 0);
    else if (sentence == "HDG")
        events().HDG(1600, -5, 20, 0);
    else if (sentence == "RCD")
        events().RCD(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    // Boxes are named prefix_index, e.g. "HDG_0".
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(box(qPrintable(QString("%1_%2").arg(prefix).arg(i))), boxes[i]);
}

void MonitorWindowTest::everySecondSentenceAbove120()
{
    open();
    m_link->unit().setRate(NmeaType::HDG, 300);
    events().HDG(100, 0, 0, 0);
    events().HDG(200, 0, 0, 0);
    // At 300 per minute the 100 shows and the 200 is skipped, so the box still reads 10.0; then
    // 300 shows.
    QCOMPARE(box("HDG_0"), QString("10.0"));
    events().HDG(300, 0, 0, 0);
    QCOMPARE(box("HDG_0"), QString("30.0"));
    m_link->unit().setRate(NmeaType::HDG, 120);
    events().HDG(400, 0, 0, 0);
    // At 120 per minute every sentence shows: 400, then 500.
    QCOMPARE(box("HDG_0"), QString("40.0"));
    events().HDG(500, 0, 0, 0);
    QCOMPARE(box("HDG_0"), QString("50.0"));
}

void MonitorWindowTest::queryFillsThePanelAndCaptures()
{
    open();
    // The last field, 'O', is expected to reach box 5 unchanged.
    m_link->fake().queryValues[tarsel::NMEA_HPR] = {905, 'N', 12, 'N', -34, 'O'};
    QTest::mouseClick(button("HPR_query"), Qt::LeftButton);
    QCOMPARE(box("HPR_0"), QString("90.5"));
    QCOMPARE(box("HPR_5"), QString("O"));
    // A successful query is handed to capture once.
    QCOMPARE(m_capture.queried, (std::vector<NmeaType>{NmeaType::HPR}));
    QVERIFY(button("HPR_query")->isEnabled());
    QCOMPARE(m_frame->noticeClosings, 1);
    // The query resets the arrival age.
    QVERIFY(label("HPR_arrival").contains("0.0 s ago"));
    QCOMPARE(m_link->m_boxes.count(), std::size_t(0));
}

void MonitorWindowTest::queryThatTimesOut()
{
    open();
    // The box is filled first so that the clearing by the failed query can be seen.
    events().XDR(-52, 31, 100, -200, 300, 400, 63);
    QCOMPARE(box("XDR_0"), QString("-5.2"));
    m_link->fake().queryResults[tarsel::NMEA_XDR] = {tarsel::TUNE_TIMEOUT};
    QTest::mouseClick(button("XDR_query"), Qt::LeftButton);
    // A timed-out query empties all six XDR boxes.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(box(qPrintable(QString("XDR_%1").arg(i))), QString());
    QCOMPARE(m_link->m_boxes.count(), std::size_t(1));
    QCOMPARE(m_link->m_boxes.last().text, std::string("Error requesting XDR Sentence\nError:  Timeout"));
    QCOMPARE(m_link->m_boxes.last().icon, MessageIcon::Warning);
    // A timeout gives a warning box but no log entry.
    QVERIFY(m_link->logText().find("Error requesting XDR Sentence") == std::string::npos);
    // Nothing from a failed query is handed to capture.
    QVERIFY(m_capture.queried.empty());
    QVERIFY(button("XDR_query")->isEnabled());
    // A failed query leaves all query buttons enabled.
    QVERIFY(button("HDG_query")->isEnabled());
}

void MonitorWindowTest::measuredRateAndAge()
{
    open();
    QCOMPARE(label("HDT_arrival"), QString("no sentence yet"));
    m_link->unit().setRate(NmeaType::HDT, 300);
    // Fifty sentences 200 ms apart cover ten seconds: 300 per minute.
    for (int i = 0; i < 50; ++i) {
        events().HDT(10, 0);
        m_clock.advance(200);
    }
    // Called directly so that the labels read the manual clock as it stands now.
    m_window->refreshArrivals();
    // The clock was advanced after the last sentence, so its age is 0.2 s.
    QCOMPARE(label("HDT_arrival"), QString("measured 300/min, 0.2 s ago"));
    m_clock.advance(30'000);
    m_window->refreshArrivals();
    // No sentence in the last ten seconds gives 0; the age of 30,200 ms reads as 30 s.
    QCOMPARE(label("HDT_arrival"), QString("measured 0/min, 30 s ago"));
    // The rate label reads 0 as well, though the unit's rate was set to 300.
    QCOMPARE(label("HDT_rate"), QString("0"));
}

void MonitorWindowTest::queryButtonsFollowTheConnection()
{
    open();
    QVERIFY(button("CCD_query")->isEnabled());
    CommandStates off;
    off.queryButtons = false;
    // Turning queryButtons off disables all six query buttons.
    m_window->commandStatesChanged(off);
    for (const char* name : {"HDG_query", "XDR_query", "RCD_query", "HDT_query", "HPR_query", "CCD_query"})
        QVERIFY(!button(name)->isEnabled());
    // The compass gone: a query says so and the window stays open.
    m_link->m_link.takeDown();
    // Called directly because the button is disabled.
    m_window->query(NmeaType::HDG);
    QCOMPARE(m_link->m_boxes.last().text, std::string("Error requesting HDG Sentence\nError:  No IO Object"));
    QVERIFY(m_frame->windows.has(kWinNmeaMonitor));
}

QTEST_MAIN(MonitorWindowTest)
#include "monitor_window_test.moc"
