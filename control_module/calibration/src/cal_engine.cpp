// The magnetic calibration engine.
//
// What is corrected. A compass in a vehicle measures the Earth's field plus
// the vehicle's own: hard iron (magnetised steel) adds a constant vector, so
// the horizontal field traced through a full turn is a circle off the
// origin; soft iron (steel the Earth's field magnetises) stretches and turns
// it into an ellipse. The engine finds the offset and the matrix that bring
// the ellipse back to a centred circle (and, in 3D, the sphere's centre).
//
// The method. While the user turns the vehicle, the engine collects raw CCD
// readings (tilt tangents and field counts) in fixed arrays, on the I/O
// thread. It judges the turning from the levelled heading every 8 readings
// (steady, not too slow or fast, one direction, the field not jumping) and
// restarts the collection when the turn is spoilt. When a full turn is in
// (or the user finishes, or enough distinct vectors are in for 3D), it
// levels each reading with the tilt averaged around it and fits an ellipse
// (ellipse_fit.cpp) or a sphere (cal_results.cpp); the results go to the host
// as CalibResults and to the matrix file.
//
// The state machine. Every state (State in cal_engine.h) is an
// eCalibrateState the host sees in CalibProgress; moveTo() is the only
// place it changes.
//   set-up       SetupError → Continue (the compass switched to the
//                calibration, or no compass needed) → the mode's start state;
//                Restore (the compass was being changed) → its settings put
//                back → SetupError, and the engine goes
//   continuous   CollectStart (the first tilt-averaging readings) → judged
//                every 8 readings: CollectFaster / CollectOk / CollectSlower;
//                a full turn → Calculate. The resets start the turn again
//                at the next reading: CollectDirectionReset (turning the
//                wrong way early), CollectSlowReset / CollectFastReset (the
//                pace off too often), CollectMagReset (the field jumped),
//                CollectTimeReset (a gap in the readings),
//                CollectOverflowReset (the record array full)
//   sample modes SampleIgnore waits for a trigger → SampleCollect (averaging
//                CalSampleNum readings) → the point taken → SampleIgnore; the
//                automatic and watched modes go to SampleRotate instead, the
//                automatic one samples whenever the turning stops
//                (SampleRotate → SampleStop → SampleCollect) and turning back
//                is SampleDirectionReset; a gap or a full array drops the
//                sample being taken
//   3D           CollectOk while distinct vectors come → Calculate; a gap or
//                a full array starts the collection again
//   vertical     Calculate throughout, streaming levelled components
//   offline      SampleIgnore, then the file is processed at once
// Calculate or a finish command ends the run: ResultsReady, in the progress
// step. The collector (I/O thread) and the progress step (host's thread)
// move the state after the set-up; commands wait for the next progress step.

#include "cal_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cal_results.h"
#include "levelling.h"
#include "offline.h"

