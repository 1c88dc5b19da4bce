#pragma once
// The link to the compass: the one control instance, created at run time by
// its ProgID, and everything the program does through it.
//
// The control lives on a hidden holder (frmHiddenCompass). Loading the holder
// creates the control; unloading it releases the control, which closes the
// serial port. The link counts as up exactly while the holder is loaded: every
// wrapper below does nothing and reports failure while it is down.
//
// Every call is followed by GetCommLog, appended to the communication log
// whatever the result, so the log is a complete record of the exchange.
//
// The wrappers share one pattern: call; on a time-out (and when the caller
// gave an error text) call once more at once; on success return true;
// otherwise report the failure under the caller's error text (a time-out
// with a box that is not logged twice) and return false. Result 28 (the
// control's I/O thread has ended) is told once and stops the program.
//
// Events of the control arrive through the host's dispatcher on the window
// thread and are dispatched here: sentences to the registered windows, the
// communication log and capture; alerts and resets as notices.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/link/link_clients.h"
#include "core/link/sentence_data.h"
#include "core/link/unit_state.h"
#include "core/texts/text_ids.h"
#include "tarsel/tarsel_control.h"

namespace vantor {

class CaptureSpecs;
class CommLog;
class Messages;
struct ProgramState;
struct StartupSettings;

// A control created by ProgID; releases it when it goes.
class OwnedControl {
public:
    virtual ~OwnedControl() = default;
    virtual tarsel::ITarselControl& control() = 0;
};

// Why a control could not be created or configured, numbered for support.
struct LinkError {
    int number = 0;
    std::string description;
};

inline constexpr int kErrorCannotCreateObject = 429;  // the ProgID could not be created
inline constexpr int kErrorPortNotOpened = 8002;      // the control could not open the port
inline constexpr int kErrorNoObject = 91;             // no control to call

using ControlFactory = std::function<std::unique_ptr<OwnedControl>(LinkError& error)>;

// Creates controls through the loader: ProgID → registered library → control.
ControlFactory loaderControlFactory(std::string progId = tarsel::kControlProgId);

// The control's UI requests (about box, property page, restore question) as
// boxes of the program's message service.
class ControlUi final : public tarsel::ITarselUi {
public:
    explicit ControlUi(Messages& messages) : m_messages(messages) {}
    void ShowAboutBox(const tarsel::AboutBoxInfo& about) override;
    void ShowPropertyPage(const tarsel::PropertyPageInfo& page) override;
    Answer ask(const char* text) override;

private:
    Messages& m_messages;
};

class CompassLink {
public:
    struct Deps {
        ProgramState& state;
        StartupSettings& settings;  // Retries, LogFlags
        Messages& messages;
        CommLog& log;
        std::vector<UnitSlot>& units;
        CaptureSpecs& capture;
        LinkHost& host;
        ControlFactory factory;
        tarsel::IDispatcher* dispatcher = nullptr;  // carries the control's events to this thread
    };

    explicit CompassLink(Deps deps);
    ~CompassLink();
    CompassLink(const CompassLink&) = delete;
    CompassLink& operator=(const CompassLink&) = delete;

    UnitSlot& unit(int index) { return m_d.units.at(static_cast<std::size_t>(index)); }
    int unitCount() const { return static_cast<int>(m_d.units.size()); }
    LinkHost& host() { return m_d.host; }

    // ---- the holder (frmHiddenCompass)
    bool isUp() const;
    // The control of a unit while the link is up, else null.
    tarsel::ITarselControl* control(int unit) const;
    // Releases the control and unloads the holder; the link is down afterwards.
    void takeDown();

    // ---- connecting
    // CreateCompassLink: loads the holder, then CommBaud, CommPort, LogAll.
    bool createLink(int unit);
    // IdentifyCompass: the version query with Retries and the "try again"
    // question, then the unit's settings. True also when the user chose to
    // go on without the compass (the link is then down).
    bool identify(int unit);

