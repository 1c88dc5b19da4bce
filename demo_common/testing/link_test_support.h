#pragma once
// Test doubles for the link: a window that records what the link asks of
// it, and a waiter that lets the peer catch up instead of waiting the
// sequence's milliseconds for real.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "demo_link/link_ui.h"
#include "demo_link/serial_helpers.h"
#include "test_home.h"

namespace demo_link::fakes {

class RecordingUi : public LinkUi {
public:
    void processPendingEvents() override { ++pumps; }
    void setBusy(bool on) override { busy = on; }
    void setCommandsEnabled(bool on) override { commandsEnabled = on; }
    void hideWindow() override { ++hidden; }
    void showMessage(const Message& m) override { messages.push_back(m); }
    bool confirm(const Message& m) override
    {
        confirmations.push_back(m);
        return confirmAnswer;
    }
    void beep() override { ++beeps; }
    void endProgram() override { ++ended; }

    int pumps = 0;
    bool busy = false;
    bool commandsEnabled = true;
    int hidden = 0;
    int beeps = 0;
    int ended = 0;
    bool confirmAnswer = true;
    std::vector<Message> messages;
    std::vector<Message> confirmations;
};

// Records each wait, keeps the window alive once, and returns as soon as the
// peer has taken in everything sent and finished what it was doing.
class CatchUpWaiter : public Waiter {
public:
    CatchUpWaiter(LinkUi& ui, std::function<bool()> peerSettled) : m_ui(ui), m_settled(std::move(peerSettled)) {}
    void delay(int ms) override
    {
        waits.push_back(ms);
        m_ui.processPendingEvents();
        testkit::waitUntil(m_settled, std::chrono::seconds(5));
    }
    std::vector<int> waits;

private:
    LinkUi& m_ui;
    std::function<bool()> m_settled;
};

}  // namespace demo_link::fakes
