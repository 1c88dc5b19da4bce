/*
 * A compensation run is a state machine driven by the caller's clock. start enters GetData;
 * advance samples the sensed heading at a fixed period into heading bins until every bin is full,
 * then spends computeMs in Compute and ends in Off with a status chosen from the new quality, the
 * stored quality and the flash fault. transition is the only place that sets state and status, and
 * only a Success end stores the fit. The caller uses nextDueMs to decide when to call advance
 * next, and sends report as the progress payload.
 */
#include "compensation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nav_sim {

// For example, 10 degrees gives sector 0 and bin 7, 100 gives sector 2 and bin 5, and 350 gives
// sector 7 and bin 0; values below 0 clamp to bin 7 and values of 360 or more clamp to bin 0.
int Compensation::binOf(double headingDeg)
{
    const int sector = static_cast<int>(std::floor(headingDeg / 45.0));
    return 7 - std::clamp(sector, 0, 7);
}

void Compensation::start(std::int64_t now) { transition(State::GetData, now); }

// The Running status leaves the stored fit alone.
void Compensation::abort() { transition(State::Off, 0, Running); }

// transition with Running keeps the old fit, so the fit is cleared afterwards; the status then
// reads Success with no fit in use.
void Compensation::revert()
{
    transition(State::Off, 0, Running);
    m_fitted = false;
    m_storedQuality = 0;
    m_quality = 0;
    m_samplesUsed = 0;
    m_status = Success;
}

// Abort is never kept as a state, since both Off and Abort store Off. Success only follows a
// finished Compute, which needs every bin full, so samplesUsed becomes 8 × 16 = 128.
void Compensation::transition(State next, std::int64_t now, std::uint8_t status)
{
    switch (next) {
    case State::GetData:
        m_bins.fill(0);
        m_progress = 0;
        m_quality = 0;
        m_started = now;
        m_nextSample = now;
        m_nextReport = now + std::max(1, m_script.reportMs);
        break;
    case State::Compute:
        m_computeStarted = now;
        m_progress = 0;
        break;
    case State::Off:
    case State::Abort:
        next = State::Off;
        if (status == Success) {
            m_storedQuality = m_quality;
            m_fitted = true;
            m_samplesUsed = 0;
            for (std::uint8_t n : m_bins)
                m_samplesUsed += n;
        }
        break;
    }
    m_state = next;
    m_status = status;
}

bool Compensation::advance(std::int64_t now, const std::function<double(std::int64_t)>& sensedHeadingAt,
                           bool flashFails)
{
    if (m_state == State::Off)
        return false;
    bool due = false;
    // sampleHz 10 gives a 100 ms period; zero or negative rates count as 1 Hz, and rates above
    // 1000 Hz give a period of 1 ms.
    const std::int64_t period = std::max<std::int64_t>(1, 1000 / std::max(1, m_script.sampleHz));
    // Catches up on every sample slot up to now, each taken at its own time, so one late call can
    // fill several bins.
    while (m_state == State::GetData && m_nextSample <= now) {
        const std::int64_t at = m_nextSample;
        m_nextSample += period;
        // The limit is checked at the sample's time before binning: with 180000 ms and a 100 ms
        // period, the sample at 180000 ends the run with Timeout.
        if (at - m_started >= m_script.timeLimitMs) {
            transition(State::Off, at, Timeout);
            return true;
        }
        std::uint8_t& bin = m_bins[static_cast<std::size_t>(binOf(sensedHeadingAt(at)))];
        // Each bin stops at 16, so further samples on a covered heading are not counted.
        bin = static_cast<std::uint8_t>(std::min(kBinFull, bin + 1));
        if (std::all_of(m_bins.begin(), m_bins.end(), [](std::uint8_t n) { return n >= kBinFull; }))
            transition(State::Compute, at);
    }
    if (m_state == State::Compute) {
        const std::int64_t spent = now - m_computeStarted;
        const int length = std::max(1, m_script.computeMs);
        // For example, 750 ms into a 1500 ms computation gives 50.
        m_progress = static_cast<int>(std::min<std::int64_t>(100, spent * 100 / length));
        if (spent >= length) {
            m_progress = 100;
            m_quality = m_script.quality;
            // Checked in order: a quality of 0 or less fails, then a quality below the stored one
            // keeps the old fit (an equal one is kept), then a flash fault, and otherwise Success.
            if (m_quality <= 0)
                transition(State::Off, now, ComputeFailure);
            else if (m_quality < m_storedQuality)
                transition(State::Off, now, OldBetter);
            else if (flashFails)
                transition(State::Off, now, FlashFailure);
            else
                transition(State::Off, now, Success);
            return true;
        }
    }
    if (now >= m_nextReport) {
        due = true;
        // After a long gap the next report moves to at least now + 1, so only one report is due
        // rather than a backlog.
        m_nextReport = std::max(m_nextReport + std::max(1, m_script.reportMs), now + 1);
    }
    return due;
}

std::int64_t Compensation::nextDueMs() const
{
    switch (m_state) {
    case State::GetData:
        return std::min(m_nextSample, m_nextReport);
    case State::Compute:
        return std::min(m_nextReport, m_computeStarted + std::max(1, m_script.computeMs));
    default:
        return std::numeric_limits<std::int64_t>::max();
    }
}

// Thirteen bytes: state, status, the eight bins, progress, then the quality as a little-endian
// int16.
Bytes Compensation::report(State shownState) const
{
    PayloadWriter w;
    w.u8(static_cast<std::uint8_t>(shownState)).u8(m_status);
    for (std::uint8_t n : m_bins)
        w.u8(n);
    w.u8(static_cast<std::uint8_t>(m_progress)).i16(static_cast<std::int16_t>(m_quality));
    return w.take();
}

}  // namespace nav_sim