namespace tarsel {

using namespace cal;

namespace {

// Angles below are CORDIC units, 65536 to the turn (one unit 0.0055°);
// turns are measured every 8 readings, and over the last 64.
constexpr int kFullTurn = 65535;               // a whole turn turned: enough collected
constexpr int kTurnMin8 = 350;                 // 1.9° per 8 readings: turning, not standing
constexpr int kTurnMax8 = 1000;                // 5.5° per 8 readings: too fast to follow
constexpr int kReverseTurn8 = 400;             // 2.2° back per 8 readings: turning the wrong way
constexpr int kDirectionCheckReadings = 32;    // the direction is settled after this many readings
constexpr int kSampleReverse8 = 180;           // 1° back per 8 readings: a sample mode's turn reversed
constexpr int kStillTurn8 = 90;                // 0.5° per 8 readings: still enough to sample
constexpr int kSampleSpacing = 2500;           // 13.7° turned since the last sample: time for the next
constexpr int kPaceWindow = 64;                // readings the pace is judged over
constexpr int kTurnMin64 = 2500;               // 13.7° over 64 readings: too slow
constexpr int kTurnMax64 = 14000;              // 77° over 64 readings: too fast
constexpr int kStillTurn64 = 180;              // 1° over 64 readings: a sample mode's compass has moved
constexpr int kFieldCheckReadings = 16;        // the filtered field is trusted after this many readings
constexpr int kQuarterTurnAndMore = 16500;     // 91°: the least turn a continuous fit can use
// |tan| × 32768 of 30000 is 42.5°: within it a missing heading is a fault of
// the reading, not of the attitude, and the reading is dropped.
constexpr int kTiltTangentLimit = 30000;

std::int16_t clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

bool isSampleMode(int mode) { return mode == CAL_MODE_SAMPLE_AUTO || mode == CAL_MODE_SAMPLE_MANUAL || mode == CAL_MODE_SAMPLE_WATCHED; }

}  // namespace

CCalEngine::State CCalEngine::startStateFor(int mode)
{
    switch (mode) {
    case CAL_MODE_CONTINUOUS: return State::CollectStart;
    case CAL_MODE_SAMPLE_AUTO: return State::SampleStop;
    case CAL_MODE_SAMPLE_MANUAL:
    case CAL_MODE_OFFLINE:
    case CAL_MODE_SAMPLE_WATCHED: return State::SampleIgnore;
    case CAL_MODE_VREF: return State::Calculate;
    case CAL_MODE_3D_MOVING: return State::CollectOk;
    default: return State::SetupError;
    }
}

void CCalEngine::moveTo(State next) { m_state = next; }

CCalEngine::CCalEngine(int mode, CalEngineContext context)
    : m_mode(mode), m_ctx(std::move(context)), m_clock(m_ctx.clock ? *m_ctx.clock : platform::Clock::system()),
      m_settings(m_ctx.settings)
{
    if (!isKnownMode(mode))
        return;
    if (m_settings.isMagCal != 0)
        m_settings.tiltAvgNum = 0;
    // A sample needs CalSampleNum + 2 readings within the record array;
    // a 3D or raw-vector run must end before the array is full.
    m_settings.sampleNum = std::clamp<std::uint16_t>(m_settings.sampleNum, 1, kMaxRecords - 2);
    m_settings.magCalVectors = std::min<std::uint16_t>(m_settings.magCalVectors, kMaxRecords - 1);

    CCompassIo* io = m_ctx.io;
    if (mode == CAL_MODE_OFFLINE) {
        moveTo(State::Continue);
        m_setup = {};
        if (io) {
            m_setup.vReference = io->params().current(ID_iMagVreference);
            m_setup.serialNumber = static_cast<std::uint16_t>(io->params().current(ID_wUnitSerialNum));
        }
    } else if (io) {
        calibrationSetup(*io, calibrationRateIndex(m_settings.rotateTime), m_save);
        moveTo(static_cast<State>(m_save.state));
        m_setup.magXoffset = m_save.magXoffset;
        m_setup.magYoffset = m_save.magYoffset;
        m_setup.magZoffset = m_save.magZoffset;
        m_setup.userZoffset = m_save.userZoffset;
        m_setup.vReference = io->params().current(ID_iMagVreference);
        m_setup.serialNumber = static_cast<std::uint16_t>(io->params().current(ID_wUnitSerialNum));
    } else {
        moveTo(State::Continue);
        m_setup = m_ctx.detachedSetup;
    }

    if (m_state == State::Continue) {
        m_gapLimitMs = kReadingGapLimitMs;
        // The results file belongs to offline processing; opening it (and so
        // emptying it) in any other mode would only lose its last results.
        if (mode == CAL_MODE_OFFLINE && !m_settings.resultsFile.empty())
            m_resultsFile = openResultFile(m_settings.resultsFile, "w", "results file");
        if (!m_settings.matrixFile.empty())
            m_matrixFile = openResultFile(m_settings.matrixFile, "a", "matrix file");
        moveTo(startStateFor(mode));
        if (mode == CAL_MODE_SAMPLE_AUTO || mode == CAL_MODE_SAMPLE_MANUAL || mode == CAL_MODE_3D_MOVING || mode == CAL_MODE_SAMPLE_WATCHED)
            m_settings.tiltAvgNum = 0;
        m_count = m_pointCount = 0;
        m_rotation = 0;
        // Until a fit succeeds the results say "no change": centre 0 and the
        // compass's own offsets, so a host applying them writes nothing new.
        m_comp = {};
        m_comp[CD_USER_Z_OFFSET] = m_setup.userZoffset;
        m_comp[CD_NEW_X_OFFSET] = m_setup.magXoffset;
        m_comp[CD_NEW_Y_OFFSET] = m_setup.magYoffset;
        m_comp[CD_NEW_Z_OFFSET] = m_setup.magZoffset;
        m_fit = kNeutralFitData;
        if (io && mode != CAL_MODE_OFFLINE)
            io->attachCollector(this);
    } else if (m_state == State::Restore) {
        restoreCompassSettings(*io, m_save, m_ctx.restorePrompt);
        moveTo(State::SetupError);
    }
}

CCalEngine::~CCalEngine()
{
    shutdown();
    closeFiles();
}

void CCalEngine::shutdown()
{
    if (m_ctx.io && m_mode != CAL_MODE_OFFLINE)
        restoreCompassSettings(*m_ctx.io, m_save, m_ctx.restorePrompt);
}

int CCalEngine::state() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_state);
}

