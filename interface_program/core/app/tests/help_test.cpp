// Vantor32's help, offscreen: every window and dialog carries a topic of
// Vantor32's help (so a new window without one fails here), the Help menu,
// the toolbar's Help button and F1 open the viewer at the right page, and a
// missing help file is reported with the program's own message.

#include <QAction>
#include <QApplication>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "core/shell/about_dialog.h"
#include "core/shell/child_window.h"
#include "core/shell/intro_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/notice_window.h"
#include "core/testing/program_fixture.h"
#include "suite_help/help.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"

using namespace vantor;
using test::ProgramFixture;
using Command = MainWindow::Command;
namespace topic = suite_help::topic::vantor32;

namespace {

const char* kConnectedIni = "[Application]\nPort=3\nBaudIndex=4\n";

// The program with its help file shipped beside it, as the build has it.
struct HelpFixture : ProgramFixture {
    HelpFixture() : ProgramFixture(kConnectedIni)
    {
        std::filesystem::copy_file(VANTOR32_HELP_FILE, programDir / "Vantor32.qch");
    }
};

QString shownPage(Program& p)
{
    suite_help::HelpViewer* v = p.help() ? p.help()->viewer() : nullptr;
    return v && v->isVisible() ? v->currentUrl().path() : QString();
}

QString pageOf(int number)
{
    const auto t = suite_help::findTopic(number);
    return t ? "/help/" + QString::fromUtf8(t->page.data(), int(t->page.size())) + ".html"
             : QString("(topic %1 unknown)").arg(number);
}

// The topic a widget opens must be one of Vantor32's help (or a page every help has).
bool inVantorHelp(int number)
{
    const auto t = suite_help::findTopic(number);
    return t && (t->book == "Vantor32" || t->book.empty());
}

}  // namespace

class VantorHelpTest : public QObject {
    Q_OBJECT

private slots:
    void everyChildWindowHasItsTopic()
    {
        for (const ChildSpec& spec : kChildSpecs)
            QVERIFY2(inVantorHelp(spec.helpTopic), qPrintable(QString("child window %1").arg(int(spec.kind))));
    }

