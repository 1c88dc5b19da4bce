#pragma once
// A CCompassIo on one end of a virtual serial line, a scripted compass on
// the other, and a host that records the notifications it is handed.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compass_io.h"
#include "param_table.h"
#include "platform/virtual_port.h"
#include "scripted_peer.h"
#include "tarsel/dispatcher.h"
#include "test_home.h"
#include "test_util.h"

namespace tarsel::test {

// Records notifications with the values the host reads when it handles them.
class Recorder : public INotifyTarget {
public:
    void onNotify(int kind) override
    {
        kinds.push_back(kind);
        threads.push_back(std::this_thread::get_id());
    }
    int count(int kind) const
    {
        int n = 0;
        for (int k : kinds)
            n += k == kind;
        return n;
    }
    std::vector<int> kinds;
    std::vector<std::thread::id> threads;
};

// The compass's parameter memory as '#' commands see it: each row's key is
// its command letter, address and bit ("BAA", "FA0.3"). Queries answer
// "#<value>", writes "#!00" and the status digits, or the error set by refuse().
class FakeParams {
public:
    void set(int id, const std::string& value) { m_values[key(id)] = value; }
    std::string get(int id) const
    {
        auto it = m_values.find(key(id));
        return it == m_values.end() ? "0" : it->second;
    }
    // Writes to this row (or every row with -1) answer "#!1<digit>00".
    void refuse(int id, char digit) { m_refuse[id < 0 ? std::string("*") : key(id)] = digit; }
    void accept() { m_refuse.clear(); }
    std::string status = "00";

    void handle(const std::string& line, ScriptedPeer& peer)
    {
        if (line.size() < 2 || line[0] != '#' || line.find('*') == std::string::npos)
            return;
        const std::string body = line.substr(1, line.find('*') - 1);
        if (body == "X?") {
            peer.send(framed("#!TARSEL Rev 2.05   12/03/99 " + status));
            return;
        }
        const std::size_t eq = body.find('=');
        if (!body.empty() && body.back() == '?') {
            peer.send(framed("#" + m_values[body.substr(0, body.size() - 1)]));
        } else if (eq != std::string::npos) {
            const std::string k = body.substr(0, eq);
            auto refused = m_refuse.count(k) ? m_refuse[k] : m_refuse.count("*") ? m_refuse["*"] : '\0';
            if (refused) {
                peer.send(framed(std::string("#!1") + refused + "00"));
                return;
            }
            m_values[k] = body.substr(eq + 1);
            writes.push_back(body);
            peer.send(framed("#!00" + status));
        }
    }
    std::vector<std::string> writes;

    static std::string key(int id)
    {
        const ParamInfo& row = *paramInfo(id);
        char buf[16];
        const char letter = isFlagRow(row) ? 'F' : row.type == 'S' ? 'I' : row.type == 'U' ? 'W' : row.type;
        if (isFlagRow(row))
            std::snprintf(buf, sizeof buf, "%c%X.%c", letter, row.address, row.type);
        else
            std::snprintf(buf, sizeof buf, "%c%X", letter, row.address);
        return buf;
    }

private:
    std::map<std::string, std::string> m_values;
    std::map<std::string, char> m_refuse;
};

class IoTest : public ::testing::Test {
protected:
    static constexpr int kPort = 7;

    void SetUp() override { ASSERT_TRUE(line.create(kPort)); }

    std::unique_ptr<CCompassIo> open(long baud = 9600)
    {
        CompassIoOptions o;
        o.commPort = kPort;
        o.commBaud = baud;
        o.dispatcher = &dispatcher;
        o.notifyTarget = &host;
        o.commLogText = &finalLog;
        return std::make_unique<CCompassIo>(o);
    }

    // Delivers the notifications posted so far on this (the host's) thread.
    void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < end)
            dispatcher.pumpFor(std::chrono::milliseconds(50));
    }

    testkit::ScopedTestHome home;
    platform::VirtualPort line;
    QueueDispatcher dispatcher;
    Recorder host;
    std::string finalLog;
};

}  // namespace tarsel::test