CCalEngine::Snapshot CCalEngine::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return {static_cast<int>(m_state), m_count, m_pointCount, m_rotation, m_magH, m_pending};
}

std::span<const CalPoint> CCalEngine::points() const
{
    return {m_points.data(), static_cast<std::size_t>(m_pointCount)};
}

std::vector<RawRecord> CCalEngine::readings() const
{
    std::lock_guard lock(m_mutex);
    switch (m_mode) {
    case 0:
    case 5: {
        const auto n = static_cast<std::size_t>(std::clamp(m_count, 0, kMaxRecords));
        return {m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    case 1:
    case 2:
    case 6: {
        // A sample record holds -tanR and -magZ; the file holds them as sent.
        std::vector<RawRecord> out;
        out.reserve(static_cast<std::size_t>(m_pointCount));
        for (int k = 0; k < m_pointCount; ++k) {
            const RawRecord& r = m_sampleRecords[static_cast<std::size_t>(k)];
            out.push_back({r.tanP, static_cast<std::int16_t>(-r.tanR), r.magX, r.magY,
                           static_cast<std::int16_t>(-r.magZ)});
        }
        return out;
    }
    default:
        return {};
    }
}

CordicResult CCalEngine::headingOf(const RawRecord& r) const
{
    switch (m_settings.isMagCal) {
    case 2: return cordic(r.magX, r.magZ);
    case 3: return cordic(r.magZ, r.magY);
    default: return cordic(r.magX, r.magY);
    }
}

void CCalEngine::collect(const CcdData& ccd)
{
    std::lock_guard lock(m_mutex);
    const RawRecord rec{ccd.tanP, ccd.tanR, ccd.magX, ccd.magY, ccd.magZ};
    if (m_mode == CAL_MODE_VREF) {
        m_records[0] = rec;
        return;
    }
    if (m_state >= State::Calculate || !isKnownMode(m_mode) || m_mode == CAL_MODE_OFFLINE)
        return;

    const CordicResult hm = headingOf(rec);
    if ((m_mode == CAL_MODE_CONTINUOUS && m_state < State::CollectOk) || m_state == State::SampleIgnore) {
        m_count = 0;
    } else if (isSampleMode(m_mode) &&
               (m_state == State::CollectOverflowReset || m_state == State::CollectTimeReset)) {
        // A gap or a full array spoils the sample being taken: start waiting
        // for the next trigger, as the continuous mode restarts its turn.
        m_count = 0;
        moveTo(m_mode == CAL_MODE_SAMPLE_AUTO ? State::SampleStop : State::SampleIgnore);
    }
    if (m_count < kMaxRecords)
        m_records[static_cast<std::size_t>(m_count++)] = rec;

    const std::int64_t now = m_clock.nowMs();
    const std::int64_t gap = m_havePrev ? now - m_prevMs : 0;
    m_prevMs = now;
    m_havePrev = true;

    if (m_mode == CAL_MODE_3D_MOVING)
        collect3D(rec, gap, ccd);
    else
        collectSample(rec, hm, gap, ccd.noHeading);
}

void CCalEngine::collectSample(const RawRecord&, const CordicResult& hm, std::int64_t gap, std::uint8_t)
{
    const int h = m_settings.tiltAvgNum;
    if (m_count == 1) {
        m_filtered = std::int32_t{hm.magnitude} * 256;
        if (m_mode == CAL_MODE_CONTINUOUS || m_pointCount == 0)
            m_magH = hm.magnitude;
        m_lastAngle = hm.angle;
        if (m_mode == CAL_MODE_CONTINUOUS) {
            m_fastSlow = 0;
            m_rotation = 0;
            moveTo(State::CollectStart);
            m_countdown = h;
            return;
        }
        if (m_state == State::SampleDirectionReset) {
            m_rotation = 0;
            return;
        }
    }

    if (m_count >= kMaxRecords) {
        moveTo(State::CollectOverflowReset);
    } else if (m_gapLimitMs > 0 && gap > m_gapLimitMs) {
        moveTo(State::CollectTimeReset);
    } else if (m_count % 8 == 0) {
        int d = static_cast<std::int16_t>(static_cast<std::uint16_t>(hm.angle - m_lastAngle));
        m_lastAngle = hm.angle;
        if (m_count == 8)
            m_reverse = d < 0;
        if (m_reverse)
            d = -d;
        if (m_count > h)
            m_rotation += d;
        if (m_mode == CAL_MODE_CONTINUOUS) {
            if (d >= kTurnMin8)
                moveTo(d > kTurnMax8 ? State::CollectSlower : State::CollectOk);
            else if (m_count < kDirectionCheckReadings && d < -kReverseTurn8)
                moveTo(State::CollectDirectionReset);
            else
                moveTo(State::CollectFaster);
        } else if (m_mode == CAL_MODE_SAMPLE_AUTO) {
            if (d < -kSampleReverse8)
                moveTo(State::SampleDirectionReset);
            else if (m_rotation >= kSampleSpacing)
                moveTo(d < kStillTurn8 ? State::SampleCollect : State::SampleStop);
            else
                moveTo(State::SampleRotate);
        }
        if (m_count >= kPaceWindow && m_mode != CAL_MODE_SAMPLE_MANUAL) {
            const std::uint16_t old = headingOf(m_records[static_cast<std::size_t>(m_count - kPaceWindow)]).angle;
            int d64 = static_cast<std::int16_t>(static_cast<std::uint16_t>(hm.angle - old));
            if (m_reverse)
                d64 = -d64;
            if (m_mode == CAL_MODE_CONTINUOUS) {
                const int limit = m_settings.fastSlowMax;
                if (d64 < 0)
                    --m_fastSlow;
                if (d64 < kTurnMin64) {
                    if (--m_fastSlow < -limit)
                        moveTo(State::CollectSlowReset);
                } else if (d64 > kTurnMax64) {
                    if (++m_fastSlow > limit)
                        moveTo(State::CollectFastReset);
                } else {
                    m_fastSlow = 0;
                }
            } else if (d64 > kStillTurn64) {
                moveTo(State::SampleStop);
            }
        }
    }

    if (m_state >= State::CollectOk) {
        const std::int64_t tc = m_settings.magTC;
        m_filtered = static_cast<std::int32_t>((tc * m_filtered + std::int64_t{hm.magnitude} * 256) / (tc + 1));
        m_magH = static_cast<std::uint16_t>(m_filtered / 256);
        if (m_count >= kFieldCheckReadings && m_mode != CAL_MODE_SAMPLE_MANUAL) {
            if (m_settings.isMagCal == 0) {
                if (m_rotation > kFullTurn) {
                    if (m_countdown-- < 1) {
                        moveTo(State::Calculate);
                        return;
                    }
                }
                // A zero filtered field cannot be compared against: any field
                // at all is then a jump.
                const long dev = std::labs(long{hm.magnitude} - m_magH);
                const bool jump = m_magH == 0 ? dev != 0 : dev * 1000 / m_magH > m_settings.maxMagDev;
                if (jump)
                    moveTo(State::CollectMagReset);
            } else if (m_count >= m_settings.magCalVectors) {
                moveTo(State::Calculate);
            }
        }
    }
}

void CCalEngine::collect3D(const RawRecord& rec, std::int64_t gap, const CcdData& ccd)
{
    if (m_state < State::CollectOk) {
        m_records[0] = rec;
        m_rotation += m_count;
        m_count = 0;
        moveTo(State::CollectOk);
        return;
    }
    m_magH = static_cast<std::uint16_t>(ccd.magT);
    if (ccd.noHeading && std::abs(ccd.tanP) < kTiltTangentLimit && std::abs(ccd.tanR) < kTiltTangentLimit) {
        --m_count;
        ++m_rotation;  // counts dropped readings in this mode
        return;
    }
    if (m_count < 2)
        return;
    if (m_count >= kMaxRecords) {
        moveTo(State::CollectOverflowReset);
    } else if (m_gapLimitMs > 0 && gap > m_gapLimitMs) {
        moveTo(State::CollectTimeReset);
    } else {
        const RawRecord& prev = m_records[static_cast<std::size_t>(m_count - 2)];
        const int noise = m_settings.maxNoise;
        if (std::abs(rec.magX - prev.magX) <= noise && std::abs(rec.magY - prev.magY) <= noise &&
            std::abs(rec.magZ - prev.magZ) <= noise) {
            --m_count;
            ++m_rotation;
        } else if (m_count >= m_settings.magCalVectors) {
            moveTo(State::Calculate);
        }
    }
}

void CCalEngine::progressStep()
{
    struct {
        std::int32_t state;
        std::int16_t a;
        std::int32_t b;
        std::int16_t x, y, m;
    } p{};
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::ResultsReady || m_state == State::SetupError || m_mode == CAL_MODE_OFFLINE)
            return;
        if (m_mode == CAL_MODE_VREF) {
            const RawRecord r = m_records[0];
            const Levelled l = levelField(r.magX, r.magY, -(double(m_setup.userZoffset) + r.magZ), r.tanP / 32768.0,
                                          -r.tanR / 32768.0);
            p = {static_cast<std::int32_t>(m_state), r.tanP, r.tanR, l.x, l.y, negate16(l.z)};
        } else {
            const RawRecord& r = m_records[static_cast<std::size_t>(m_count > 0 ? m_count - 1 : 0)];
            std::int32_t first, second;
            switch (m_settings.isMagCal) {
            case 2: first = -r.magZ, second = -r.magX; break;
            case 3: first = r.magY, second = r.magZ; break;
            default: first = r.magY, second = -r.magX; break;
            }
            const std::int32_t mh = m_magH;
            p = {static_cast<std::int32_t>(m_state),
                 clamp16(m_count),
                 m_rotation,
                 mh ? clamp16(first * 16384 / mh) : std::int16_t{0},
                 mh ? clamp16(second * 16384 / mh) : std::int16_t{0},
                 static_cast<std::int16_t>(m_magH)};
        }
    }
    if (m_ctx.sink)
        m_ctx.sink->calibProgress(p.state, p.a, p.b, p.x, p.y, p.m);
    if (m_mode == CAL_MODE_VREF)
        return;

    bool finish = false;
    {
        std::lock_guard lock(m_mutex);
        const int n = m_settings.sampleNum;
        if (m_state == State::SampleCollect && m_count >= n + 2) {
            if (m_pointCount < kMaxRecords) {
                const auto window = std::span<const RawRecord>(m_records).subspan(2, static_cast<std::size_t>(n));
                const auto k = static_cast<std::size_t>(m_pointCount);
                if (manualSamplePoint(window, m_points[k], m_sampleRecords[k]))
                    ++m_pointCount;
            }
            m_count = 0;
            m_rotation = 0;
            moveTo(m_mode == CAL_MODE_SAMPLE_MANUAL ? State::SampleIgnore : State::SampleRotate);
        }
        if (m_state == State::Calculate || m_pending == CAL_FINISH)
            finish = true;
        else if (m_pending == CAL_TRIGGER_SAMPLE) {
            // The sample averages what follows the trigger, the first two
            // readings left out; in mode 6 the count would otherwise still
            // hold the readings taken while turning to this heading.
            moveTo(State::SampleCollect);
            m_count = 0;
        }
        else if (m_pending == CAL_REMOVE_LAST_SAMPLE && m_pointCount > 0)
            --m_pointCount;
        m_pending = 0;
    }
    if (finish)
        finishRun();
}

