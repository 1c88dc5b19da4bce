// The communication log window on a scripted compass: what it reads back
// from the file, what it collects while hidden, its boxes and buttons.

#include <QCheckBox>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/shell/command_states.h"
#include "core/testing/link_fixture.h"
#include "core/testing/shoot.h"
#include "core/testing/test_files.h"
#include "core/testing/test_frame.h"
#include "core/windows/comm_log/comm_log_window.h"

using namespace vantor;

// Qt Test runs each private slot as a test, with init before it and cleanup after it. Helpers find
// the check boxes and buttons by object name and read the list through the window's model.
class CommLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsTheFileAndItsBoxes();
    void collectsWhileHidden();
    void listKeepsTheNewest5440();
    void reloadReadsTheTailOfALongFile();
    void showMostRecentEntry();
    void logAllSentences();
    void clearDisplayAsksAndKeepsTheFile();
    void newLogFile();
    void newLogFileThatCannotBeCreated();

private:
    CommLogWindow* open(bool shown = true);
    QCheckBox* box(const char* name) { return m_window->findChild<QCheckBox*>(name); }
    QPushButton* button(const char* name) { return m_window->findChild<QPushButton*>(name); }
    QString line(int row) const { return m_window->model().index(row).data().toString(); }
    int rows() const { return m_window->model().rowCount(); }

    std::unique_ptr<test::LinkFixture> m_link;
    std::unique_ptr<test::TestFrame> m_frame;
    std::unique_ptr<QMdiArea> m_area;
    CommLogWindow* m_window = nullptr;
};

// Each test gets a freshly connected link fixture, a new frame and a shown 900 × 600 MDI area, so
// files, settings and message-box answers never carry over.
void CommLogWindowTest::init()
{
    m_link = std::make_unique<test::LinkFixture>();
    QVERIFY(m_link->connect());
    m_frame = std::make_unique<test::TestFrame>();
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 600);
    m_area->show();
}

// Destroying the area destroys the sub-window and the window it owns. This happens before init
// replaces the frame and fixture that the window holds references to.
void CommLogWindowTest::cleanup()
{
    m_area.reset();
    m_window = nullptr;
}

