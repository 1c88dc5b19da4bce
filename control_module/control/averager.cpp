/*
 * Averages a run of CCD or RCD readings channel by channel into min, max, mean and six standard
 * deviations, under a mutex because readings are added from the I/O thread while other callers
 * start, stop and collect runs. start resets the sums and sets a counter below zero, so the first
 * kAverageSkipped readings are dropped; addValues accumulates each later reading and computes
 * every channel's statistics when the counter reaches the target. takeCompleted then hands the
 * results out once, and finishPrepared returns the averager to idle. The CCD heading is averaged
 * on a circle, so readings either side of north average near north.
 */
#include "averager.h"

#include <algorithm>
#include <cmath>

namespace tarsel {

sStat channelStats(const ChannelSums& sums, int count)
{
    sStat s{};
    s.max = sums.max;
    s.min = sums.min;
    // With fewer than two readings only min and max are filled; avg and sixStdDev stay 0.
    if (count < 2)
        return s;
    const std::int64_t t = count;
    // Nearest integer, halves away from zero: integer division alone would
    // round negative averages toward zero.
    const std::int64_t magnitude = (std::llabs(sums.sum) + t / 2) / t;
    // Example: sum -7 over 2 readings gives magnitude (7 + 1) / 2 = 4, so avg -4 (-3.5 rounded
    // away from zero).
    s.avg = static_cast<std::int16_t>(sums.sum < 0 ? -magnitude : magnitude);
    // t·Σx² − (Σx)² is exact in 64 bits and never negative.
    const std::int64_t spread = std::max<std::int64_t>(0, t * sums.sumOfSquares - sums.sum * sums.sum);
    // spread / t / (t − 1) is the sample variance; for the readings 1 and 3 it is (2·10 − 16) / 2
    // / 1 = 2, and 6·√2 ≈ 8.49 rounds to 8.
    const double sixSigma = 6.0 * std::sqrt(static_cast<double>(spread) / static_cast<double>(t) / static_cast<double>(t - 1));
    s.sixStdDev = static_cast<std::int16_t>(std::min(32767.0, std::floor(sixSigma + 0.5)));
    return s;
}

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// `units` reduced to (−circle/2, circle/2].
int signedTurn(int units, int circle)
{
    // C++ % keeps the sign of units; with circle 3600, 3590 becomes -10 and -1800 becomes 1800.
    int d = units % circle;
    if (d > circle / 2)
        d -= circle;
    else if (d <= -circle / 2)
        d += circle;
    return d;
}

std::int16_t onCircle(long long units, int circle)
{
    // Adding circle after the first % moves negative remainders into [0, circle): -10 becomes
    // 3590.
    return static_cast<std::int16_t>(((units % circle) + circle) % circle);
}

}  // namespace

void HeadingSums::add(std::int16_t heading)
{
    // The first heading is the anchor from which leftmost and rightmost are measured as signed
    // offsets.
    if (!any) {
        any = true;
        first = heading;
    }
    // Offsets measured on the circle keep a spread across north together: 3590 and 10 give offsets
    // -10 and +10 from a first heading of 3590.
    const int d = signedTurn(heading - first, circle);
    leftmost = std::min(leftmost, d);
    rightmost = std::max(rightmost, d);
    const double a = kTwoPi * heading / circle;
    sumSin += std::sin(a);
    sumCos += std::cos(a);
}

sStat headingStats(const HeadingSums& sums, int count)
{
    if (!sums.any || count < 2)
        return channelStats(ChannelSums{}, count);
    sStat s{};
    double mean = std::atan2(sums.sumSin, sums.sumCos) / kTwoPi * sums.circle;
    // atan2 gives the angle of the summed unit vectors; for 3590 and 10 on a circle of 3600 the
    // mean is 0, not the 1800 of a plain average.
    s.avg = onCircle(std::llround(mean), sums.circle);
    s.min = onCircle(sums.first + sums.leftmost, sums.circle);
    s.max = onCircle(sums.first + sums.rightmost, sums.circle);
    // The clamp keeps 1 − R̄ from going negative when rounding pushes R̄ past 1.
    const double resultant = std::min(1.0, std::hypot(sums.sumSin, sums.sumCos) / count);
    // 2(1 − R̄) is the readings' variance in radians² for small spreads; the
    // n/(n − 1) makes it the sample variance, as the other channels use.
    const double variance = 2.0 * (1.0 - resultant) * count / (count - 1);
    const double deviation = std::sqrt(variance) / kTwoPi * sums.circle;
    s.sixStdDev = static_cast<std::int16_t>(std::min(32767.0, std::floor(6.0 * deviation + 0.5)));
    return s;
}