int CCalEngine::command(int cmd)
{
    std::lock_guard lock(m_mutex);
    switch (cmd) {
    case CAL_TRIGGER_SAMPLE:
        if (m_mode == CAL_MODE_CONTINUOUS)
            return CAL_BAD_COMMAND;
        m_pending = cmd;
        return CAL_COMMAND_ASSERTED;
    case CAL_FINISH:
        if (m_mode == CAL_MODE_CONTINUOUS) {
            if (m_rotation < kQuarterTurnAndMore || m_count < 4 * m_settings.tiltAvgNum)
                return CAL_BAD_COMMAND;
        } else if (m_mode == CAL_MODE_3D_MOVING) {
            if (m_count < 20)
                return CAL_BAD_COMMAND;
        } else {
            if (m_pointCount < 7)
                return CAL_BAD_COMMAND;
            if (!spacingAdequate(std::span<const CalPoint>(m_points.data(), static_cast<std::size_t>(m_pointCount))))
                return CAL_SAMPLE_ERROR;
        }
        m_pending = cmd;
        return CAL_COMMAND_ASSERTED;
    case CAL_REMOVE_LAST_SAMPLE:
        m_pending = cmd;
        return CAL_COMMAND_ASSERTED;
    default:
        return CAL_BAD_COMMAND;
    }
}