// load() is called before the sub-window is shown or hidden, so the file is read and the boxes are
// set whether or not the window is visible. WA_DeleteOnClose is set on the sub-window.
CommLogWindow* CommLogWindowTest::open(bool shown)
{
    m_window = new CommLogWindow(*m_frame, m_link->m_messages, m_link->m_state, m_link->m_settings, m_link->m_link,
                                 m_link->m_log);
    QMdiSubWindow* sub = m_area->addSubWindow(m_window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_window->load(sub);
    if (shown)
        sub->show();
    else
        sub->hide();
    return m_window;
}

void CommLogWindowTest::loadsTheFileAndItsBoxes()
{
    // The flags are set before opening so the load starts with showLatest checked and the last row
    // selected. The line written before opening must be the last one read back.
    m_link->m_settings.logFlags = kLogShowLatest;
    m_link->m_log.write("Send:\t#X?");
    open();
    QVERIFY(m_frame->windows.has(kWinCommLog));
    QCOMPARE(m_window->windowTitle(), QString("Vantor Interface Comm Log File"));
    QCOMPARE(m_window->toolTip(),
             QString("Contents of current log file:") + QString::fromStdString(m_link->m_log.path().string()));
    // What the file holds, from its opening date line to the last exchange.
    QCOMPARE(line(0), QString("=== D ==="));
    QCOMPARE(line(rows() - 1), QString("Send:\t#X?"));
    QVERIFY(rows() > 2);
    QVERIFY(!box("logAll")->isChecked());
    QVERIFY(box("showLatest")->isChecked());
    QVERIFY(!box("enlargeFonts")->isChecked());
    QVERIFY(box("logAll")->isEnabled());
    QCOMPARE(m_window->list()->currentIndex().row(), rows() - 1);
    QCOMPARE(m_window->list()->palette().color(QPalette::Base), QColor(255, 255, 192));
    QCOMPARE(button("newLogFile")->toolTip(), QString("Close the currently open log file and open a new log file"));
    test::shoot(m_area.get(), "comm_log");
}

void CommLogWindowTest::collectsWhileHidden()
{
    // Loaded but hidden, the window still collects lines: one write holding two CRLF-separated
    // sentences adds two rows.
    open(false);
    const int before = rows();
    m_link->m_log.write("Rx:\t$HCHDG,1.0,,,,*00\r\nRx:\t$HCHDT,1.0,T*00\r\n");
    QCOMPARE(rows(), before + 2);
    // Closing only hides; the lines written meanwhile are there when shown again.
    m_window->subWindow()->show();
    m_window->close();
    QVERIFY(m_window->subWindow()->isHidden());
    QVERIFY(m_frame->windows.has(kWinCommLog));
    m_link->m_log.write("Send:\t#Y?");
    m_window->subWindow()->show();
    QCOMPARE(rows(), before + 3);
    QCOMPARE(line(rows() - 1), QString("Send:\t#Y?"));
    // Blank pieces of a text add no rows.
    m_link->m_log.write("\r\n\r\nA\r\n\r\n");
    QCOMPARE(line(rows() - 1), QString("A"));
    QCOMPARE(rows(), before + 4);
}

void CommLogWindowTest::listKeepsTheNewest5440()
{
    open();
    m_window->clearLines();
    for (int i = 1; i <= 5440; ++i)
        m_link->m_log.write("line " + std::to_string(i));
    QCOMPARE(rows(), 5440);
    QCOMPARE(line(0), QString("line 1"));
    m_link->m_log.write("line 5441");
    QCOMPARE(rows(), 5440);
    QCOMPARE(line(0), QString("line 2"));
    QCOMPARE(line(5439), QString("line 5441"));
}

void CommLogWindowTest::reloadReadsTheTailOfALongFile()
{
    // 6000 lines sit in the file before opening, and the load keeps the last 5440. That is 6000 −
    // 5440 + 1 = 561, so row 0 is "Rx:\t561" and row 5439 is "Rx:\t6000".
    for (int i = 1; i <= 6000; ++i)
        m_link->m_log.write("Rx:\t" + std::to_string(i));
    open();
    QCOMPARE(rows(), 5440);
    QCOMPARE(line(5439), QString("Rx:\t6000"));
    QCOMPARE(line(0), QString("Rx:\t561"));
    // Not showing the most recent entry: the first line is selected.
    QCOMPARE(m_window->list()->currentIndex().row(), 0);
    // Once load returns, the log's reloading flag is cleared again.
    QVERIFY(!m_link->m_log.reloading);
}

void CommLogWindowTest::showMostRecentEntry()
{
    open();
    // LogCode is the decimal sum of the flag bits: showLatest alone gives 2, adding enlargeFonts
    // gives 2 + 4 = 6, and removing showLatest again leaves 4.
    box("showLatest")->click();
    QCOMPARE(m_link->m_settings.logFlags, kLogShowLatest);
    QCOMPARE(m_frame->configFile.read("Application", "LogCode"), std::string("2"));
    m_link->m_log.write("newest");
    QCOMPARE(m_window->list()->currentIndex().data().toString(), QString("newest"));
    box("enlargeFonts")->click();
    QCOMPARE(m_frame->configFile.read("Application", "LogCode"), std::string("6"));
    box("showLatest")->click();
    QCOMPARE(m_frame->configFile.read("Application", "LogCode"), std::string("4"));
    // With showLatest off, a new line leaves the selection on row 0.
    m_window->list()->setCurrentIndex(m_window->model().index(0));
    m_link->m_log.write("newer still");
    QCOMPARE(m_window->list()->currentIndex().row(), 0);
}

void CommLogWindowTest::logAllSentences()
{
    open();
    // Log-all is bit 1 of LogCode, and each click is passed on to the compass's LogAll state.
    box("logAll")->click();
    QCOMPARE(m_link->m_settings.logFlags, kLogAllSentences);
    QCOMPARE(m_frame->configFile.read("Application", "LogCode"), std::string("1"));
    QVERIFY(m_link->fake().LogAll());
    box("logAll")->click();
    QVERIFY(!m_link->fake().LogAll());
    QCOMPARE(m_frame->configFile.read("Application", "LogCode"), std::string("0"));

    // Only while the link is up.
    CommandStates states;
    states.logAllBox = false;
    m_window->commandStatesChanged(states);
    QVERIFY(!box("logAll")->isEnabled());
    states.logAllBox = true;
    m_window->commandStatesChanged(states);
    QVERIFY(box("logAll")->isEnabled());
}

void CommLogWindowTest::clearDisplayAsksAndKeepsTheFile()
{
    open();
    const int before = rows();
    const std::string file = test::readFile(m_link->m_log.path());
    // The prepared answer No must leave the rows alone. Yes empties the list, while the file's
    // bytes stay exactly as they were read before.
    m_link->m_boxes.answer(MessageAnswer::No);
    button("clearDisplay")->click();
    QCOMPARE(m_link->m_boxes.last().text,
             std::string("Are you sure that you want to clear the log display?\n\nThe log file will NOT be cleared."));
    QCOMPARE(m_link->m_boxes.last().icon, MessageIcon::Question);
    QCOMPARE(rows(), before);
    m_link->m_boxes.answer(MessageAnswer::Yes);
    button("clearDisplay")->click();
    QCOMPARE(rows(), 0);
    QCOMPARE(test::readFile(m_link->m_log.path()), file);
}

void CommLogWindowTest::newLogFile()
{
    open();
    const std::filesystem::path first = m_link->m_log.path();
    // Refusing the question keeps the same file open.
    m_link->m_boxes.answer(MessageAnswer::No);
    button("newLogFile")->click();
    QCOMPARE(m_link->m_log.path(), first);

    m_link->m_boxes.answer(MessageAnswer::Yes);
    button("newLogFile")->click();
    const std::filesystem::path second = m_link->m_log.path();
    QVERIFY(second != first);
    QVERIFY(m_link->m_log.isOpen());
    QCOMPARE(m_window->toolTip(), QString("Contents of current log file:") + QString::fromStdString(second.string()));
    // The old file got its closing line; the list shows the new file alone.
    const std::string old = test::readFile(first);
    // The old file's last line is the closing date line with CRLF, and the list restarts with the
    // new file's opening line only.
    QVERIFY(old.ends_with("=== D ===\r\n"));
    QCOMPARE(rows(), 1);
    QCOMPARE(line(0), QString("=== D ==="));
    m_link->m_log.write("after");
    QCOMPARE(line(1), QString("after"));
    QVERIFY(test::readFile(second).ends_with("after\r\n"));
}

void CommLogWindowTest::newLogFileThatCannotBeCreated()
{
    open();
    // The next file's name taken by a directory: the log cannot be opened.
    m_link->m_config.write("Application", "NextLog", "4");
    const std::filesystem::path blocked = m_link->m_log.path().parent_path() / "Vantor32-4.log";
    std::filesystem::create_directories(blocked / "x");
    m_link->m_boxes.answer(MessageAnswer::Yes);
    button("newLogFile")->click();
    QVERIFY(!m_link->m_log.isOpen());
    // Only the first 26 characters are compared, which is exactly the sentence "Unable to create
    // log file.".
    QCOMPARE(m_link->m_boxes.last().text.substr(0, 26), std::string("Unable to create log file."));
    QCOMPARE(rows(), 0);
    // The failure also makes the host refresh at least once.
    QVERIFY(m_link->m_host.refreshes > 0);
    // Writing to a closed log is harmless.
    m_link->m_log.write("dropped");
    QCOMPARE(rows(), 0);
}

// Creates the Qt application and runs every private slot of the class.
QTEST_MAIN(CommLogWindowTest)
#include "comm_log_window_test.moc"
