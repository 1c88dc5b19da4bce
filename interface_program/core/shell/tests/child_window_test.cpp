// The child-window base on its own: a window built from a stand-in frame and
// the texts alone, as every window's test can build it.

#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "core/config/window_placement.h"
#include "core/shell/child_window.h"
#include "core/testing/test_frame.h"
#include "core/texts/messages.h"
#include "core/texts/text_store.h"

using namespace vantor;

class ChildWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void placementAndBitWithoutAProgram();
    void escClosesAndAClickClosesTheNotice();

private:
    // Builds the monitor's placeholder into its sub-window, as ChildWindows::open does.
    ChildWindow* open(QMdiArea& area);

    // m_messages refers to m_boxes and m_store, so these two must be declared, and therefore
    // built, before it.
    TextStore m_store;
    ScriptedMessages m_boxes;
    Messages m_messages{m_boxes, m_store};
    std::unique_ptr<test::TestFrame> m_frame;
};

void ChildWindowTest::init()
{
    TextError error;
    // QtTest runs init before each test slot, so every test gets a freshly loaded text store.
    QVERIFY(m_store.load(SHIPPED_TEXT_STORE, error));
    // A new frame per test keeps window bits, the placement file and notice counts from carrying
    // over between tests.
    m_frame = std::make_unique<test::TestFrame>();
}

ChildWindow* ChildWindowTest::open(QMdiArea& area)
{
    auto* w = new PlaceholderWindow(*m_frame, m_messages, ChildKind::NmeaMonitor);
    QMdiSubWindow* sub = area.addSubWindow(w);
    // Deleting on close is what lets closing the sub-window end the child window; the test then
    // expects its bit to be cleared and its placement to be written.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // load receives the sub-window, so it can only run after addSubWindow has created one.
    w->load(sub);
    sub->show();
    return w;
}

void ChildWindowTest::placementAndBitWithoutAProgram()
{
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    ChildWindow* w = open(area);
    QVERIFY(m_frame->windows.has(kWinNmeaMonitor));
    QCOMPARE(w->windowTitle(), QString("NMEA Sentences"));
    // Nothing has been saved yet on the first open, so the sub-window takes the default size.
    QCOMPARE(w->subWindow()->size(), w->defaultSize());
    QCOMPARE(w->findChild<QLabel*>("notAvailable")->text(),
             QString("This window is not available yet in this version of the program."));

    w->subWindow()->setGeometry(10, 20, 300, 200);
    w->subWindow()->close();
    QVERIFY(!m_frame->windows.has(kWinNmeaMonitor));
    // The geometry set above, at left 10 and width 300, should now be read back from the frame's
    // config file.
    const auto saved = readPlacement(m_frame->configFile, kWinNmeaMonitor);
    QVERIFY(saved);
    QCOMPARE(saved->left, 10);
    QCOMPARE(saved->width(), 300);

    ChildWindow* again = open(area);
    // The second open restores exactly the geometry saved when the first window closed.
    QCOMPARE(again->subWindow()->geometry(), QRect(10, 20, 300, 200));
    // No message box may appear during any of this.
    QCOMPARE(m_boxes.count(), std::size_t(0));
}

void ChildWindowTest::escClosesAndAClickClosesTheNotice()
{
    QMdiArea area;
    area.show();
    ChildWindow* w = open(area);
    // A left click on the window counts exactly one notice closing on the frame.
    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(m_frame->noticeClosings, 1);
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(m_frame->windows.has(kWinNmeaMonitor));  // Enter is swallowed
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!m_frame->windows.has(kWinNmeaMonitor));
}

QTEST_MAIN(ChildWindowTest)
#include "child_window_test.moc"
