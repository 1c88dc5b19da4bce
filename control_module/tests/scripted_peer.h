#pragma once
// A scripted compass on a virtual serial line: a thread that collects the
// lines the program sends and answers each through a handler, for tests that
// need exact replies and timing (a reply 820 ms late, a line that hangs up).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/auto_reset_event.h"
#include "platform/virtual_port.h"

namespace tarsel::test {

class ScriptedPeer {
public:
    // Called in the peer's thread for each line received (with its CR LF).
    using Handler = std::function<void(const std::string& line, ScriptedPeer& peer)>;

    explicit ScriptedPeer(platform::VirtualPort& line, Handler handler = {})
        : m_line(line), m_handler(std::move(handler)), m_thread([this] { run(); })
    {
    }
    ~ScriptedPeer()
    {
        m_stop = true;
        m_wake.set();
        m_thread.join();
    }

    void setHandler(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }

    // Writes bytes to the program (any thread).
    void send(const std::string& bytes)
    {
        std::lock_guard lock(m_ioMutex);
        m_line.write(bytes);
    }

    // Pulls the cable: done by the peer's thread, which owns the line.
    void hangUp()
    {
        m_hangUp = true;
        m_wake.set();
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::size_t bytesReceived() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    // Waits until `count` lines have arrived.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, timeout, [&] { return m_lines.size() >= count; });
    }

    // Time the first byte arrived, for the break test.
    std::chrono::steady_clock::time_point firstByteAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_firstByte;
    }

private:
    void run()
    {
        std::string partial;
        while (!m_stop) {
            if (m_hangUp.exchange(false)) {
                std::lock_guard lock(m_ioMutex);
                m_line.hangUp();
            }
            if (!m_line.isOpen()) {
                m_wake.wait(std::chrono::milliseconds(100));
                continue;
            }
            m_line.wait(std::chrono::milliseconds(200), &m_wake);
            char buf[512];
            std::size_t got = 0;
            {
                std::lock_guard lock(m_ioMutex);
                m_line.read(buf, sizeof buf, got);
            }
            if (got == 0)
                continue;
            {
                std::lock_guard lock(m_mutex);
                if (m_bytes == 0)
                    m_firstByte = std::chrono::steady_clock::now();
                m_bytes += got;
            }
            partial.append(buf, got);
            std::size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                const std::string one = partial.substr(0, nl + 1);
                partial.erase(0, nl + 1);
                Handler handler;
                {
                    std::lock_guard lock(m_mutex);
                    m_lines.push_back(one);
                    handler = m_handler;
                }
                m_arrived.notify_all();
                if (handler)
                    handler(one, *this);
            }
        }
    }

    platform::VirtualPort& m_line;
    Handler m_handler;
    mutable std::mutex m_mutex;
    std::mutex m_ioMutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_lines;
    std::size_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_firstByte{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUp{false};
    platform::AutoResetEvent m_wake;
    std::thread m_thread;
};

}  // namespace tarsel::test
