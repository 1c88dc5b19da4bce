/*
 * Runs the simulator loop on its own thread. stop() raises the flag before waking, so the woken
 * loop sees it.
 */
#include "sim_common/sim_thread.h"

namespace sim_common {

void SimThread::start(std::function<void()> loop)
{
    stop();
    m_stop = false;
    // Clears a wake left over from an earlier run.
    m_wake.tryWait();
    m_running = true;
    m_thread = std::thread([this, loop = std::move(loop)] {
        loop();
        m_running = false;
    });
}

void SimThread::stop()
{
    m_stop = true;
    m_wake.set();
    join();
}

void SimThread::join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

}  // namespace sim_common
