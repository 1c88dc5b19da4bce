#pragma once
// The Z-reference capture (frmVRef) without a screen.
//
// A compass whose vertical field is known can take its heading from the
// horizontal field alone, whatever its Z offset: the stored Z reference
// (ID_iMagVreference) stands in for the measured vertical. This class
// measures it: the control's calibration engine, in its vertical-reference
// mode, streams each reading levelled (pitch and roll as tangents, and the
// vertical field, down positive); the capture keeps the readings taken
// within the tilt limit, plots the field against the reading number,
// proposes their mean, and Apply New writes it, folding the user Z offset
// back into the Z offset at the same time.
//
// Phases, moved only by setPhase():
//
//   Idle ── Read Data ──> Countdown ([CalMag] Delay > 0) ──> Capturing ──> Idle
//                                                                 │ (suggestion shown)
//   Capturing: a settling second (readings kept to scale the plot), then
//   collecting; a field off the plot starts the settling again. It ends at
//   the wanted number of level readings, on Stop, on a second of silence,
//   or when the window closes.
//
// Nothing blocks: the countdown and the silence watch advance in tick(),
// which the window calls from a timer; the clock is injectable.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/link/link_clients.h"
#include "core/texts/text_ids.h"
#include "tuning/windows/z_reference/z_reference_plot.h"

namespace platform {
class Clock;
}

namespace vantor {

class CommLog;
class CompassLink;
class ConfigFile;
class Messages;
class TuneLog;
struct ProgramState;
struct StartupSettings;

enum class ZRefPhase { Idle, Countdown, Capturing };
enum class ZRefColour { Normal, Blue };

// A box the user edits: its text, the value it last took (Esc goes back to
// it), and its colour (blue while it differs).
struct EditBox {
    std::string text, tag;
    ZRefColour colour = ZRefColour::Normal;
};

struct ZReferenceDisplay {
    std::string now;             // the stored Z reference, or "- - - "
    EditBox newValue;            // the suggestion, editable
    EditBox readings, unitsPerDiv;
    bool updateGraph = true;
    std::string total = "0", ignored = "0";
    std::string status;
    int progress = 0;            // 0..100
    bool reading = false;        // Read Data is captioned "&Stop"
    bool readDataEnabled = true;
    bool closeEnabled = true;
    bool clearEnabled = false;
    bool applyEnabled = false;
    bool settingsEnabled = true;  // the two boxes and the check box
};

class ZReferenceView {
public:
    virtual ~ZReferenceView() = default;
    enum class Focus { ReadData, NewValue, Readings, UnitsPerDiv };
    virtual void beep() = 0;
    virtual void focus(Focus control) = 0;
    virtual void refresh() = 0;
};

class ZReferenceCapture final : public CalibrationClient {
public:
    struct Deps {
        CompassLink& link;
        Messages& messages;
        ProgramState& state;
        const StartupSettings& settings;  // CalDelay, MaxTiltRaw
        ConfigFile& config;               // [CalMag] VRefReadings, VRefUnitsPerDiv, VRefUpdateGraph
        CommLog& commLog;
        TuneLog* tuneLog;
        const platform::Clock& clock;
    };

    static constexpr int kDefaultReadings = 60;
    static constexpr int kMinReadings = 20, kMaxReadings = 1000;
    static constexpr int kDefaultUnitsPerDiv = 10;
    static constexpr int kMaxUnitsPerDiv = 100;
    static constexpr long kLimit = 16383;  // a Z reference within ±16383
    static constexpr std::int64_t kSettleMs = 1000;
    static constexpr std::int64_t kSilenceMs = 1000;

    explicit ZReferenceCapture(Deps deps);
    ~ZReferenceCapture() override;
    ZReferenceCapture(const ZReferenceCapture&) = delete;
    ZReferenceCapture& operator=(const ZReferenceCapture&) = delete;

    void setView(ZReferenceView* view) { m_view = view; }

    void load();
    // Saves the settings, releases the engine, the events and Connect.
    void unload();

    // ---- the window's commands
    void readDataClicked();  // Read Data, or Stop while reading
    bool applyNew();
    void clearClicked();
    void setUpdateGraph(bool on);
    // The readings and units boxes: typed text, focus leaving (false: the
    // value was refused and the box keeps the focus), Escape.
    void editReadings(const std::string& text);
    bool leaveReadings();
    void escapeReadings();
    void editUnits(const std::string& text);
    bool leaveUnits();
    void escapeUnits();
    // The suggested value's box.
    void editNewValue(const std::string& text);
    void escapeNewValue();
    bool queryClose();
    void tick();

    // ---- CalibrationClient
    void onCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                         std::int16_t graphY, std::int16_t magH) override;
    void onCalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override;
    void onCompassReset() override;

    ZRefPhase phase() const { return m_phase; }
    const ZReferenceDisplay& display() const { return m_display; }
    const ZRefPlot& plot() const { return m_plot; }
    // Level readings kept for the suggestion.
    std::size_t kept() const { return m_fields.size(); }

    // SuggestedZRef: the mean of the fields, rounded to the nearest whole
    // number, and their count.
    static std::pair<long, std::size_t> suggestedZRef(std::span<const double> fields);
    // A value as this window writes it to the tune log: a blank where the
    // sign of a negative number goes (" 120", "-5").
    static std::string signedText(long value);

private:
    struct Level {
        bool level;
        TextId status;
    };
    Level judge(long pitch, long roll) const;
    void setPhase(ZRefPhase phase);
    void clearVRef();
    void startCapture();
    void beginCapture();
    void finishCapture();
    void stopCapture(TextId status);
    void scalePlot();
    void restartSettling();
    bool writeAndLog(int id, TextId errorText, TextId label, long oldValue, long newValue);
    std::string text(TextId id) const;
    void setStatus(TextId id);
    void beep();
    void focus(ZReferenceView::Focus control);
    void refresh();
    int unit() const;

    Deps m_d;
    ZReferenceView* m_view = nullptr;
    ZReferenceDisplay m_display;
    ZRefPlot m_plot;
    ZRefPhase m_phase = ZRefPhase::Idle;
    bool m_loaded = false;
    bool m_engineRunning = false;

    int m_readingsWanted = kDefaultReadings;
    int m_unitsPerDiv = kDefaultUnitsPerDiv;
    bool m_graphPending = true;
    double m_halfRange = 0;
    std::int64_t m_phaseStartMs = 0;
    double m_progressStep = 0, m_progressTotal = 0;
    std::vector<double> m_fields;     // level readings kept: the vertical field of each
    int m_ignored = 0;
    int m_countdownLeft = 0;
    std::int64_t m_nextCountdownMs = 0;
    bool m_watching = false;
    bool m_progressSeen = false;
    std::int64_t m_watchStartMs = 0;
    std::int64_t m_lastProgressMs = 0;
};

}  // namespace vantor