void CCalEngine::finishRun()
{
    // Detaches the collector first, so the records stay as they are.
    if (m_ctx.io)
        restoreCompassSettings(*m_ctx.io, m_save, m_ctx.restorePrompt);
    {
        std::lock_guard lock(m_mutex);
        computeResults();
        moveTo(State::ResultsReady);
    }
    fireResults();
}

void CCalEngine::fireResults()
{
    if (!m_ctx.sink)
        return;
    if (m_magCalResults)
        m_ctx.sink->calibResults(m_magCalData, m_fit);
    else
        m_ctx.sink->calibResults(m_comp, m_fit);
}

void CCalEngine::computeResults()
{
    const auto now = m_clock.wallNow();
    const auto records = std::span<const RawRecord>(m_records.data(), static_cast<std::size_t>(m_count));
    const auto magCalOut = [this](std::span<const CalPoint> pts) {
        const std::size_t n = std::min<std::size_t>(pts.size(), m_settings.magCalVectors);
        m_magCalData.clear();
        m_magCalData.reserve(n * 5);
        for (std::size_t i = 0; i < n; ++i)
            m_magCalData.insert(m_magCalData.end(), {pts[i].tanP, pts[i].negTanR, pts[i].x, pts[i].y, pts[i].z});
        m_magCalResults = true;
    };

    if (m_mode == CAL_MODE_3D_MOVING) {
        std::array<CalPoint, kMaxRecords>& levelled = m_points;  // unused in this mode otherwise
        const int n = continuousPoints(records, 0, false, levelled);
        Fit3DInput in{records, std::span<const CalPoint>(levelled.data(), static_cast<std::size_t>(n)), m_setup,
                      m_settings.maxTiltForVx10, m_settings.min3DzVar};
        if (const auto r = apply3DFit(in, m_comp))
            writeMatrixLine(matrixLine3D(matrixLinePrefix(m_setup.serialNumber, now), m_comp, r->zRef,
                                         m_comp[CD_USER_Z_OFFSET]));
        closeFiles();
        return;
    }

    std::span<const CalPoint> pts;
    std::span<const RawRecord> used;
    bool sampleRecords = false;
    if (m_mode == CAL_MODE_CONTINUOUS) {
        const int h = m_settings.tiltAvgNum;
        m_pointCount = continuousPoints(records, h, m_settings.isMagCal != 0, m_points);
        pts = std::span<const CalPoint>(m_points.data(), static_cast<std::size_t>(m_pointCount));
        if (m_pointCount > 0)
            used = records.subspan(static_cast<std::size_t>(h), static_cast<std::size_t>(m_pointCount));
    } else {
        pts = std::span<const CalPoint>(m_points.data(), static_cast<std::size_t>(m_pointCount));
        used = std::span<const RawRecord>(m_sampleRecords.data(), static_cast<std::size_t>(m_pointCount));
        sampleRecords = true;
    }
    if (m_settings.isMagCal != 0) {
        magCalOut(pts);
        closeFiles();
        return;
    }
    Fit2DInput in{pts, used, sampleRecords, m_setup, m_settings.maxTiltForVx10, std::nullopt};
    if (const auto r = apply2DFit(in, m_comp, m_fit))
        writeMatrixLine(matrixLine2D(matrixLinePrefix(m_setup.serialNumber, now), m_fit, m_comp, r->circle));
    closeFiles();
}

