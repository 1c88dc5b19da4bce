#pragma once
// The host without its window, for tests: the real link on a virtual port,
// scripted message boxes, timers the test fires, a manual clock, and a view
// that records what the host asked of the window. The requests the host
// sends are read back off the line with the simulator's own request reader,
// which was written apart from the host's framing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "model/compass_host.h"
#include "nav_sim/simulator.h"
#include "nav_sim/wire.h"
#include "platform/virtual_port.h"
#include "test_home.h"

namespace hosttest {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class RecordingView : public orbisk::HostView {
public:
    void runPortDialog() override
    {
        ++portDialogs;
        if (portDialog)
            portDialog();
    }
    void postInitialValues(const orbisk::InitialValues& v) override { initialValues.push_back(v); }
    std::optional<std::filesystem::path> chooseLogFile(const std::filesystem::path& directory,
                                                       const std::string& proposed) override
    {
        offeredDirectory = directory;
        offeredNames.push_back(proposed);
        if (chosenFiles.empty())
            return std::nullopt;
        auto next = chosenFiles.front();
        chosenFiles.pop_front();
        return next;
    }
    void lineAdded() override { ++lines; }
    void attitudeShown(const orbisk::Attitude& a) override { attitudes.push_back(a); }
    void statusViewBlanked() override { ++blanked; }
    void stateChanged() override { ++changes; }
    void versionShown() override { ++versions; }

    int portDialogs = 0;
    std::function<void()> portDialog;
    std::vector<orbisk::InitialValues> initialValues;
    std::deque<std::optional<std::filesystem::path>> chosenFiles;
    std::filesystem::path offeredDirectory;
    std::vector<std::string> offeredNames;
    int lines = 0;
    std::vector<orbisk::Attitude> attitudes;
    int blanked = 0;
    int changes = 0;
    int versions = 0;
};

inline orbisk::ModuleMessage message(std::uint16_t id, const Bytes& payload)
{
    orbisk::ModuleMessage m;
    m.id = id;
    m.length = static_cast<std::uint16_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.payload.begin());
    return m;
}

inline Bytes le16(int v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)}; }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Local time is UTC in these tests, so time stamps are known.
struct UtcZone {
    UtcZone()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

// 2025-03-04 14:03:22 UTC.
inline constexpr std::int64_t kMorning = 1741097002000;

// The parts every host test has; `port` is where the host's line is.
struct HostParts {
    explicit HostParts(int port_) : port(port_) {}

    UtcZone zone;
    testkit::ScopedTestHome home;
    int port;
    linktest::RecordingDispatcher dispatcher;
    orbisk::CModuleLink link{&dispatcher};
    orbisk::HostProfile profile;
    orbisk::ScriptedMessages boxes;
    orbisk::ManualTimers timers;
    platform::ManualClock clock{kMorning};
    RecordingView view;
    std::unique_ptr<orbisk::CompassHost> host;

    orbisk::CompassHost& make()
    {
        host = std::make_unique<orbisk::CompassHost>(link, profile, boxes, timers, clock, home.dataDir());
        host->setView(&view);
        return *host;
    }

    // Takes and dispatches messages as the window does, until `done` or the time is up.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int seen = dispatcher.posted();
        for (;;) {
            host->onMessageArrived();
            if (done())
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (dispatcher.waitForPosted(seen + 1, std::min(left, std::chrono::milliseconds(50))))
                seen = dispatcher.posted();
        }
    }
};

// The host on a bare line: the test reads what it sends and plays the module.
class HostOnLine : public ::testing::Test {
protected:
    static constexpr int kPort = 5;

    void SetUp() override
    {
        ASSERT_TRUE(line.create(kPort));
        parts.make();
    }

    orbisk::CompassHost& host() { return *parts.host; }

    // Every request the host sent since the last call, waiting up to `timeout` for `want` of them.
    std::vector<nav_sim::Request> sent(std::size_t want = 0, std::chrono::milliseconds timeout = 1s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::uint8_t buf[256];
            std::size_t n = 0;
            line.wait(want > m_requests.size() ? 20ms : 0ms);
            if (line.read(buf, sizeof buf, n))
                for (std::size_t i = 0; i < n; ++i)
                    if (m_reader.feed(buf[i]))
                        m_requests.push_back(m_reader.request());
            if (m_requests.size() >= want || std::chrono::steady_clock::now() >= end)
                break;
        }
        auto out = std::move(m_requests);
        m_requests.clear();
        return out;
    }

    static std::vector<int> ids(const std::vector<nav_sim::Request>& requests)
    {
        std::vector<int> out;
        for (const auto& r : requests)
            out.push_back(r.id);
        return out;
    }

    HostParts parts{kPort};
    platform::VirtualPort line;
    nav_sim::RequestReader m_reader;
    std::vector<nav_sim::Request> m_requests;
};

}  // namespace hosttest
