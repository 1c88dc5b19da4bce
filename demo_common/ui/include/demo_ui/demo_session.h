#pragma once
// What every window of a demo program shares: the one port, the boxes the
// user answers, the sensor's link, and the end of the program.
//
// Ending (Exit, closing a view, a fatal message) is one path: the exchange
// in progress gives up at its next step, read loops stop, open files are
// closed (ending()), the port closes, and the event loop is left.

#include <QObject>

#include <chrono>
#include <functional>

#include "demo_link/comm_port.h"
#include "demo_link/demo_link.h"
#include "demo_link/serial_helpers.h"
#include "demo_views/dialogs.h"

namespace demo_ui {

class DemoSession : public QObject {
    Q_OBJECT

public:
    explicit DemoSession(demo_views::Dialogs& dialogs, QObject* parent = nullptr);

    demo_link::CommPort& port() { return m_port; }
    demo_views::Dialogs& dialogs() { return m_dialogs; }

    // The sensor's link, told to give up when the program ends.
    void setLink(demo_link::DemoLink* link) { m_link = link; }
    demo_link::DemoLink* link() const { return m_link; }

    void end();
    bool ended() const { return m_ended; }
    // What ending does last; by default it leaves the application's event loop.
    void setOnEnd(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }

    // How long a read loop waits for a line before giving up: the link's
    // 20000 polls of 250 µs.
    std::chrono::milliseconds lineTimeout() const { return m_lineTimeout; }
    void setLineTimeout(std::chrono::milliseconds t) { m_lineTimeout = t; }

signals:
    void ending();

private:
    demo_link::CommPort m_port;
    demo_views::Dialogs& m_dialogs;
    demo_link::DemoLink* m_link = nullptr;
    bool m_ended = false;
    std::function<void()> m_onEnd;
    std::chrono::milliseconds m_lineTimeout{
        std::chrono::duration_cast<std::chrono::milliseconds>(demo_link::kLineLimit * demo_link::kPollWait)};
};

// The sequences' waits: the window stays alive in a nested event loop that
// sleeps between events, and gives up at once when the program ends.
class SessionWaiter final : public demo_link::Waiter {
public:
    explicit SessionWaiter(DemoSession& session) : m_session(session) {}
    void delay(int ms) override;

private:
    DemoSession& m_session;
};

}  // namespace demo_ui
