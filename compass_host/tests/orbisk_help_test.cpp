// Orbisk's help, offscreen against the module simulator: every window and
// dialog carries a topic of Orbisk's help, F1 in each opens its page (above
// a modal dialog too), the Help menu's commands open theirs, and a help file
// that is not there is reported, not shown.
//
// With VANTOR_TEST_SHOTS set to a directory, the viewer is saved there too.

// The simulator first: it has a member called emit, which Qt's keyword would spoil.
#include "nav_sim/simulator.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "suite_help/help.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"
#include "test_home.h"
#include "ui/attitude_plot.h"
#include "ui/message_list_view.h"
#include "ui/nav_console.h"
#include "ui/port_dialog.h"
#include "ui/program.h"
#include "ui/settings_dialogs.h"

using namespace orbisk;
using Command = MainWindow::Command;
namespace topic = suite_help::topic::orbisk;

namespace {

constexpr int kPort = 4;

QString pageOf(int number)
{
    const auto t = suite_help::findTopic(number);
    return t ? "/help/" + QString::fromUtf8(t->page.data(), int(t->page.size())) + ".html"
             : QString("(topic %1 unknown)").arg(number);
}

// The topic a widget opens must be one of Orbisk's help (or a page every help has).
bool inOrbiskHelp(int number)
{
    const auto t = suite_help::findTopic(number);
    return t && (t->book == "Orbisk" || t->book.empty());
}

void pressF1(QWidget* widget)
{
    QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
    QTest::keyClick(target, Qt::Key_F1);
}

// Runs `step` on the dialog of type D once it is the active modal window.
template <typename D>
void whenModal(std::function<void(D*)> step)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    timer->start();
}

}  // namespace

class OrbiskHelpTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testkit::ScopedTestHome> home;
    std::unique_ptr<nav_sim::Simulator> sim;
    ScriptedMessages boxes;
    std::unique_ptr<Program> program;

    void start(const QString& helpFile = SUITE_ORBISK_HELP_FILE)
    {
        nav_sim::ModuleConfig c;
        c.magneticModelFile = WMM_FILE;
        c.defaults.orientIntervalMs = 100;
        c.nmeaIntervalMs = 0;
        sim = std::make_unique<nav_sim::Simulator>(c);
        std::string error;
        QVERIFY2(sim->loadMagneticModel(error), error.c_str());
        QVERIFY(sim->start(kPort));
        ProgramOptions o;
        o.wmmFile = WMM_FILE;
        o.startPort = kPort;
        o.messages = &boxes;
        o.helpFile = helpFile;
        program = std::make_unique<Program>(std::move(o));
        window().resize(1100, 720);
        window().show();
        QTRY_COMPARE_WITH_TIMEOUT(window().portPane()->text(), QString(" COM4 Open "), 5000);
    }

    MainWindow& window() { return program->window(); }

    QString shownPage() const
    {
        suite_help::HelpViewer* v = program->help() ? program->help()->viewer() : nullptr;
        return v && v->isVisible() ? v->currentUrl().path() : QString();
    }

    void closeViewer()
    {
        if (program->help()->viewer())
            program->help()->viewer()->close();
    }

    // F1 in a modal dialog of type D, opened by `command`: the page shown,
    // and whether the viewer came up usable above the dialog.
    template <typename D>
    void f1InDialog(Command command, QString& page, bool& above, int* contextId = nullptr)
    {
        page.clear();
        above = false;
        bool done = false;
        whenModal<D>([&](D* dialog) {
            done = true;
            if (contextId)
                *contextId = suite_help::contextId(dialog);
            pressF1(dialog);
            page = shownPage();
            // The viewer can be used while the dialog waits for it.
            above = program->help()->viewer() && program->help()->viewer()->isModal();
            closeViewer();
        });
        window().run(command);
        // Initialize opens its dialog once the module has answered its reads.
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

private slots:
    void init() { home = std::make_unique<testkit::ScopedTestHome>(); }

    void cleanup()
    {
        program.reset();
        sim.reset();
        boxes.clear();
        home.reset();
    }

    void everyTopicOfOrbiskIsInItsHelp()
    {
        int count = 0;
        for (const suite_help::Topic& t : suite_help::topicTable())
            if (t.book == "Orbisk") {
                ++count;
                QVERIFY(inOrbiskHelp(t.number));
            }
        QVERIFY(count > 10);
    }

    void theMainWindowAndItsViewsCarryTheirTopics()
    {
        start();
        QCOMPARE(suite_help::contextId(&window()), topic::kMainWindow);
        QCOMPARE(suite_help::contextId(window().statusView()), topic::kStatusView);
        QCOMPARE(suite_help::contextId(window().plot()), topic::kPlot);
        for (QWidget* child : window().findChildren<QWidget*>())
            QVERIFY2(inOrbiskHelp(suite_help::contextId(child)), qPrintable(child->metaObject()->className()));

        pressF1(&window());
        QCOMPARE(shownPage(), pageOf(topic::kMainWindow));

        window().run(Command::StatusView);
        window().statusView()->setFocus();
        QTest::keyClick(window().statusView(), Qt::Key_F1);
        QCOMPARE(shownPage(), pageOf(topic::kStatusView));

        window().run(Command::Plot);
        QTest::keyClick(window().plot(), Qt::Key_F1);
        QCOMPARE(shownPage(), pageOf(topic::kPlot));

        // The Nav Console is a window of its own.
        QTRY_VERIFY(window().action(Command::NavConsole)->isEnabled());
        window().run(Command::NavConsole);
        QVERIFY(window().navConsole());
        QCOMPARE(suite_help::contextId(window().navConsole()), topic::kNavConsole);
        pressF1(window().navConsole());
        QCOMPARE(shownPage(), pageOf(topic::kNavConsole));
        QVERIFY(boxes.shown().empty());
    }

    void f1InEachDialogOpensItsPage()
    {
        start();
        QTRY_VERIFY(window().action(Command::Initialize)->isEnabled());
        QString page;
        bool above = false;
        const auto check = [&](int expected) {
            QCOMPARE(page, pageOf(expected));
            QVERIFY(above);
        };
        f1InDialog<PortDialog>(Command::ComPort, page, above);
        check(topic::kPortDialog);
        f1InDialog<StartupDefaultsDialog>(Command::StartupDefaults, page, above);
        check(topic::kStartupDefaults);
        f1InDialog<WmmDialog>(Command::MagDecl, page, above);
        check(topic::kWmm);
        f1InDialog<CompensationDialog>(Command::CompStart, page, above);
        check(topic::kCompensation);
        // Initializations comes after the reads that Initialize starts.
        f1InDialog<InitialValuesDialog>(Command::Initialize, page, above);
        check(topic::kInitializations);
        int fileDialogTopic = 0;
        f1InDialog<QFileDialog>(Command::LogOpen, page, above, &fileDialogTopic);
        check(topic::kLogFiles);
        QCOMPARE(fileDialogTopic, topic::kLogFiles);
        QVERIFY(!window().findChild<QFileDialog*>());
    }

    void helpMenuCommandsOpenTheirPage_data()
    {
        using Tab = suite_help::HelpViewer::Tab;
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("Contents") << int(Command::HelpContents) << pageOf(topic::kContents) << int(Tab::Contents);
        QTest::newRow("Search for Help on") << int(Command::HelpSearch) << pageOf(topic::kContents) << int(Tab::Index);
        QTest::newRow("How to Use Help") << int(Command::HelpHowTo) << pageOf(suite_help::topic::kUsingHelp)
                                         << int(Tab::Contents);
    }
    void helpMenuCommandsOpenTheirPage()
    {
        QFETCH(int, command);
        QFETCH(QString, page);
        QFETCH(int, tab);
        start();
        QAction* a = window().action(Command(command));
        QVERIFY(a->isEnabled());
        QVERIFY(window().menuBar()->actions().last()->menu()->actions().contains(a));
        a->trigger();
        QCOMPARE(shownPage(), page);
        QCOMPARE(int(program->help()->viewer()->currentTab()), tab);
        // The contents are read in the background.
        QTRY_VERIFY(program->help()->engine()->contentModel()->rowCount() > 0);
        const QString dir = qEnvironmentVariable("VANTOR_TEST_SHOTS");
        if (!dir.isEmpty())
            program->help()->viewer()->grab().save(
                dir + "/orbisk-help-" + QString(QTest::currentDataTag()).replace(' ', '-') + ".png");
        QVERIFY(boxes.shown().empty());
    }

    void aHelpFileThatIsNotThereIsReported()
    {
        const QString missing = QString::fromStdString((home->dataDir() / "Orbisk.qch").string());
        start(missing);
        window().run(Command::HelpContents);
        QCOMPARE(boxes.count(), std::size_t(1));
        QCOMPARE(boxes.last().text, "The help file is not installed:\n" + missing.toStdString());
        QVERIFY(!program->help()->viewer());
        pressF1(&window());
        QCOMPARE(boxes.count(), std::size_t(2));
        QVERIFY(!program->help()->viewer());
    }
};

QTEST_MAIN(OrbiskHelpTest)
#include "orbisk_help_test.moc"
