// The calibration engine (control_module/calibration) behind the control's
// seam: CCalEngine does the work, this adapter passes its events on and
// reads its settings at each start. Replaces calibration_stub.cpp when the
// engine is part of the build.

#include "cal_engine.h"
#include "cal_settings.h"
#include "calibration_seam.h"

namespace tarsel {

namespace {

class Engine final : public ICalibrationEngine, private ICalEventSink {
public:
    Engine(int mode, const CalibrationContext& context) : m_events(context.events)
    {
        CalEngineContext c;
        c.io = context.io;
        c.sink = this;
        c.restorePrompt = context.restorePrompt;
        c.settings = cal::readCalSettings();
        m_engine = std::make_unique<CCalEngine>(mode, std::move(c));
    }

    int mode() const override { return m_engine->mode(); }
    int state() const override { return m_engine->state(); }
    int command(int command) override { return m_engine->command(command); }
    void progressStep() override { m_engine->progressStep(); }
    void processOffline() override { m_engine->runOffline(); }
    std::vector<std::int16_t> readings() const override
    {
        std::vector<std::int16_t> out;
        for (const cal::RawRecord& r : m_engine->readings())
            out.insert(out.end(), {r.tanP, r.tanR, r.magX, r.magY, r.magZ});
        return out;
    }

private:
    void calibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                       std::int16_t graphY, std::int16_t magH) override
    {
        m_events->fireCalibProgress(state, numVectors, rotation, graphX, graphY, magH);
    }
    void calibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override
    {
        m_events->fireCalibResults(compData, fitData);
    }

    ICalibrationEvents* m_events;
    std::unique_ptr<CCalEngine> m_engine;  // goes first: it may still report while restoring
};

}  // namespace

std::unique_ptr<ICalibrationEngine> createCalibrationEngine(int mode, const CalibrationContext& context)
{
    if (!CCalEngine::isKnownMode(mode))
        return nullptr;
    return std::make_unique<Engine>(mode, context);
}

}  // namespace tarsel
