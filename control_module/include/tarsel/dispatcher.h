#pragma once
// How the control's I/O thread reaches the host's thread.
//
// The I/O thread never runs host code. When a sentence arrives that the host
// should hear about, it posts a small notification kind to the dispatcher the
// host supplied; the host's own thread later calls the target back. The
// values a notification is about were captured when it was posted, so each
// sentence of a burst reaches the host with its own values.
//
// A Qt host queues a call on its event loop; a test or command-line host
// uses QueueDispatcher below and pumps it from its own loop.
//
// Threading: post() is called from the I/O thread; retract() and every
// onNotify() run on the host's thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tarsel {

// Receives notifications on the host's thread.
class INotifyTarget {
public:
    virtual void onNotify(int kind) = 0;

protected:
    ~INotifyTarget() = default;
};

class IDispatcher {
public:
    virtual ~IDispatcher() = default;
    // Any thread. Arranges for target->onNotify(kind) to run later on the
    // host's thread. Must return promptly; a full queue may drop the post.
    // Posting passes two words, so an implementation need not allocate.
    virtual void post(INotifyTarget* target, int kind) noexcept = 0;
    // Host thread. After it returns, nothing posted earlier reaches `target`
    // (called before a target goes away).
    virtual void retract(INotifyTarget* target) noexcept = 0;
};

// A dispatcher for hosts without an event loop of their own: a fixed ring of
// posted notifications that the host's thread drains with pump(). The ring is
// allocated once; posting never allocates. When the host falls behind by more
// than the capacity, further posts are dropped and counted.
class QueueDispatcher final : public IDispatcher {
public:
    explicit QueueDispatcher(std::size_t capacity = 4096) : m_ring(capacity ? capacity : 1) {}

    void post(INotifyTarget* target, int kind) noexcept override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_count == m_ring.size()) {
                ++m_dropped;
                return;
            }
            m_ring[(m_head + m_count) % m_ring.size()] = {target, kind};
            ++m_count;
        }
        m_wake.notify_one();
    }

    void retract(INotifyTarget* target) noexcept override
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_count; ++i) {
            Entry& e = m_ring[(m_head + i) % m_ring.size()];
            if (e.target == target)
                e.target = nullptr;
        }
    }

    // Host thread: delivers everything queued, including what is posted
    // meanwhile. Returns the number of calls made.
    std::size_t pump()
    {
        std::size_t delivered = 0;
        for (;;) {
            Entry e;
            {
                std::lock_guard lock(m_mutex);
                if (m_count == 0)
                    return delivered;
                e = m_ring[m_head];
                m_head = (m_head + 1) % m_ring.size();
                --m_count;
            }
            if (e.target) {
                e.target->onNotify(e.kind);
                ++delivered;
            }
        }
    }

    // Host thread: sleeps until something is queued or `timeout` passes, then pumps.
    std::size_t pumpFor(std::chrono::milliseconds timeout)
    {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, timeout, [this] { return m_count > 0; });
        }
        return pump();
    }

    std::size_t pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

    std::size_t dropped() const
    {
        std::lock_guard lock(m_mutex);
        return m_dropped;
    }

private:
    struct Entry {
        INotifyTarget* target = nullptr;
        int kind = 0;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_ring;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::size_t m_dropped = 0;
};

}  // namespace tarsel
