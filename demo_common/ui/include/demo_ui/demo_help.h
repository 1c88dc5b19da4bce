#pragma once
// The demos' help: the program's help file (shipped beside its other
// files, named after the program), the Help menu every view carries, and a
// missing help file told through the demo's dialog service.

#include <QString>

#include <memory>

class QMainWindow;

namespace demo_views {
class Dialogs;
}
namespace suite_help {
class Help;
}

namespace demo_ui {

// `programName` names the help file ("WendryDemo" -> WendryDemo.qch);
// Contents opens `contentsTopic`.
std::unique_ptr<suite_help::Help> MakeDemoHelp(const QString& programName, int contentsTopic, demo_views::Dialogs& dialogs);

// "&Help" at the end of a view's menu bar: Contents, Search for Help on...,
// How to Use Help. F1 opens the view's own topic.
void AddHelpMenu(QMainWindow& view);

}  // namespace demo_ui
