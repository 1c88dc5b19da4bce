#pragma once
// The magnetic calibration workflow (frmCalMag) without a screen.
//
// The calibration engine lives in the Tarsel control; this class drives it
// (StartCalibrate, CalibrateCmd) and turns its events into what the window
// shows: the plot, two counters, a status line, the list of reset causes,
// the results with their old-against-new figures and editable offsets, and
// the enabled commands. The window (calibration_window.h) only mirrors
// `display()` and forwards clicks, edits and a timer tick.
//
// Two methods:
//   3D Continuous  the user tumbles the compass; the engine keeps distinct
//                  vectors (StartCalibrate mode 5) until MagCalVectors, or
//                  Finish after 20.
//   Multi-Step     the user holds the compass at a heading and clicks Sample;
//                  the engine averages CalSampleNum readings into one point
//                  (mode 2); Finish from 7 points, at most 10.
//
// Phases, moved only by setPhase():
//
//   Idle ── Start ──> Countdown (3D with [CalMag] Delay > 0) ──> Running
//     ^                  │ close                                  │ Finish
//     │                  v                                        v
//     └───── Cancel, silence, reset ─────────────────────────── Finishing
//     └───── Apply New, Cancel results ── Results <── results ────┘
//
// Nothing blocks: the countdown and the watch on a silent compass (no
// progress event for a second) advance in tick(), which the window calls
// from a timer; the clock is injectable. Everything runs on the window
// thread, the control's events included.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/config/calibration_settings.h"
#include "core/link/link_clients.h"
#include "core/texts/text_ids.h"
#include "tuning/windows/calibration/calibration_plot.h"
#include "tuning/windows/calibration/heading_error.h"

namespace platform {
class Clock;
class Registry;
}

namespace vantor {

class CommLog;
class CompassLink;
class Messages;
class TuneLog;
struct ProgramState;
struct StartupSettings;

enum class CalPhase { Idle, Countdown, Running, Finishing, Results };
enum class OkCaption { Start, Cancel, Finish };
enum class TextColour { Normal, Blue, Red };

// One of the three proposed offsets: what the box shows, the value it was
// loaded with (Esc goes back to it), and its colour.
struct OffsetBox {
    std::string text, tag;
    TextColour colour = TextColour::Normal;
};

// Everything the window shows, as plain values.
struct CalibrationDisplay {
    CalMethod method = CalMethod::Continuous3D;
    bool methodsEnabled = true;
    OkCaption okCaption = OkCaption::Start;
    bool okEnabled = true;
    bool sampleVisible = false, sampleEnabled = false, removeEnabled = false;
    bool closeEnabled = true;
    TextId secondCounterLabel = TextId::Discarded;  // Discarded (3D) or Samples
    std::string readings = "0", secondCounter = "0";
    std::string status;
    TextColour statusColour = TextColour::Normal;
    std::vector<std::string> causes;  // latest first
    bool causesVisible = false;

    // Results frame.
    std::string oldX, oldY, oldZ, zReference;
    std::array<OffsetBox, 3> newOffsets;
    std::string oldTotalSigma, newTotalSigma, zSigma, vSigma, ellipticity, pitch, roll;
    bool percentVisible = false, degreesVisible = false;
    bool multiStepRows = false;  // V sigma, ellipticity, pitch and roll
    bool applyEnabled = false, cancelResultsEnabled = false;
    bool saveReadingsEnabled = false;

    std::optional<HeadingErrorCurve> headingErrors;
};

// What the workflow needs of the screen.
class CalibrationView {
public:
    virtual ~CalibrationView() = default;
    enum class Focus { Ok, Sample, NewX, NewY, NewZ };
    virtual void beep() = 0;
    virtual void focus(Focus control) = 0;
    // The display changed; the plot may have new marks.
    virtual void refresh() = 0;
};

class CalibrationWorkflow final : public CalibrationClient {
public:
    struct Deps {
        CompassLink& link;
        Messages& messages;
        ProgramState& state;
        const StartupSettings& settings;  // CalDelay
        CommLog& commLog;
        TuneLog* tuneLog;                 // null: no tune log lines
        platform::Registry& registry;
        const platform::Clock& clock;
    };

    static constexpr int kMaxSamples = 10;
    static constexpr int kMinSamples = 7;        // Finish from this many
    static constexpr int kMinVectors = 20;       // 3D: Finish after this many
    static constexpr std::int64_t kSilenceMs = 1000;
    static constexpr int kOffsetLimit = 5000;    // proposed offsets within ±5000

