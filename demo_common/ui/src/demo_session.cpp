/*
 * end runs once: it abandons the link, emits ending, closes the port, then calls the end handler,
 * which by default exits the event loop with code 0. SessionWaiter::delay waits in a local event
 * loop.
 */
#include "demo_ui/demo_session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace demo_ui {

DemoSession::DemoSession(demo_views::Dialogs& dialogs, QObject* parent) : QObject(parent), m_dialogs(dialogs)
{
    m_onEnd = [] { QCoreApplication::exit(0); };
}

void DemoSession::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_link)
        m_link->abandon();
    emit ending();
    if (m_port.isOpen())
        m_port.close();
    if (m_onEnd)
        m_onEnd();
}

void SessionWaiter::delay(int ms)
{
    if (m_session.ended())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // ending quits the wait at once, so a delay never outlasts the session.
    QObject::connect(&m_session, &DemoSession::ending, &loop, &QEventLoop::quit);
    // The original waits until more than `ms` have passed.
    timer.start(ms + 1);
    loop.exec();
}

}  // namespace demo_ui
