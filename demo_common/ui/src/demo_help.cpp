/*
 * Creates a demo program's help object, pointed at the shipped help file for that program, and
 * adds a Help menu to a view. The menu's three entries act on whatever Help::current returns when
 * they are triggered, so they do nothing while no help object is current.
 */
#include "demo_ui/demo_help.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "demo_views/dialogs.h"
#include "suite_help/help.h"

namespace demo_ui {

std::unique_ptr<suite_help::Help> MakeDemoHelp(const QString& programName, int contentsTopic, demo_views::Dialogs& dialogs)
{
    auto help = std::make_unique<suite_help::Help>(
        suite_help::HelpSetup{suite_help::shippedHelpFile(programName), programName + " Help", contentsTopic, {}});
    // dialogs is captured by reference, so the Dialogs object must outlive the returned Help;
    // programName is captured by value.
    help->setNotInstalledHandler([&dialogs, programName](const QString& file) {
        dialogs.message({programName.toStdString(), "The help file is not installed:\n" + file.toStdString(),
                         demo_link::MessageIcon::Information});
    });
    return help;
}

void AddHelpMenu(QMainWindow& view)
{
    QMenu* menu = view.menuBar()->addMenu(QObject::tr("&Help"));
    menu->setObjectName("helpMenu");
    // Taking a member-function pointer lets the three entries share one null check.
    const auto run = [](bool (suite_help::Help::*command)()) {
        if (suite_help::Help* help = suite_help::Help::current())
            (help->*command)();
    };
    QObject::connect(menu->addAction(QObject::tr("&Contents")), &QAction::triggered, &view,
                     [run] { run(&suite_help::Help::showContents); });
    QObject::connect(menu->addAction(QObject::tr("&Search for Help on...")), &QAction::triggered, &view,
                     [run] { run(&suite_help::Help::showIndex); });
    QObject::connect(menu->addAction(QObject::tr("&How to Use Help")), &QAction::triggered, &view,
                     [run] { run(&suite_help::Help::showHowToUse); });
}

}  // namespace demo_ui
