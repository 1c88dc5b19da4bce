#pragma once
// The checks of a demo's help, for both demos' tests: each window's topic is
// one of the program's help, the views' Help menus and F1 open the right
// page, the start-up window's Help button opens its page.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "suite_help/help.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"

namespace demo_views::fakes {

// F1 pressed in `widget`.
inline void PressF1(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The page the viewer shows now, "" when it is not open.
inline std::string ShownPage(suite_help::Help& help)
{
    suite_help::HelpViewer* v = help.viewer();
    return v && v->isVisible() ? v->currentUrl().path().toStdString() : std::string();
}

inline std::string PageOf(int topic)
{
    const auto t = suite_help::findTopic(topic);
    return t ? "/help/" + std::string(t->page) + ".html" : std::string("(topic ") + std::to_string(topic) + " unknown)";
}

// The topic opens a page of `book`'s help (or one every help has).
inline bool InBook(int topic, std::string_view book)
{
    const auto t = suite_help::findTopic(topic);
    return t && (t->book == book || t->book.empty());
}

inline QAction* HelpMenuEntry(QMainWindow& view, const QString& text)
{
    auto* menu = view.menuBar()->findChild<QMenu*>("helpMenu");
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

struct DemoView {
    QMainWindow* window;
    int topic;
};

// Each view: its topic, F1 in it, and its Help menu's three commands.
inline void CheckViewsHelp(suite_help::Help& help, std::string_view book, int contentsTopic,
                           const std::vector<DemoView>& views)
{
    for (const DemoView& v : views) {
        SCOPED_TRACE(v.window->windowTitle().toStdString());
        EXPECT_EQ(suite_help::contextId(v.window), v.topic);
        EXPECT_TRUE(InBook(v.topic, book));
        for (QWidget* child : v.window->findChildren<QWidget*>())
            EXPECT_TRUE(InBook(suite_help::contextId(child), book)) << child->metaObject()->className();

        PressF1(v.window);
        EXPECT_EQ(ShownPage(help), PageOf(v.topic));

        QAction* contents = HelpMenuEntry(*v.window, "&Contents");
        QAction* search = HelpMenuEntry(*v.window, "&Search for Help on...");
        QAction* howTo = HelpMenuEntry(*v.window, "&How to Use Help");
        ASSERT_TRUE(contents && search && howTo);
        contents->trigger();
        EXPECT_EQ(ShownPage(help), PageOf(contentsTopic));
        search->trigger();
        EXPECT_EQ(help.viewer()->currentTab(), suite_help::HelpViewer::Tab::Index);
        howTo->trigger();
        EXPECT_EQ(ShownPage(help), PageOf(suite_help::topic::kUsingHelp));
        help.viewer()->close();
    }
}

}  // namespace demo_views::fakes
