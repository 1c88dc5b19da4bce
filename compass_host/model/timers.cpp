#include "model/timers.h"

namespace orbisk {

void ManualTimers::start(TimerId id, int ms, std::function<void()> onFire) { m_running[id] = {ms, std::move(onFire)}; }

void ManualTimers::stop(TimerId id) { m_running.erase(id); }

int ManualTimers::interval(TimerId id) const
{
    const auto it = m_running.find(id);
    return it == m_running.end() ? 0 : it->second.ms;
}

bool ManualTimers::fire(TimerId id)
{
    const auto it = m_running.find(id);
    if (it == m_running.end())
        return false;
    const std::function<void()> onFire = std::move(it->second.onFire);
    m_running.erase(it);
    if (onFire)
        onFire();
    return true;
}

}  // namespace orbisk
