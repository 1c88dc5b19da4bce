/*
 * Turns rate indices into timers: OutputScheduler keeps one due time per sentence type and hands
 * them out earliest first, and PeriodicTimer does the same for one fixed period.
 */
#include "rates.h"

#include "tarsel_sim/parameters.h"

namespace tarsel_sim {

double intervalMs(int rateIndex)
{
    const auto rate = ratePerMinute(rateIndex);
    // Index 0 and any invalid index map to kNever, so that slot never becomes due.
    if (!rate || *rate == 0)
        return OutputScheduler::kNever;
    return 60000.0 / *rate;
}

void OutputScheduler::setRate(SentenceType type, int rateIndex, double nowMs)
{
    Slot& s = m_slots[static_cast<std::size_t>(type)];
    // Setting the rate a running slot already has keeps its phase.
    if (s.index == rateIndex && s.due != kNever)
        return;
    s.index = rateIndex;
    s.interval = intervalMs(rateIndex);
    s.due = s.interval == kNever ? kNever : nowMs + s.interval;
}

int OutputScheduler::rateIndex(SentenceType type) const { return m_slots[static_cast<std::size_t>(type)].index; }

void OutputScheduler::stopAll()
{
    for (Slot& s : m_slots)
        s = Slot {};
}

double OutputScheduler::nextDue() const
{
    double next = kNever;
    for (const Slot& s : m_slots)
        if (s.due < next)
            next = s.due;
    return next;
}

std::optional<SentenceType> OutputScheduler::takeDue(double nowMs)
{
    std::size_t best = m_slots.size();
    // Strict < means equal due times go to the lower sentence type.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].due <= nowMs && (best == m_slots.size() || m_slots[i].due < m_slots[best].due))
            best = i;
    if (best == m_slots.size())
        return std::nullopt;
    Slot& s = m_slots[best];
    // Adding the interval, not restarting from now, keeps the fractional phase; only a lag beyond
    // kMaxLagMs resyncs to one interval from now, dropping the missed sentences instead of sending
    // them in a burst.
    s.due += s.interval;
    if (s.due < nowMs - kMaxLagMs)
        s.due = nowMs + s.interval;
    return static_cast<SentenceType>(best);
}

bool PeriodicTimer::take(double nowMs)
{
    if (m_due > nowMs)
        return false;
    m_due += m_period;
    if (m_due < nowMs - OutputScheduler::kMaxLagMs)
        m_due = nowMs + m_period;
    return true;
}

}  // namespace tarsel_sim
