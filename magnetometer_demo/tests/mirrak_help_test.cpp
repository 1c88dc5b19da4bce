// MirrakDemo's help, offscreen: every window's topic is a page of its help,
// F1, the views' Help menus, the start-up window's Help button and the about
// box open the right page.

#include <gtest/gtest.h>

#include <QPushButton>

#include "help_checks.h"
#include "link_test_support.h"
#include "mirrak_program.h"
#include "mirrak_sim/simulator.h"
#include "scripted_dialogs.h"
#include "test_home.h"

using namespace demo_views::fakes;
namespace topic = suite_help::topic::mirrak;

namespace {
// Port for the simulator; the link and program tests use ports 2 and 4.
constexpr int kPort = 8;
}

TEST(MirrakHelp, EveryWindowOpensItsPage)
{
    testkit::ScopedTestHome home;
    ScriptedDialogs dialogs;
    mirrak::MirrakProgram program(dialogs);
    // Everything below dereferences help(), so the test stops here if help is missing.
    ASSERT_TRUE(program.help() && program.help()->installed());
    suite_help::Help& help = *program.help();

    demo_ui::StartupWindow& startup = program.startup();
    EXPECT_EQ(suite_help::contextId(&startup), topic::kSettings);
    startup.helpButton()->click();
    EXPECT_EQ(ShownPage(help), PageOf(topic::kSettings));
    // Closed so that the start-up window's page is not still showing when the views' help is
    // checked.
    help.viewer()->close();

    CheckViewsHelp(help, "MirrakDemo", topic::kContents,
                   {{program.graph(), topic::kGraph}, {program.compass(), topic::kCompass}, {program.textView(), topic::kText}});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MirrakHelp, TheAboutBoxOpensItsPage)
{
    testkit::ScopedTestHome home;
    mirrak_sim::Simulator sim(mirrak_sim::Config{});
    ASSERT_TRUE(sim.start(kPort));
    ScriptedDialogs dialogs;
    mirrak::MirrakProgram program(dialogs);
    demo_link::fakes::RecordingUi waitUi;
    // Treats the simulator as caught up once it has received every byte the program's port wrote.
    demo_link::fakes::CatchUpWaiter waiter(
        waitUi, [&] { return sim.bytesReceived() == program.session().port().bytesWritten(); });
    program.setWaiter(&waiter);
    int aboutTopic = 0;
    std::string page;
    // Stands in for showing the about box: it records the box's topic and presses F1 on the box
    // while the box exists.
    program.setAboutPresenter([&](demo_ui::AboutBox& box) {
        aboutTopic = suite_help::contextId(&box);
        PressF1(&box);
        page = ShownPage(*program.help());
    });
    program.start();
    program.startup().setSettings({std::to_string(kPort), "9600"});
    program.connectToMagnetometer();
    // Connecting lands on the strip chart, so the about box is opened from there.
    ASSERT_TRUE(program.graph()->isVisible());
    program.about(*program.graph(), false);
    EXPECT_EQ(aboutTopic, topic::kAbout);
    EXPECT_EQ(page, PageOf(topic::kAbout));
    EXPECT_TRUE(dialogs.messages.empty());
}
