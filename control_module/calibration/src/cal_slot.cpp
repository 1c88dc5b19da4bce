/*
 * Holds at most one live calibration engine and defers deleting an engine that is retired during
 * its own progress step. m_depth counts notifyCalib calls in progress. retire deletes the engine
 * at once when m_depth is zero. Otherwise it shuts the engine down and parks it in m_retired,
 * which is cleared when the outermost step returns.
 */
#include "cal_slot.h"

namespace tarsel {

CalibrationSlot::~CalibrationSlot() { reset(); }

int CalibrationSlot::start(int mode, CCompassIo* io, CalEngineContext context)
{
    if (!io && mode != 3)
        return CAL_NO_IO_OBJECT;
    if (io && io->threadState() > THREAD_BUSY)
        return TUNE_THREAD_EXIT_ERROR;
    // A running engine keeps going; the new start only reports that engine's state.
    if (m_engine)
        return m_engine->state();
    // Undeclared modes beyond 1, 3 and 6 touch nothing.
    if (!CCalEngine::isKnownMode(mode))
        return CAL_SETUP_ERR;

    context.io = io;
    auto engine = std::make_unique<CCalEngine>(mode, std::move(context));
    const int state = engine->state();
    // Offline processing finishes inside start. The engine is never stored and is destroyed on
    // return.
    if (mode == 3) {
        engine->runOffline();
        return state;
    }
    if (state != CAL_SETUP_ERR)
        m_engine = std::move(engine);
    return state;
}

int CalibrationSlot::command(int cmd, CCompassIo* io)
{
    if (!io || io->threadState() >= THREAD_QUITTING || !m_engine)
        return CAL_NO_IO_OBJECT;
    if (cmd == CAL_ABORT) {
        retire();
        return CAL_DESTROYING_OBJECT;
    }
    return m_engine->command(cmd);
}

void CalibrationSlot::notifyCalib()
{
    CCalEngine* engine = m_engine.get();
    if (!engine)
        return;
    ++m_depth;
    engine->progressStep();
    if (--m_depth == 0)
        m_retired.clear();
}

void CalibrationSlot::reset()
{
    if (m_engine)
        retire();
    if (m_depth == 0)
        m_retired.clear();
}

void CalibrationSlot::retire()
{
    if (m_depth == 0) {
        m_engine.reset();
        return;
    }
    m_engine->shutdown();
    m_retired.push_back(std::move(m_engine));
}

}  // namespace tarsel
