// WendryDemo's help, offscreen: every window's topic is a page of its help,
// F1, the views' Help menus, the start-up window's Help button and the about
// box open the right page; a missing help file is told, not shown.

#include <gtest/gtest.h>

#include <QPushButton>

#include "demo_ui/demo_help.h"
#include "help_checks.h"
#include "scripted_dialogs.h"
#include "test_home.h"
#include "link_test_support.h"
#include "wendry_program.h"
#include "wendry_sim/simulator.h"

using namespace demo_views::fakes;
namespace topic = suite_help::topic::wendry;

namespace {
// The port the simulated compass listens on for the about-box test.
constexpr int kPort = 7;
}

// Help needs no compass: this test makes no connection and checks only the start-up window and the
// three views.
TEST(WendryHelp, EveryWindowOpensItsPage)
{
    testkit::ScopedTestHome home;
    ScriptedDialogs dialogs;
    wendry::WendryProgram program(dialogs);
    // Without an installed help file, none of the page checks below would mean anything.
    ASSERT_TRUE(program.help() && program.help()->installed());
    suite_help::Help& help = *program.help();

    demo_ui::StartupWindow& startup = program.startup();
    EXPECT_EQ(suite_help::contextId(&startup), topic::kSettings);
    startup.helpButton()->click();
    EXPECT_EQ(ShownPage(help), PageOf(topic::kSettings));
    // The viewer is closed so that the view checks start with no page showing.
    help.viewer()->close();

    CheckViewsHelp(help, "WendryDemo", topic::kContents,
                   {{program.gauges(), topic::kGauges}, {program.textView(), topic::kText}, {program.graph(), topic::kGraph}});

}

TEST(WendryHelp, TheAboutBoxOpensItsPage)
{
    testkit::ScopedTestHome home;
    wendry_sim::Config config;
    config.bootMs = 30;
    wendry_sim::Simulator sim(config);
    ASSERT_TRUE(sim.start(kPort));
    ScriptedDialogs dialogs;
    wendry::WendryProgram program(dialogs);
    demo_link::fakes::RecordingUi waitUi;
    // Each wait returns once the simulator has received every byte the port wrote and has finished
    // booting, rather than sleeping for the time asked.
    demo_link::fakes::CatchUpWaiter waiter(waitUi, [&] {
        return sim.bytesReceived() == program.session().port().bytesWritten() && !sim.booting();
    });
    program.setWaiter(&waiter);
    int aboutTopic = 0;
    std::string page;
    // Instead of a modal exec, the presenter presses F1 inside the box and records the page that
    // opened, so the test never blocks.
    program.setAboutPresenter([&](demo_ui::AboutBox& box) {
        aboutTopic = suite_help::contextId(&box);
        PressF1(&box);
        page = ShownPage(*program.help());
    });
    program.start();
    program.startup().setSettings({std::to_string(kPort), "19200"});
    program.connectToCompass();
    ASSERT_TRUE(program.gauges()->isVisible());
    // false: the gauges are not running.
    program.about(*program.gauges(), false);
    EXPECT_EQ(aboutTopic, topic::kAbout);
    EXPECT_EQ(page, PageOf(topic::kAbout));
    // No message box came up anywhere along the way.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(WendryHelp, AMissingHelpFileIsTold)
{
    testkit::ScopedTestHome home;
    ScriptedDialogs dialogs;
    // For a demo name with no shipped help file, showContents fails, exactly one message names the
    // file it expected, and no viewer is created.
    auto help = demo_ui::MakeDemoHelp("NoSuchDemo", topic::kContents, dialogs);
    EXPECT_FALSE(help->showContents());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The help file is not installed:\n" + suite_help::shippedHelpFile("NoSuchDemo").toStdString());
    EXPECT_EQ(help->viewer(), nullptr);
}