void CAverager::start(int runType, int count, int headingCircle)
{
    std::lock_guard lock(m_mutex);
    m_sums.fill(ChannelSums{});
    m_heading = HeadingSums{};
    // A non-positive circle falls back to 3600 units per turn.
    m_heading.circle = headingCircle > 0 ? headingCircle : 3600;
    m_runType = runType;
    m_target = count;
    // Readings taken while the counter is at or below zero are counted but not summed.
    m_counter = -kAverageSkipped;
    m_completed = false;
}

int CAverager::runType() const
{
    std::lock_guard lock(m_mutex);
    return m_runType;
}

bool CAverager::takeCompleted(int& nmeaType, std::array<sStat, kAverageChannels>& results)
{
    std::lock_guard lock(m_mutex);
    if (!m_completed || (m_runType != kRunCcd && m_runType != kRunRcd))
        return false;
    m_completed = false;
    // The run type becomes the NMEA sentence type, which a later finishPrepared with the same type
    // turns into idle.
    m_runType = nmeaType = m_runType == kRunCcd ? NMEA_CCD : NMEA_RCD;
    results = m_results;
    return true;
}

void CAverager::finishPrepared(int nmeaType)
{
    std::lock_guard lock(m_mutex);
    if (m_runType == nmeaType)
        m_runType = kRunIdle;
}

void CAverager::stop()
{
    std::lock_guard lock(m_mutex);
    m_runType = kRunIdle;
    m_completed = false;
}

bool CAverager::averaging(SentenceType type) const
{
    std::lock_guard lock(m_mutex);
    return (type == SentenceType::CCD && m_runType == kRunCcd) || (type == SentenceType::RCD && m_runType == kRunRcd);
}

bool CAverager::add(const CcdData& ccd)
{
    const std::int16_t v[kCcdChannels] = {ccd.tanP, ccd.tanR, ccd.magX, ccd.magY, ccd.magZ, ccd.magT, ccd.heading};
    return addValues(v, kCcdChannels, kRunCcd);
}

bool CAverager::add(const RcdData& rcd)
{
    const std::int16_t v[kRcdChannels] = {rcd.tiltAp, rcd.tiltAm, rcd.tiltBp, rcd.tiltBm, rcd.magA,
                                          rcd.magB,   rcd.magC,   rcd.magAsr, rcd.magBsr, rcd.magCsr};
    return addValues(v, kRcdChannels, kRunRcd);
}

bool CAverager::addValues(const std::int16_t* values, int channels, int runType)
{
    std::lock_guard lock(m_mutex);
    // A run of the other type may have started since the I/O thread asked.
    if (m_runType != runType)
        return false;
    ++m_counter;
    if (m_counter > 0) {
        for (int i = 0; i < channels; ++i) {
            ChannelSums& c = m_sums[static_cast<std::size_t>(i)];
            const std::int16_t x = values[i];
            c.max = std::max(c.max, x);
            c.min = std::min(c.min, x);
            c.sum += x;
            c.sumOfSquares += static_cast<std::int64_t>(x) * x;
        }
        if (runType == kRunCcd)
            m_heading.add(values[kCcdHeadingChannel]);
    }
    // Only the reading that brings the counter exactly to the target completes the run; later
    // readings go on being summed but never complete it again before the next start.
    if (m_counter != m_target)
        return false;
    for (std::size_t i = 0; i < m_sums.size(); ++i)
        m_results[i] = channelStats(m_sums[i], m_target);
    if (runType == kRunCcd)
        m_results[kCcdHeadingChannel] = headingStats(m_heading, m_target);
    m_completed = true;
    return true;
}

}  // namespace tarsel