    void everyOpenWindowCarriesATopic()
    {
        HelpFixture f;
        Program& p = f.make();
        QCOMPARE(p.start(), Program::StartResult::Running);
        QVERIFY(p.noticeWindow());  // the first notice: the compass's identity
        QCOMPARE(suite_help::contextId(p.noticeWindow()), topic::kNotice);
        // Every child window the main window can open, one after the other
        // (some exclude others).
        for (const ChildSpec& spec : kChildSpecs) {
            ChildWindow* w = p.children().open(spec.kind);
            QVERIFY2(w, qPrintable(QString("child window %1 did not open").arg(int(spec.kind))));
            QCOMPARE(suite_help::contextId(w), spec.helpTopic);
            for (QWidget* child : w->findChildren<QWidget*>())
                QVERIFY2(inVantorHelp(suite_help::contextId(child)), qPrintable(child->objectName()));
            w->subWindow()->close();
        }
        // The frame's own windows and dialogs.
        QCOMPARE(suite_help::contextId(p.mainWindow()), topic::kMainWindow);
        QCOMPARE(suite_help::contextId(p.mainWindow()->mdiArea()), topic::kMainWindow);
        AboutDialog about(p, p.mainWindow());
        QCOMPARE(suite_help::contextId(&about), topic::kAbout);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<suite_help::HelpViewer*>(w) && w->isVisible())
                QVERIFY2(inVantorHelp(suite_help::contextId(w)), qPrintable(w->metaObject()->className()));
    }

    void helpCommandsOpenTheirPage_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        using Tab = suite_help::HelpViewer::Tab;
        QTest::newRow("Contents") << int(Command::HelpContents) << false << "/help/vantor32/contents.html" << int(Tab::Contents);
        QTest::newRow("Help button") << int(Command::HelpContents) << true << "/help/vantor32/contents.html" << int(Tab::Contents);
        QTest::newRow("Search for Help on") << int(Command::HelpSearch) << false << "/help/vantor32/contents.html" << int(Tab::Index);
        QTest::newRow("How to Use Help") << int(Command::HelpHowTo) << false << "/help/using-help.html" << int(Tab::Contents);
    }
    void helpCommandsOpenTheirPage()
    {
        QFETCH(int, command);
        QFETCH(bool, toolbar);
        QFETCH(QString, page);
        QFETCH(int, tab);
        HelpFixture f;
        Program& p = f.make();
        QCOMPARE(p.start(), Program::StartResult::Running);
        MainWindow* w = p.mainWindow();
        QAction* a = toolbar ? w->toolAction(Command(command)) : w->menuAction(Command(command));
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QCOMPARE(shownPage(p), page);
        QCOMPARE(int(p.help()->viewer()->currentTab()), tab);
        // The contents are read in the background.
        QTRY_VERIFY(p.help()->engine()->contentModel()->rowCount() > 0);
        test::shoot(p.help()->viewer(), QString("help-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QCOMPARE(f.boxes.count(), std::size_t(0));
        // The help goes when the program does.
        w->menuAction(Command::Exit)->trigger();
        QVERIFY(!p.help() || !p.help()->viewer() || !p.help()->viewer()->isVisible());
    }

    void f1OpensTheTopicOfWhereItIsPressed()
    {
        HelpFixture f;
        Program& p = f.make();
        QCOMPARE(p.start(), Program::StartResult::Running);
        MainWindow* w = p.mainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        w->mdiArea()->setFocus();
        QTest::keyClick(w->mdiArea(), Qt::Key_F1);
        QCOMPARE(shownPage(p), QString("/help/vantor32/main-window.html"));

        int helpButtons = 0;
        int tabPages = 0;
        for (const ChildSpec& spec : kChildSpecs) {
            ChildWindow* child = p.children().open(spec.kind);
            QVERIFY(child);
            QWidget* target = child->focusWidget() ? child->focusWidget() : child;
            QTest::keyClick(target, Qt::Key_F1);
            QCOMPARE(shownPage(p), pageOf(spec.helpTopic));
            test::shoot(p.help()->viewer(), QString("help-f1-window-%1").arg(int(spec.kind)));
            // Its Help buttons (one per tab page on a window with tabs): the topic where each sits.
            for (QPushButton* button : child->findChildren<QPushButton*>()) {
                if (button->text() != QString::fromStdString(p.text(TextId::HelpButton)) || !button->isVisibleTo(child))
                    continue;
                p.help()->viewer()->close();
                button->click();
                QCOMPARE(shownPage(p), pageOf(suite_help::contextId(button)));
                ++helpButtons;
            }
            // The frame's Help (a child that asks it): the topic of the active window.
            p.help()->viewer()->close();
            p.mainWindow()->mdiArea()->setActiveSubWindow(child->subWindow());
            p.openHelp();
            // (on a window with tabs: the topic of the tab shown)
            auto* shownTabs = child->findChild<QTabWidget*>();
            QCOMPARE(shownPage(p), pageOf(shownTabs ? suite_help::contextId(shownTabs->currentWidget()) : spec.helpTopic));
            // A window with tabs: F1 on the tabs and the window's Help open the tab shown.
            if (auto* tabs = child->findChild<QTabWidget*>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    const int tabTopic = suite_help::contextId(tabs->widget(i));
                    QVERIFY(inVantorHelp(tabTopic));
                    p.help()->viewer()->close();
                    QTest::keyClick(tabs->tabBar(), Qt::Key_F1);
                    QCOMPARE(shownPage(p), pageOf(tabTopic));
                    p.help()->viewer()->close();
                    child->showHelp();
                    QCOMPARE(shownPage(p), pageOf(tabTopic));
                    ++tabPages;
                }
            }
            child->subWindow()->close();
        }
        QVERIFY(helpButtons > 0);  // the live display's at least
        QVERIFY(tabPages >= 6);    // the tune window's and the options window's

        // In a modal dialog: the viewer comes up usable above it.
        AboutDialog about(p, w);
        QString page;
        QTimer::singleShot(0, &about, [&] {
            QTest::keyClick(&about, Qt::Key_F1);
            page = shownPage(p);
            p.help()->viewer()->close();
            about.accept();
        });
        about.exec();
        QCOMPARE(page, QString("/help/vantor32/about.html"));
    }

    void notInstalledHelpIsReported()
    {
        ProgramFixture f(kConnectedIni);  // no help file beside the program
        Program& p = f.make();
        QCOMPARE(p.start(), Program::StartResult::Running);
        const std::size_t before = f.boxes.count();
        p.mainWindow()->menuAction(Command::HelpContents)->trigger();
        QCOMPARE(f.boxes.count(), before + 1);
        QCOMPARE(f.boxes.last().text, "The help file is not installed:\n" + (f.programDir / "Vantor32.qch").string());
        QVERIFY(!p.help()->viewer());
        // F1 says the same, once a press.
        p.mainWindow()->show();
        QTest::keyClick(p.mainWindow(), Qt::Key_F1);
        QCOMPARE(f.boxes.count(), before + 2);
    }
};

QTEST_MAIN(VantorHelpTest)
#include "help_test.moc"
