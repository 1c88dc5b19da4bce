#pragma once
// What the tests of the link share: a dispatcher that plays the window's
// part (it is told when a message waits and the test takes it), and a
// helper that waits for messages the way the window would.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "orbisk/module_link.h"

namespace linktest {

using namespace std::chrono_literals;

class RecordingDispatcher : public orbisk::MessageDispatcher {
public:
    void postMessageArrived() override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_posted;
        }
        m_changed.notify_all();
    }

    void postLineLost() override { ++m_lineLost; }
    int lineLost() const { return m_lineLost.load(); }

    int posted() const
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

    // Waits until at least `count` notices have been posted.
    bool waitForPosted(int count, std::chrono::milliseconds timeout = 3s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_posted >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_posted = 0;
    std::atomic<int> m_lineLost{0};
};

// Takes messages as the window does, one per notice, until `done` says
// enough or the time is up; returns everything taken.
inline std::vector<orbisk::ModuleMessage> takeUntil(
    orbisk::CModuleLink& link, RecordingDispatcher& dispatcher,
    const std::function<bool(const orbisk::ModuleMessage&)>& done, std::chrono::milliseconds timeout = 3s)
{
    std::vector<orbisk::ModuleMessage> taken;
    const auto end = std::chrono::steady_clock::now() + timeout;
    int seen = dispatcher.posted();
    for (;;) {
        orbisk::ModuleMessage m;
        while (link.Take(m)) {
            taken.push_back(m);
            if (done(m))
                return taken;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !dispatcher.waitForPosted(seen + 1, left))
            return taken;
        seen = dispatcher.posted();
    }
}

// The first message with `id`, taking (and keeping aside) the others.
inline std::optional<orbisk::ModuleMessage> awaitId(orbisk::CModuleLink& link, RecordingDispatcher& dispatcher,
                                                    std::uint16_t id, std::chrono::milliseconds timeout = 3s)
{
    auto taken = takeUntil(link, dispatcher, [id](const orbisk::ModuleMessage& m) { return m.id == id; }, timeout);
    if (taken.empty() || taken.back().id != id)
        return std::nullopt;
    return taken.back();
}

}  // namespace linktest
