#pragma once
// What the tune window does, without the window: opening a tab (the
// serial-number check, then load or clear), Apply and Cancel per tab, Auto
// Zero and Revert of the tilt offsets, the gain question, and the follow-ups
// that keep the rest of the program in step with what the compass accepted.
//
// Apply visits the tab's settings in catalogue order and attempts those
// whose control differs from its loaded value. Every attempt writes one
// tune-log line (setting, old, new, time, result: empty or "FAILED"); only
// the first line of an Apply asks for the size check. A refused entry or a
// failed write leaves the user's edit in its control, still marked as
// changed, so it can be corrected and applied again; a write that times out
// twice ends the Apply and the later edits stay pending.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tuning/settings/settings_model.h"

namespace vantor {

class ConfigFile;
class TuneLog;
struct ProgramState;

// What the model needs of the window and the program around it.
class TuneHost {
public:
    virtual ~TuneHost() = default;
    // PauseSeconds: waits while window events run.
    virtual void pauseSeconds(double seconds) = 0;
    // Hourglass and the tab strip disabled while the link follows a new baud rate.
    virtual void setBusy(bool busy) = 0;
    // Output rates or the operating mode changed: the views that show them refresh.
    virtual void ratesWritten() = 0;
    virtual void modeWritten() = 0;
};

struct TuneDeps {
    CompassLink& link;
    Messages& messages;
    ProgramState& state;
    ConfigFile& config;
    TuneLog* tuneLog;  // null: nothing is logged (the log could not be opened)
    int accessLevel = 0;
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

struct ApplyOutcome {
    int attempted = 0;
    int written = 0;
    std::optional<Setting> focus;  // the first refused entry: the window focuses it
    bool stoppedByTimeout = false;
};

class TuneModel {
public:
    TuneModel(TuneDeps deps, TuneHost& host);

    SettingsModel& settings() { return m_settings; }
    const SettingsModel& settings() const { return m_settings; }
    int unitIndex() const;

    // Opening the window or showing a tab: reads the serial number; a new
    // unit is identified afresh; then the tab loads, or is cleared when the
    // serial number could not be read. The Magnetic tab re-arms the gain question.
    bool showTab(TuneTab tab);

    ApplyOutcome apply(TuneTab tab);
    // Cancel: the tab back to its loaded values.
    void cancel(TuneTab tab) { m_settings.restore(tab); }

    // The question before the first change of the gain list; false keeps the old gain.
    bool confirmGainChange();

    // Auto Zero: the present offsets plus one measured attitude; the checked
    // boxes show the offsets that would zero the output (as edits to apply).
    bool autoZero(bool pitch, bool roll);
    // Revert: the checked boxes take the compass's present offsets again.
    bool revertOffsets(bool pitch, bool roll);

    // The tune-log texts of the option pairs.
    std::string optionText(Setting s, const std::string& value);
    // What the log shows for a value of a setting (list entries as their values).
    std::string logText(Setting s, const std::string& value);

private:
    enum class Attempt { Unchanged, Written, Refused, Failed, TimedOut };
    Attempt applyText(Setting s, bool& firstLine, ApplyOutcome& out);
    Attempt applyChoice(Setting s, long raw, TextId writeError, bool& firstLine, ApplyOutcome& out);
    Attempt writeRow(Setting s, long raw, TextId writeError);
    void refuse(Setting s, TextId text, const std::string& detail, bool& firstLine, ApplyOutcome& out);
    void log(Setting s, const std::string& oldValue, const std::string& newValue, bool ok, bool& firstLine);
    bool magLimitInOrder(Setting s) const;
    void followBaud(int position);
    bool readOffset(Setting s, double& degreesOrMils);

    TuneDeps m_d;
    TuneHost& m_host;
    SettingsModel m_settings;
    bool m_gainQuestionArmed = true;
};

}  // namespace vantor