    // ---- wrappers (TextId::None: no repetition and no message)
    bool readParameter(int unit, tarsel::eKvxID id, TextId errorText, long& value);
    bool writeParameter(int unit, tarsel::eKvxID id, TextId errorText, long value);
    bool readRate(int unit, NmeaType type, TextId errorText, long& rate);
    bool writeRate(int unit, NmeaType type, TextId errorText, long rate);
    // WriteRate, and on success the rate stored in the unit's Rates and every
    // RatesObserver told.
    bool changeRate(int unit, NmeaType type, TextId errorText, long rate);
    // Queries one sentence of a type (GetHDG … GetCCD; not ASCII) and logs
    // the exchange; the control's result code. `out` holds the sentence on
    // TUNE_SUCCESS.
    int querySentence(int unit, NmeaType type, SentenceData& out);
    // A sentence the user queried goes where an unsolicited one would be
    // shown beyond the monitor: an HPR to the open live display.
    void showQueried(int unit, const SentenceData& data);
    // Fetches the control's communication text and appends it to the log.
    void appendCommLog(int unit);

    // ResultText: the text of a result; for 28 the box of the ended I/O
    // thread is shown (and the program stopped) and the text is empty.
    std::string resultText(int code);

    // ---- calibration: StartCalibrate and CalibrateCmd, each followed by the
    // log append; CAL_NO_IO_OBJECT while the link is down.
    int startCalibrate(int unit, int mode);
    int calibrateCmd(int unit, int command);
    // CAL_ABORT, expecting CAL_NO_IO_OBJECT or CAL_DESTROYING_OBJECT; any
    // other answer is reported (9164 with the code) and gives false.
    bool abortCalibration(int unit);
    // The readings of the running calibration, five values each (empty
    // without one or while the link is down).
    std::vector<std::int16_t> calibrationReadings(int unit);

    // ForceReset: ID_fForceReset = 1, no repetition.
    void forceReset(int unit);
    // Writes ID_fRunStop; on failure reports 9033 and leaves OperatingMode as it was.
    bool writeOperatingMode(int unit, int mode);

    // ---- event clients (registered while their window is open)
    void setMonitor(MonitorClient* client) { m_monitor = client; }
    void setLiveDisplay(LiveDisplayClient* client) { m_liveDisplay = client; }
    void setCaptureClient(CaptureClient* client) { m_capture = client; }
    void setCalibration(CalibrationClient* client) { m_calibration = client; }
    MonitorClient* monitor() const { return m_monitor; }
    // The rates of UnitState changed; call after writing rates and storing
    // them (changeRate does both).
    void addRatesObserver(RatesObserver* observer);
    void removeRatesObserver(RatesObserver* observer);
    void ratesChanged();

    // ---- event dispatch (called by the control's events on the window thread)
    void onSentence(int index, const SentenceData& data);
    void onCompassWasReset(int index);
    void onSerialAlert(int index, int code);
    void onStatistics(int index);
    void onCalibProgress(int index, std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                         std::int16_t graphX, std::int16_t graphY, std::int16_t magH);
    void onCalibResults(int index, std::span<const std::int16_t> compData, std::span<const double> fitData);

    // The alternation flag of a sentence type (flips with each sentence).
    bool alternation(NmeaType type) const { return m_alternation[static_cast<std::size_t>(type)]; }

    // What the last wrapper call returned (TUNE_SUCCESS, TUNE_TIMEOUT, …).
    int lastResult() const { return m_lastResult; }

private:
    class Events;
    bool loadHolder(LinkError& error);
    void reportFailure(TextId errorText, int result);
    // Calls `call` once, once more after a time-out when `errorText` is given,
    // logging after each call; reports a failure under `errorText`.
    bool callWithRetry(int unit, TextId errorText, const std::function<int(tarsel::ITarselControl&)>& call);

    Deps m_d;
    ControlUi m_ui;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<OwnedControl> m_control;  // element 0 of the control array
    std::array<bool, 7> m_alternation{};
    MonitorClient* m_monitor = nullptr;
    LiveDisplayClient* m_liveDisplay = nullptr;
    CaptureClient* m_capture = nullptr;
    CalibrationClient* m_calibration = nullptr;
    std::vector<RatesObserver*> m_ratesObservers;
    int m_lastResult = 0;
    bool m_threadDeathTold = false;
};

// The settings-model reads that identifying a unit needs.
// ReadOperatingMode: ID_fRunStop into OperatingMode (1 Run, else 0).
bool readOperatingMode(CompassLink& link, int unit);
// ReadAngleUnits: ID_fAnglesInDegrees into AngleUnits (1 → degrees, else mils).
bool readAngleUnits(CompassLink& link, int unit);
// ReadNmeaRates: the seven rates in the order CCD, HDG, HDT, HPR, Ascii, RCD, XDR.
bool readNmeaRates(CompassLink& link, int unit);

}  // namespace vantor