    explicit CalibrationWorkflow(Deps deps);
    ~CalibrationWorkflow() override;
    CalibrationWorkflow(const CalibrationWorkflow&) = delete;
    CalibrationWorkflow& operator=(const CalibrationWorkflow&) = delete;

    void setView(CalibrationView* view) { m_view = view; }

    // Opening: the old offsets and Z reference, the settings, the method
    // kept from last time; registers for the control's events and keeps the
    // Connect command unavailable.
    void load();
    // Unloading: the engine goes if it still runs; events and Connect released.
    void unload();

    // ---- the window's commands
    void selectMethod(CalMethod method);
    void okClicked();
    void sampleClicked();
    void removeClicked();
    // A proposed offset's box: typed text, focus leaving, Escape.
    void editOffset(int axis, const std::string& text);
    void leaveOffset(int axis);
    void escapeOffset(int axis);
    // Apply New: validates, writes the offsets and the user Z offset, logs.
    bool applyNew();
    void cancelResults();
    // QueryUnload: true when the window may close (after any question).
    bool queryClose();
    // The countdown and the silent-compass watch.
    void tick();
    // Save Readings: the run's readings as a raw data file; false with a
    // report when it cannot be written.
    bool saveReadings(const std::string& path);

    // ---- CalibrationClient
    void onCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                         std::int16_t graphY, std::int16_t magH) override;
    void onCalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override;
    void onCompassReset() override;

    // ---- state
    CalPhase phase() const { return m_phase; }
    const CalibrationDisplay& display() const { return m_display; }
    const CalibrationPlot& plot() const { return m_plot; }
    const std::vector<std::int16_t>& readings() const { return m_readings; }
    const std::vector<std::int16_t>& compResults() const { return m_comp; }
    const std::vector<double>& fitResults() const { return m_fit; }
    int sampleCount() const;
    bool calibrating() const { return m_calibrating; }

private:
    struct SamplePosition {
        std::int16_t x, y;
    };

    void setPhase(CalPhase phase);
    void clearValues();
    void readFormValues();
    void startCalibration();
    void beginRun();
    bool finishCalibration(bool sendFinish);
    void stopRun(TextId status);
    void setStatus(TextId id, TextColour colour = TextColour::Normal);
    void setStatusText(std::string text, TextColour colour);
    void resetNotice(TextId id);
    void sampleProgress(std::int16_t graphX, std::int16_t graphY);
    void showResults();
    void drawFit();
    void toggleEntry(int axis);
    bool dirty() const;
    void writeNotApplied();
    void tuneLine(const std::string& setting, const std::string& oldValue, const std::string& newValue,
                  bool dated, const std::string& result, bool sizeCheck);
    std::string text(TextId id) const;
    void beep();
    void focus(CalibrationView::Focus control);
    void refresh();
    int unit() const;

    Deps m_d;
    CalibrationView* m_view = nullptr;
    CalibrationShared& m_shared;
    CalibrationDisplay m_display;
    CalibrationPlot m_plot;
    CalPhase m_phase = CalPhase::Idle;
    bool m_loaded = false;

    bool m_calibrating = false;
    bool m_sampling = false;        // Multi-Step: a sample is being taken
    bool m_sampleWaitsForEngine = false;  // the sample is complete, the engine still averaging
    int m_removeSteps = 0;          // progress events until the engine has taken a Remove
    bool m_engineRunning = false;   // an engine may exist in the control
    int m_countdownLeft = 0;
    std::int64_t m_nextCountdownMs = 0;
    bool m_watching = false;        // the silent-compass watch
    bool m_progressSeen = false;
    std::int64_t m_watchStartMs = 0;
    std::int64_t m_lastProgressMs = 0;
    int m_statusTag = -1;           // the state whose status is shown ("when new")
    std::optional<TextId> m_statusSet;  // the text the current event put on the status line
    std::vector<SamplePosition> m_samples;

    std::vector<std::int16_t> m_comp;
    std::vector<double> m_fit;
    std::vector<std::int16_t> m_readings;
    CalMethod m_resultsMethod = CalMethod::Continuous3D;
    bool m_resultsApplicable = false;  // no proposed offset came red
    long m_oldZValue = 0;
    bool m_oldZKnown = false;
};

}  // namespace vantor
