#pragma once
// The Qt side of the host's services: message boxes, timers, and the
// notices the link's receive thread posts to the window's thread.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "model/message_service.h"
#include "model/timers.h"
#include "orbisk/module_link.h"

namespace orbisk {

// Real message boxes, parented to the window given at the time.
class QtMessageService final : public MessageService {
public:
    explicit QtMessageService(std::function<QWidget*()> parent = {}) : m_parent(std::move(parent)) {}
    MessageAnswer show(const MessageRequest& request) override;

private:
    std::function<QWidget*()> m_parent;
};

// One single-shot QTimer per timer identity.
class QtTimers final : public QObject, public TimerService {
public:
    explicit QtTimers(QObject* parent = nullptr) : QObject(parent) {}
    void start(TimerId id, int ms, std::function<void()> onFire) override;
    void stop(TimerId id) override;
    bool running(TimerId id) const;

private:
    struct Entry {
        QTimer* timer = nullptr;
        std::function<void()> onFire;
    };
    std::map<TimerId, Entry> m_timers;
};

// Carries the link's notices from its receive thread to the window's thread.
class QtDispatcher final : public QObject, public MessageDispatcher {
public:
    QtDispatcher(std::function<void()> messageArrived, std::function<void()> lineLost, QObject* parent = nullptr)
        : QObject(parent), m_messageArrived(std::move(messageArrived)), m_lineLost(std::move(lineLost))
    {
    }
    void postMessageArrived() override;
    void postLineLost() override;

private:
    std::function<void()> m_messageArrived;
    std::function<void()> m_lineLost;
};

}  // namespace orbisk
