#pragma once
// CCalEngine: one magnetic calibration run.
//
// A compass in a vehicle sees the vehicle's magnetism: hard iron shifts the
// measured field by a constant vector, soft iron stretches it by an amount
// that depends on the heading. The engine collects raw CCD readings while
// the user turns the vehicle, watches the quality of the collection, and
// then computes hard-iron offsets, a soft-iron matrix and quality figures
// (cal_results.h). Modes:
//
//   CAL_MODE_CONTINUOUS      one steady full turn
//   CAL_MODE_SAMPLE_AUTO     a sample each time the turning stops
//   CAL_MODE_SAMPLE_MANUAL   a sample at each trigger from the host
//   CAL_MODE_SAMPLE_WATCHED  the manual mode, the turning and the field watched
//   CAL_MODE_OFFLINE         a raw data file, processed at once (offline.h)
//   CAL_MODE_VREF            streaming levelled components, no fit
//   CAL_MODE_3D_MOVING       free tumbling, a sphere fit
//
// The state machine of each mode is described at the head of cal_engine.cpp.
// After the set-up the state moves in two places only: the collector, on
// the I/O thread, for each CCD sentence (integer work on fixed arrays,
// nothing allocated), and the progress step, on the host's thread, for each
// NOTIFY_CALIB that follows. Commands from the host set a pending command
// that the next progress step consumes.
//
// Threading: collect() runs on the I/O thread; everything else on the
// host's thread. A small lock keeps the two from seeing half a record or a
// count and state from different readings; events are fired with it
// released, so the host may call command() from its handlers.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "cal_settings.h"
#include "cal_types.h"
#include "calib_setup.h"
#include "cordic.h"
#include "compass_io.h"
#include "platform/clock.h"
#include "tarsel/restore_prompt.h"

namespace tarsel {

// The modes the type library does not declare beside CAL_MODE_CONTINUOUS,
// CAL_MODE_SAMPLE_MANUAL, CAL_MODE_VREF and CAL_MODE_3D_MOVING.
inline constexpr int CAL_MODE_SAMPLE_AUTO = 1;     // a sample each time the turning stops
inline constexpr int CAL_MODE_OFFLINE = 3;         // a raw data file, processed at once
inline constexpr int CAL_MODE_SAMPLE_WATCHED = 6;  // manual samples, turning and field watched

// The control's events, fired on the host's thread.
class ICalEventSink {
public:
    virtual void calibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                               std::int16_t graphY, std::int16_t magH) = 0;
    // compData: 28 values, or with IsMagCal the raw points, five values each.
    virtual void calibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) = 0;

protected:
    ~ICalEventSink() = default;
};

struct CalEngineContext {
    // The session with the compass. Without one (modes other than 3) the
    // engine is detached: no set-up or restore, `detachedSetup` stands for
    // what the set-up would have read, and the owner feeds collect() itself
    // (replaying recorded readings).
    CCompassIo* io = nullptr;
    ICalEventSink* sink = nullptr;
    IRestorePrompt* restorePrompt = nullptr;
    const platform::Clock* clock = nullptr;  // the reading-gap check; system clock when null
    cal::CalSettings settings;
    cal::SetupValues detachedSetup;
};

class CCalEngine final : public ICcdCollector {
public:
    static constexpr std::int64_t kReadingGapLimitMs = 500;

    // Reads nothing itself: the caller passes the settings. Runs the
    // calibration set-up (modes other than 3); state() then tells how it went.
    CCalEngine(int mode, CalEngineContext context);
    // Restores the compass's settings if they are still saved.
    ~CCalEngine();
    CCalEngine(const CCalEngine&) = delete;
    CCalEngine& operator=(const CCalEngine&) = delete;

    static bool isKnownMode(int mode) { return mode >= 0 && mode <= 6; }

    int mode() const { return m_mode; }
    int state() const;

    // I/O thread: one CCD sentence.
    void collect(const CcdData& ccd) override;

    // Host thread: one NOTIFY_CALIB.
    void progressStep();
    // Host thread: CAL_TRIGGER_SAMPLE, CAL_FINISH, CAL_REMOVE_LAST_SAMPLE
    // (CAL_ABORT belongs to the owner, which deletes the engine).
    int command(int cmd);
    // Mode 3: reads the raw data file and computes; fires CalibResults.
    void runOffline();
    // Detaches from the compass and restores its settings now (an abort
    // whose engine cannot be deleted yet).
    void shutdown();

