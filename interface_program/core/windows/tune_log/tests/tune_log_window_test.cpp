// The tune log window over a tune log in a private home: the heading line,
// the handover at the size limit, New Log File, and a missing log.

#include <QCheckBox>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <chrono>

#include "core/config/startup_settings.h"
#include "core/logs/log_files.h"
#include "core/testing/link_fixture.h"
#include "core/testing/shoot.h"
#include "core/testing/test_files.h"
#include "core/testing/test_frame.h"
#include "core/windows/tune_log/tune_log_window.h"

using namespace vantor;

namespace {

// Tests TuneLogWindow over a TuneLog kept in the TestFrame's data directory under "LogFiles".
// change() writes one entry with old value "1" and new value "2"; the tests read the list rows,
// the tooltip naming the current file and the file itself. kHeading is the five-column heading
// given to each log, and kHeadingRow is the same heading as one tab-joined list row. The cases
// cover the heading and column widths, the handover to a new file at the size limit, the New Log
// File button and a window without a log.
const TuneLogHeading kHeading{"----- Date/Time -----", "-- Parameter --", "-- Old --", "-- New --", "-- Result --"};
const QString kHeadingRow = "----- Date/Time -----\t-- Parameter --\t-- Old --\t-- New --\t-- Result --";

}  // namespace

class TuneLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void collectsChangesUnderTheHeading();
    void handsOverAtTheSizeLimit();
    void newLogFile();
    void withoutALog();

private:
    TuneLogWindow* open(TuneLog* log);
    // Each entry has old "1", new "2", the fixed time m_when and an empty fifth argument.
    void change(const std::string& setting) { m_log->write(setting, "1", "2", m_when, "", true); }
    QString line(int row) const { return m_window->model().index(row).data().toString(); }
    int rows() const { return m_window->model().rowCount(); }
    QString tip(const std::filesystem::path& p) const
    {
        // The caption and the path with nothing between them.
        return QString("Contents of current log file:") + QString::fromStdString(p.string());
    }

    std::unique_ptr<test::LinkFixture> m_link;  // texts, boxes, state
    std::unique_ptr<test::TestFrame> m_frame;
    std::unique_ptr<TuneLog> m_log;
    std::unique_ptr<QMdiArea> m_area;
    // Taken once, so every entry in a test shares the same time.
    std::chrono::system_clock::time_point m_when = std::chrono::system_clock::now();
    TuneLogWindow* m_window = nullptr;
};

void TuneLogWindowTest::init()
{
    m_link = std::make_unique<test::LinkFixture>();
    m_frame = std::make_unique<test::TestFrame>();
    // A 100,000,000-byte limit, so no handover happens in the other tests.
    m_log = std::make_unique<TuneLog>(m_frame->configFile, m_frame->home.dataDir() / "LogFiles", kHeading, 100000000);
    QVERIFY(m_log->open(false));
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 500);
    m_area->show();
}

void TuneLogWindowTest::cleanup()
{
    m_area.reset();
    m_window = nullptr;
    // Reset after the area so that the window's destructor can still detach from a live log.
    m_log.reset();
}

