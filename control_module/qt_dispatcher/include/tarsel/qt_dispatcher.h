#pragma once
// An IDispatcher for Qt hosts: each notification the control's I/O thread
// posts becomes a queued call on the thread of a context object (normally
// the application object, i.e. the GUI thread), where the control fires its
// events.
//
//   tarsel::QtDispatcher dispatcher;              // lives as long as the controls
//   compass->SetClientSite({&dispatcher, &events, &ui});
//
// retract() is honoured for calls already queued: each target has an epoch,
// and a call queued before the target's retraction is dropped when it runs.
// Header-only, in a target of its own (tarsel_qt_dispatcher), so that the
// control and its public headers stay free of Qt.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "tarsel/dispatcher.h"

namespace tarsel {

class QtDispatcher final : public IDispatcher {
public:
    explicit QtDispatcher(QObject* context = QCoreApplication::instance())
        : m_context(context), m_state(std::make_shared<State>())
    {
    }

    // Any thread.
    void post(INotifyTarget* target, int kind) noexcept override
    {
        if (!target || !m_context)
            return;
        try {
            const std::uint64_t epoch = m_state->epoch(target);
            QMetaObject::invokeMethod(
                m_context, [state = m_state, target, kind, epoch] { state->deliver(target, kind, epoch); },
                Qt::QueuedConnection);
        } catch (...) {
            // Out of memory: the notification is dropped, as a full queue would drop it.
        }
    }

    // The context object's thread.
    void retract(INotifyTarget* target) noexcept override
    {
        try {
            std::lock_guard lock(m_state->mutex);
            ++m_state->epochs[target];
        } catch (...) {
        }
    }

private:
    struct State {
        std::mutex mutex;
        std::map<INotifyTarget*, std::uint64_t> epochs;  // grows only on retract()

        std::uint64_t epoch(INotifyTarget* target)
        {
            std::lock_guard lock(mutex);
            const auto it = epochs.find(target);
            return it == epochs.end() ? 0 : it->second;
        }
        void deliver(INotifyTarget* target, int kind, std::uint64_t postedEpoch)
        {
            if (epoch(target) == postedEpoch)
                target->onNotify(kind);
        }
    };

    QObject* m_context;  // must outlive the controls that use this dispatcher
    std::shared_ptr<State> m_state;
};

}  // namespace tarsel
