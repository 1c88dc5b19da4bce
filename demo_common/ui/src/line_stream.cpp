/*
 * Drives a read loop from the serial port. start arms a descriptor notifier and a line timeout;
 * drain reads all that is available, feeds it to the ReadLoop and hands each finished line to the
 * line handler; the timer turns silence into a fatal link message. The session's ending signal
 * stops it.
 */
#include "demo_ui/line_stream.h"

#include <QSocketNotifier>
#include <QTimer>

#include "demo_ui/demo_session.h"

namespace demo_ui {

LineStream::LineStream(DemoSession& session, demo_link::DemoLink& link, demo_link::LinkUi& ui,
                       demo_views::ReadLoop loop, QObject* parent)
    : QObject(parent), m_session(session), m_link(link), m_ui(ui), m_loop(std::move(loop)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LineStream::timedOut);
    connect(&m_session, &DemoSession::ending, this, &LineStream::stop);
}

LineStream::~LineStream() = default;

void LineStream::start()
{
    // Stopping first drops any earlier notifier and timer, so start may be called while already
    // running.
    stop();
    if (m_session.ended())
        return;
    m_loop.restart();
    m_running = true;
    const int fd = m_link.port().nativeHandle();
    if (fd >= 0) {
        // Without a native descriptor no notifier is made, and only the pending check below and
        // the timer act.
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &LineStream::drain);
    }
    m_timer->start(m_session.lineTimeout());
    // Characters the port already holds announce nothing on the descriptor.
    if (m_link.port().hasPending())
        QTimer::singleShot(0, this, &LineStream::drain);
}

void LineStream::stop()
{
    m_running = false;
    m_timer->stop();
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // Deleted later because drain may be running from this notifier's own activated signal.
        m_notifier.release()->deleteLater();
    }
}

void LineStream::drain()
{
    if (!m_running)
        return;
    std::string received, chunk;
    for (;;) {
        // Reads until the port gives an empty chunk; a failing read stops the stream before the
        // link reports the failure.
        const platform::Status st = m_link.port().input(chunk);
        if (!st) {
            stop();
            m_link.fail(st, m_ui);
            return;
        }
        if (chunk.empty())
            break;
        received += chunk;
    }
    const long endedBefore = m_loop.linesEnded();
    const std::vector<std::string> lines = m_loop.feed(received);
    // The timeout restarts only when a line was completed, so stray characters alone do not keep
    // the stream alive.
    if (m_loop.linesEnded() != endedBefore)
        m_timer->start(m_session.lineTimeout());
    for (const std::string& line : lines) {
        if (!m_running)
            return;  // a line's handler stopped the loop
        if (m_onLine)
            m_onLine(line);
    }
}

void LineStream::timedOut()
{
    if (!m_running)
        return;
    const demo_link::Message message = m_loop.timeoutMessage();
    // The stream is stopped before fatal is called, so neither notifier nor timer fires again from
    // it.
    stop();
    m_link.fatal(message, m_ui);
}

}  // namespace demo_ui
