/*
 * Implements the host's service interfaces with Qt: blocking message boxes, one reusable
 * single-shot timer per identity, and a dispatcher. The dispatcher turns calls made on the receive
 * thread into queued calls on the thread its object lives in, where the given callbacks then run.
 */
#include "ui/qt_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

namespace orbisk {

MessageAnswer QtMessageService::show(const MessageRequest& request)
{
    QMessageBox box(m_parent ? m_parent() : nullptr);
    box.setWindowTitle(QString::fromStdString(request.title));
    box.setText(QString::fromStdString(request.text));
    if (!request.detail.empty())
        box.setInformativeText(QString::fromStdString(request.detail));
    switch (request.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Only the Yes/No box takes its default button from the request; the other layouts keep
        // Qt's own choice.
        box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // Standard buttons map back to answers. Any other result, Ok included, gives Ok for an Ok-only
    // box and Cancel for every other layout.
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

void QtTimers::start(TimerId id, int ms, std::function<void()> onFire)
{
    // operator[] adds an entry the first time an id is started. The QTimer is made once per id,
    // parented to this object, and reused after that.
    Entry& e = m_timers[id];
    if (!e.timer) {
        e.timer = new QTimer(this);
        e.timer->setSingleShot(true);
        e.timer->setTimerType(Qt::PreciseTimer);
        connect(e.timer, &QTimer::timeout, this, [this, id] {
            // Copied first: the handler may start this timer again.
            const std::function<void()> fire = m_timers[id].onFire;
            if (fire)
                fire();
        });
    }
    // The handler is replaced before the timer starts, and the timeout lambda reads it from the
    // map when it fires, so the newest handler runs. Calling start on a running timer restarts its
    // count.
    e.onFire = std::move(onFire);
    e.timer->start(ms);
}

void QtTimers::stop(TimerId id)
{
    // find is used rather than operator[], so stop and running never add entries for ids that were
    // never started.
    const auto it = m_timers.find(id);
    if (it != m_timers.end() && it->second.timer)
        it->second.timer->stop();
}

bool QtTimers::running(TimerId id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.timer && it->second.timer->isActive();
}

void QtDispatcher::postMessageArrived()
{
    // The queued call runs later, from the event loop of this object's thread, not in the thread
    // that posted it.
    QMetaObject::invokeMethod(this, [this] { m_messageArrived(); }, Qt::QueuedConnection);
}

void QtDispatcher::postLineLost()
{
    QMetaObject::invokeMethod(this, [this] { m_lineLost(); }, Qt::QueuedConnection);
}

}  // namespace orbisk
