#pragma once
// The module's vehicle compensation routine.
//
// A vehicle's own magnetism turns the sensed heading away from the magnetic
// one by a deviation that depends on the heading. To measure it the driver
// turns the vehicle through every heading while the module collects
// samples into 8 bins of 45 degrees each (bin 0 from 315 to 360 degrees,
// the others following counter-clockwise) until every bin holds 16; then
// the module fits the deviation (its computation progress runs 0 to 100)
// and keeps the new fit when it is better than the one in flash.
//
// States, moved only by transition(): Off -> GetData (start) -> Compute
// (all bins full) -> Off with a final status; GetData -> Off (time limit,
// status 4); any -> Off (abort, revert). While running the module reports
// its progress every reportMs.

#include <array>
#include <cstdint>
#include <functional>

#include "nav_sim/module_config.h"
#include "nav_sim/wire.h"

namespace nav_sim {

class Compensation {
public:
    enum class State : std::uint8_t { Off = 0, GetData = 1, Compute = 2, Abort = 3 };
    enum Status : std::uint8_t {
        Running = 0,
        Success = 1,
        Timeout = 4,
        ComputeFailure = 5,
        OldBetter = 6,
        FlashFailure = 7,
    };
    static constexpr int kBins = 8;
    static constexpr int kBinFull = 16;

    explicit Compensation(const CompensationScript& script)
        : m_script(script), m_storedQuality(script.storedQuality), m_fitted(script.storedQuality > 0)
    {
    }

    void start(std::int64_t now);
    void abort();
    // Back to the factory calibration.
    void revert();

    // Samples the sensed heading up to `now` and moves the routine on.
    // True when a progress or final report is due now.
    bool advance(std::int64_t now, const std::function<double(std::int64_t)>& sensedHeadingAt, bool flashFails);
    // Next time advance() has work, or INT64_MAX when idle.
    std::int64_t nextDueMs() const;

    // DMCAL payload: state, status, 8 bins, progress, quality.
    Bytes report(State shownState) const;
    Bytes report() const { return report(m_state); }

    State state() const { return m_state; }
    std::uint8_t status() const { return m_status; }
    const std::array<std::uint8_t, kBins>& bins() const { return m_bins; }
    int progress() const { return m_progress; }
    // Whether a fit of this vehicle is in use (the deviation is taken out).
    bool fitted() const { return m_fitted; }
    int storedQuality() const { return m_storedQuality; }
    int samplesUsed() const { return m_samplesUsed; }
    CompensationScript& script() { return m_script; }

    static int binOf(double headingDeg);

private:
    void transition(State next, std::int64_t now, std::uint8_t status = Running);

    CompensationScript m_script;
    State m_state = State::Off;
    std::uint8_t m_status = Running;
    std::array<std::uint8_t, kBins> m_bins{};
    int m_progress = 0;
    int m_quality = 0;  // of the last run
    int m_storedQuality = 0;
    int m_samplesUsed = 0;
    bool m_fitted = false;
    std::int64_t m_started = 0;
    std::int64_t m_computeStarted = 0;
    std::int64_t m_nextSample = 0;
    std::int64_t m_nextReport = 0;
};

}  // namespace nav_sim