void CCalEngine::runOffline()
{
    if (m_mode != CAL_MODE_OFFLINE || m_state != State::SampleIgnore)
        return;
    const std::string file = m_settings.rawDataFile.string();
    auto records = std::make_unique<std::array<RawRecord, kMaxRecords>>();
    const RawDataRead read = readRawDataFile(m_settings.rawDataFile, *records);
    const int needed = minimumOfflineRecords(m_settings.tiltAvgNum);
    std::string problem;
    if (!read.opened)
        problem = "cannot read the raw data file " + file + ": " + std::strerror(errno);
    else if (read.badLine > 0)
        problem = file + ", line " + std::to_string(read.badLine) + ": " + read.problem;
    else if (read.total < needed)
        problem = file + ": too few records: " + std::to_string(read.total) + " read, at least " +
                  std::to_string(needed) + " needed (five whole numbers each: tanP tanR magX magY magZ)";
    if (!problem.empty()) {
        m_error = problem;
        closeFiles();
        return;
    }
    if (read.total > read.used)
        m_note = "used the first " + std::to_string(read.used) + " of " + std::to_string(read.total) +
                 " records (the most one calibration takes)";
    OfflineInput in;
    in.records = std::span<const RawRecord>(records->data(), static_cast<std::size_t>(read.used));
    in.tiltAvgNum = m_settings.tiltAvgNum;
    in.setup = m_setup;
    in.maxTiltX10 = m_settings.maxTiltForVx10;
    in.minZVariation = m_settings.min3DzVar;
    in.now = m_clock.wallNow();
    const OfflineOutput out = processOffline(in, m_comp, m_fit);
    if (!out.fit2D && !out.fit3D) {
        m_error = file + ": the records gave no fit (they do not describe a turn of the compass)";
        closeFiles();
        return;
    }
    for (const std::string& line : out.matrixLines)
        writeMatrixLine(line);
    for (const std::string& line : out.resultLines)
        writeResultLine(m_resultsFile, line, "results file");
    if (m_ctx.io)
        m_ctx.io->params().setCurrent(ID_wUnitSerialNum, static_cast<std::int16_t>(kOfflineSerialNumber));
    closeFiles();
    fireResults();
}

std::FILE* CCalEngine::openResultFile(const std::string& path, const char* how, const char* what)
{
    std::FILE* f = std::fopen(path.c_str(), how);
    if (!f && m_error.empty())
        m_error = std::string("cannot write the ") + what + " " + path + ": " + std::strerror(errno);
    return f;
}

void CCalEngine::writeResultLine(std::FILE*& file, const std::string& line, const char* what)
{
    if (file && std::fputs(line.c_str(), file) < 0) {
        if (m_error.empty())
            m_error = std::string("cannot write the ") + what + ": " + std::strerror(errno);
        std::fclose(file);
        file = nullptr;
    }
}

void CCalEngine::writeMatrixLine(const std::string& line) { writeResultLine(m_matrixFile, line, "matrix file"); }

void CCalEngine::closeFiles()
{
    // A full disk shows when the buffered lines go out.
    for (auto [file, what] : {std::pair {&m_matrixFile, "matrix file"}, std::pair {&m_resultsFile, "results file"}}) {
        if (*file && std::fclose(*file) != 0 && m_error.empty())
            m_error = std::string("cannot write the ") + what + ": " + std::strerror(errno);
        *file = nullptr;
    }
}

}  // namespace tarsel