TuneLogWindow* TuneLogWindowTest::open(TuneLog* log)
{
    m_window = new TuneLogWindow(*m_frame, m_link->m_messages, m_link->m_state, m_link->m_settings, log);
    QMdiSubWindow* sub = m_area->addSubWindow(m_window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_window->load(sub);
    // Kept hidden, as the window is loaded with the main window; the screenshot test shows it.
    sub->hide();
    return m_window;
}

void TuneLogWindowTest::collectsChangesUnderTheHeading()
{
    // These flags are expected as the ticked state of the two check boxes.
    m_link->m_settings.tuneLogFlags = kLogShowLatest | kLogEnlargeFonts;
    open(m_log.get());
    QVERIFY(m_frame->windows.has(kWinTuneLog));
    QCOMPARE(m_window->windowTitle(), QString("Tune Log File"));
    QCOMPARE(m_window->toolTip(), tip(m_log->path()));
    QVERIFY(!m_window->findChild<QCheckBox*>("logAll"));
    QVERIFY(m_window->findChild<QCheckBox*>("showLatest")->isChecked());
    QVERIFY(m_window->findChild<QCheckBox*>("enlargeFonts")->isChecked());
    QCOMPARE(m_window->list()->palette().color(QPalette::Base), QColor(192, 255, 255));
    // Not read back from the file: empty until the first change.
    QCOMPARE(rows(), 0);
    change("Output Mode");
    change("A setting named at length");
    // The heading is written with the first change, so two changes give three rows.
    QCOMPARE(rows(), 3);
    QCOMPARE(line(0), kHeadingRow);
    // Columns are padded: the setting to 20 characters, the values to 10.
    QVERIFY(line(1).contains("\tOutput Mode         \t1         \t2         \t"));
    // Cut to 20 characters, in the list as in the file.
    QVERIFY(line(2).contains("\tA setting named at l\t"));
    QVERIFY(test::readFile(m_log->path()).find("\tA setting named at l\t") != std::string::npos);
    // With showLatest the newest row is selected.
    QCOMPARE(m_window->list()->currentIndex().row(), 2);

    m_window->subWindow()->show();
    test::shoot(m_area.get(), "tune_log");
    // Closing only hides the sub-window; the window keeps collecting changes.
    m_window->close();
    QVERIFY(m_window->subWindow()->isHidden());
    change("Damping");
    QCOMPARE(rows(), 4);
}

void TuneLogWindowTest::handsOverAtTheSizeLimit()
{
    // A 200-byte limit that two entries go past.
    m_log = std::make_unique<TuneLog>(m_frame->configFile, m_frame->home.dataDir() / "LogFiles", kHeading, 200);
    QVERIFY(m_log->open(false));
    open(m_log.get());
    const std::filesystem::path first = m_log->path();
    change("Output Mode");
    change("Damping");  // the file now holds 240 bytes, above the limit
    QCOMPARE(rows(), 3);
    // The third change goes to a new file, because the file is already over the limit.
    change("Deviation");
    // The next file, its heading, and the list starting over with it.
    QVERIFY(m_log->path() != first);
    QCOMPARE(m_window->toolTip(), tip(m_log->path()));
    // The list restarts with the new file: its heading and the one change.
    QCOMPARE(rows(), 2);
    QCOMPARE(line(0), kHeadingRow);
    QVERIFY(line(1).contains("Deviation"));
    QVERIFY(test::readFile(m_log->path()).starts_with("----- Date/Time -----"));
}

void TuneLogWindowTest::newLogFile()
{
    open(m_log.get());
    change("Output Mode");
    const std::filesystem::path first = m_log->path();
    // Answers the confirmation box before it opens.
    m_link->m_boxes.answer(MessageAnswer::Yes);
    m_window->findChild<QPushButton*>("newLogFile")->click();
    QCOMPARE(m_link->m_boxes.last().text,
             std::string("Are you sure that you want to close the current log file and open a new one?"));
    QVERIFY(m_log->path() != first);
    // The log counter in the config moves to 2 with the new file.
    QCOMPARE(m_frame->configFile.read("Application", "CurrentTuneLog"), std::string("2"));
    QCOMPARE(m_window->toolTip(), tip(m_log->path()));
    // Empty until the next change writes the heading into the new file.
    QCOMPARE(rows(), 0);
    change("Damping");
    QCOMPARE(line(0), kHeadingRow);
    QCOMPARE(rows(), 2);
}

void TuneLogWindowTest::withoutALog()
{
    // With no log the button does nothing, even after Yes.
    open(nullptr);
    QCOMPARE(rows(), 0);
    m_link->m_boxes.answer(MessageAnswer::Yes);
    m_window->findChild<QPushButton*>("newLogFile")->click();
    QCOMPARE(rows(), 0);
}

QTEST_MAIN(TuneLogWindowTest)
#include "tune_log_window_test.moc"
