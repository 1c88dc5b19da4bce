#pragma once
// A view's read loop on the window thread without blocking or spinning:
// the port's descriptor is watched by the event loop, whatever arrived is
// handed to the ReadLoop, and each kept line is announced. When no line
// ends within the session's line time-out, the awaited line's message is
// shown and the program ends; a port failure likewise, with its own text.
// While stopped the stream watches nothing and costs nothing.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "demo_link/demo_link.h"
#include "demo_link/link_ui.h"
#include "demo_views/read_loop.h"

class QSocketNotifier;
class QTimer;

namespace demo_ui {

class DemoSession;

class LineStream : public QObject {
    Q_OBJECT

public:
    LineStream(DemoSession& session, demo_link::DemoLink& link, demo_link::LinkUi& ui, demo_views::ReadLoop loop,
               QObject* parent = nullptr);
    ~LineStream() override;

    // Starts reading from the first step of the loop; the port must be open.
    void start();
    void stop();
    bool running() const { return m_running; }
    const demo_views::ReadLoop& loop() const { return m_loop; }

    // Called with each kept line, terminator included.
    void setOnLine(std::function<void(const std::string&)> onLine) { m_onLine = std::move(onLine); }

private:
    void drain();
    void timedOut();

    DemoSession& m_session;
    demo_link::DemoLink& m_link;
    demo_link::LinkUi& m_ui;
    demo_views::ReadLoop m_loop;
    std::function<void(const std::string&)> m_onLine;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer* m_timer = nullptr;
    bool m_running = false;
};

}  // namespace demo_ui
