// The dispatcher for Qt hosts: posts from another thread become calls on
// the application's thread, and a retraction drops what was queued before it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>
#include <vector>

#include "tarsel/qt_dispatcher.h"

namespace tarsel {
namespace {

struct Target : INotifyTarget {
    void onNotify(int kind) override
    {
        kinds.push_back(kind);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> kinds;
    std::vector<std::thread::id> threads;
};

TEST(QtDispatcher, DeliversOnTheApplicationThreadAndDropsWhatWasQueuedBeforeARetraction)
{
    int argc = 1;
    char name[] = "qt_dispatcher_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QtDispatcher dispatcher;
    Target a, b;
    std::thread io([&] {
        dispatcher.post(&a, 1);
        dispatcher.post(&b, 2);
        dispatcher.post(&a, 3);
    });
    io.join();
    EXPECT_TRUE(a.kinds.empty()) << "nothing runs until the event loop delivers";

    dispatcher.retract(&b);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a.kinds, (std::vector<int>{1, 3}));
    for (const auto& t : a.threads)
        EXPECT_EQ(t, std::this_thread::get_id());
    EXPECT_TRUE(b.kinds.empty());

    // A retraction holds for earlier posts only.
    dispatcher.post(&b, 4);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(b.kinds, (std::vector<int>{4}));
}

}  // namespace
}  // namespace tarsel