    struct Snapshot {
        int state = 0;
        int readings = 0;
        int points = 0;
        std::int32_t rotation = 0;
        std::uint16_t magH = 0;
        int pending = 0;
    };
    Snapshot snapshot() const;
    const cal::CompData& compData() const { return m_comp; }
    const cal::FitData& fitData() const { return m_fit; }
    std::span<const cal::CalPoint> points() const;
    // The readings the fit uses (or will use), as a raw data file for
    // offline processing holds them, signs as the CCD sentence carries them:
    // the kept vectors of a 3D run, the records of a continuous run, one
    // averaged reading per sample point of the sample modes; none in the
    // vertical-reference and offline modes. Offline processing of them
    // gives this run's fit again.
    std::vector<cal::RawRecord> readings() const;
    const cal::CalSettings& settings() const { return m_settings; }
    const cal::SetupValues& setupValues() const { return m_setup; }
    // Why the run failed or a result file could not be written; empty when
    // all went well. `note()`: what the host should know of a run that did
    // not fail (records past the engine's limit left unused).
    const std::string& error() const { return m_error; }
    const std::string& note() const { return m_note; }

private:
    // The run's state, numbered as the eCalibrateState the host sees; the
    // collector compares by that order: below CollectOk wait and reset,
    // from it on readings are collected, from Calculate on the run is over.
    enum class State : int {
        SetupError = CAL_SETUP_ERR,
        Restore = CAL_RESTORE,
        Continue = CAL_CONTINUE,
        SampleDirectionReset = CAL_SAMPLE_DIRECTION_RESET,
        CollectDirectionReset = CAL_COLLECT_DIRECTION_RESET,
        CollectOverflowReset = CAL_COLLECT_OVERFLOW_RESET,
        CollectSlowReset = CAL_COLLECT_SLOW_RESET,
        CollectFastReset = CAL_COLLECT_FAST_RESET,
        CollectTimeReset = CAL_COLLECT_TIME_RESET,
        CollectMagReset = CAL_COLLECT_MAG_RESET,
        SampleIgnore = CAL_SAMPLE_IGNORE,
        SampleRotate = CAL_SAMPLE_ROTATE,
        SampleStop = CAL_SAMPLE_STOP,
        CollectOk = CAL_COLLECT_OK,
        CollectSlower = CAL_COLLECT_SLOWER,
        CollectFaster = CAL_COLLECT_FASTER,
        CollectStart = CAL_COLLECT_START,
        SampleCollect = CAL_SAMPLE_COLLECT,
        Calculate = CAL_CALCULATE,
        ResultsReady = CAL_RESULTS_READY,
    };
    static State startStateFor(int mode);
    // The one place the state changes.
    void moveTo(State next);

    cal::CordicResult headingOf(const cal::RawRecord& r) const;
    void collectSample(const cal::RawRecord& rec, const cal::CordicResult& hm, std::int64_t gap, std::uint8_t noHeading);
    void collect3D(const cal::RawRecord& rec, std::int64_t gap, const CcdData& ccd);
    void finishRun();
    void computeResults();
    void writeMatrixLine(const std::string& line);
    void closeFiles();
    void fireResults();
    std::FILE* openResultFile(const std::string& path, const char* how, const char* what);
    void writeResultLine(std::FILE*& file, const std::string& line, const char* what);

    const int m_mode;
    CalEngineContext m_ctx;
    const platform::Clock& m_clock;
    cal::CalSettings m_settings;
    CalSettingsSave m_save;
    cal::SetupValues m_setup;

    mutable std::mutex m_mutex;
    State m_state = State::SetupError;
    int m_pending = 0;
    int m_count = 0;
    int m_pointCount = 0;
    std::int32_t m_rotation = 0;
    bool m_reverse = false;
    std::uint16_t m_lastAngle = 0;
    std::int32_t m_filtered = 0;  // magnitude x 256
    std::uint16_t m_magH = 0;
    int m_fastSlow = 0;
    int m_countdown = 0;
    std::int64_t m_prevMs = 0;
    bool m_havePrev = false;
    std::int64_t m_gapLimitMs = 0;

    std::array<cal::RawRecord, cal::kMaxRecords> m_records{};
    std::array<cal::CalPoint, cal::kMaxRecords> m_points{};
    std::array<cal::RawRecord, cal::kMaxRecords> m_sampleRecords{};

    cal::CompData m_comp{};
    cal::FitData m_fit = cal::kNeutralFitData;
    std::vector<std::int16_t> m_magCalData;  // IsMagCal results
    bool m_magCalResults = false;

    std::FILE* m_matrixFile = nullptr;
    std::FILE* m_resultsFile = nullptr;
    std::string m_error;
    std::string m_note;
};

}  // namespace tarsel
