#pragma once
// When the compass sends its periodic sentences. Each sentence type runs on
// its own timer at the rate its rate index selects; times are milliseconds
// on the device's clock, kept as fractions so that rates such as 825 per
// minute (72.7 ms) do not drift.

#include <array>
#include <limits>
#include <optional>

#include "tarsel_sim/types.h"

namespace tarsel_sim {

// The compass measures 13.75 times a second.
inline constexpr double kMeasurementPeriodMs = 1000.0 / 13.75;

// Milliseconds between sentences at a rate index; infinity when the index is 0 or invalid.
double intervalMs(int rateIndex);

class OutputScheduler {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // How far a timer may fall behind before it skips rather than bursts.
    static constexpr double kMaxLagMs = 1000.0;

    // A changed rate restarts the type's timer: its first sentence comes one interval after `nowMs`.
    void setRate(SentenceType type, int rateIndex, double nowMs);
    int rateIndex(SentenceType type) const;
    void stopAll();

    double nextDue() const;
    // The type due earliest, if it is due by `nowMs`; its timer moves on one interval.
    std::optional<SentenceType> takeDue(double nowMs);

private:
    struct Slot {
        int index = 0;
        double interval = kNever;
        double due = kNever;
    };
    std::array<Slot, kSentenceTypeCount> m_slots {};
};

// A plain periodic timer (the measurement cycle).
class PeriodicTimer {
public:
    void start(double nowMs, double periodMs)
    {
        m_period = periodMs;
        m_due = nowMs + periodMs;
    }
    void stop() { m_due = OutputScheduler::kNever; }
    bool running() const { return m_due != OutputScheduler::kNever; }
    double due() const { return m_due; }
    // True when a tick is due by `nowMs`; moves on one period.
    bool take(double nowMs);

private:
    double m_period = kMeasurementPeriodMs;
    double m_due = OutputScheduler::kNever;
};

}  // namespace tarsel_sim
