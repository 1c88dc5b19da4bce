#pragma once
// Averaging runs: the statistics of a stretch of CCD or RCD sentences.
//
// AverageCCD/AverageRCD start a run; the I/O thread then hands each CCD
// (or RCD) sentence to add() instead of firing its event. The first three
// sentences after the start only count up to 0 and are not used; from then
// on each channel's maximum, minimum, sum and sum of squares grow, and when
// the target count is reached the results are computed and NOTIFY_STATS is
// posted. The host's thread then takes the results (as ten sStat records),
// switches the sentence off and fires Statistics.
//
// The heading of a CCD run is an angle: it is averaged on the circle (the
// mean direction of the readings), its spread is six times the angular
// deviation, and its minimum and maximum are the readings furthest
// counter-clockwise and clockwise of the first one, so that a compass
// wandering across north averages to north, not to south. Every other
// channel is plain arithmetic.
//
// Run type: 14 idle, 11 CCD run, 13 RCD run; while the host's thread
// prepares the event it holds the run's eNmeaType (4 or 6). Only 11 and 13
// take sentences. Sentences that arrive after the target but before the host
// has handled the notification still go into maximum, minimum and sums.
//
// Threading: start(), setRunType() and results() on the host's thread;
// averaging() and add() on the I/O thread. A small lock orders them.

#include <array>
#include <cstdint>
#include <mutex>

#include "compass_io.h"
#include "tarsel/enums.h"

namespace tarsel {

inline constexpr int kRunIdle = 14;
inline constexpr int kRunCcd = 11;
inline constexpr int kRunRcd = 13;
inline constexpr int kCcdChannels = 7;
inline constexpr int kRcdChannels = 10;
inline constexpr int kAverageChannels = 10;
// Sentences skipped at the start of a run.
inline constexpr int kAverageSkipped = 3;
// The channel of a CCD run that holds the heading.
inline constexpr int kCcdHeadingChannel = 6;

// One channel's running sums.
struct ChannelSums {
    std::int16_t max = -32768;
    std::int16_t min = 32767;
    std::int64_t sum = 0;
    std::int64_t sumOfSquares = 0;  // exact: at most 32768 values of at most 2^30 each
};

// Average rounded to the nearest integer (halves away from zero) and six
// standard deviations rounded the same way and held to 16 bits. `count` must
// be 2 or more; a channel that took no values averages 0 with six sigma 0.
sStat channelStats(const ChannelSums& sums, int count);

// The heading channel's running sums. `circle` is a full turn in the
// heading's units: 3600 (tenths of a degree) or 6400 (mils).
struct HeadingSums {
    int circle = 3600;
    bool any = false;
    int first = 0;            // the readings' reference direction
    int leftmost = 0;         // furthest counter-clockwise of `first`, in units (≤ 0)
    int rightmost = 0;        // furthest clockwise of `first` (≥ 0)
    double sumSin = 0;
    double sumCos = 0;

    void add(std::int16_t heading);
};

// The mean direction rounded to the nearest unit in [0, circle), the
// readings furthest each way as max and min (also in [0, circle)), and six
// angular deviations (√(2(1 − R̄) · n/(n − 1)), R̄ the mean resultant
// length: the plain sample deviation for headings away from north). `count`
// must be 2 or more; no readings give the empty record of channelStats.
sStat headingStats(const HeadingSums& sums, int count);

class CAverager final : public ISentenceAverager {
public:
    // Starts a run (kRunCcd or kRunRcd) of `count` sentences (2 or more):
    // clears every channel's sums; the results of the previous run stay
    // until this one completes. `headingCircle`: a full turn of the CCD
    // heading, 3600 in tenths of a degree or 6400 in mils.
    void start(int runType, int count, int headingCircle = 3600);
    int runType() const;
    // Host's thread, on NOTIFY_STATS: when a run has completed, moves it to
    // "result prepared" (its eNmeaType, 4 or 6), gives that type and the ten
    // result records, and returns true. False for a notification that a
    // newer run has overtaken.
    bool takeCompleted(int& nmeaType, std::array<sStat, kAverageChannels>& results);
    // Back to idle after the Statistics event, unless a new run started meanwhile.
    void finishPrepared(int nmeaType);
    // Ends any run (the I/O object it fed is gone).
    void stop();

    // ISentenceAverager (I/O thread).
    bool averaging(SentenceType type) const override;
    bool add(const CcdData& ccd) override;
    bool add(const RcdData& rcd) override;

private:
    bool addValues(const std::int16_t* values, int channels, int runType);

    mutable std::mutex m_mutex;
    int m_runType = kRunIdle;
    int m_target = 0;
    int m_counter = -kAverageSkipped;
    bool m_completed = false;
    std::array<ChannelSums, kAverageChannels> m_sums{};
    HeadingSums m_heading;
    std::array<sStat, kAverageChannels> m_results{};
};

}  // namespace tarsel
