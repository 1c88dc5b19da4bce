/*
 * Runs a magnetic calibration against the compass link and owns everything the calibration window
 * shows. It moves through the phases Idle, Countdown, Running, Finishing and Results, and
 * setPhase() resets the enabled states for each phase. User actions (okClicked, sampleClicked,
 * removeClicked, the offset edits, applyNew, cancelResults, queryClose) and the link's events
 * (onCalibProgress, onCalibResults, onCompassReset) change the display record and the plot. Each
 * then calls refresh(), which works out the enabled flags that depend on the engine and tells the
 * view. Sample counts and settings live in the calibration state in ProgramState, which is shared
 * beyond this object. load() must come before any event, and unload() detaches from the link.
 */
#include "tuning/windows/calibration/calibration_workflow.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numbers>

#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/link/unit_state.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "tarsel/enums.h"
#include "tuning/windows/calibration/calibration_results.h"

namespace vantor {

namespace {

using namespace tarsel;

// Formats with one digit after the point; for example 12.34 gives "12.3".
std::string oneDecimal(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// "02:07:09 PM", as the reset causes list shows the time.
std::string timeOfDay(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Converts to a 12-hour clock: hour 0 shows as 12 AM, 12 as 12 PM and 14 as 02 PM.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

// Indexed by axis 0..2 (X, Y, Z), like the three new-offset boxes.
constexpr eKvxID kOffsetIds[3] = {ID_iMagXoffset, ID_iMagYoffset, ID_iMagZoffset};
constexpr TextId kOffsetLabels[3] = {TextId::XOffsetLabel, TextId::YOffsetLabel, TextId::ZOffsetLabel};
constexpr TextId kReadFailed[3] = {TextId::ReadXOffsetFailed, TextId::ReadYOffsetFailed, TextId::ReadZOffsetFailed};
constexpr TextId kWriteFailed[3] = {TextId::WriteXOffsetFailed, TextId::WriteYOffsetFailed, TextId::WriteZOffsetFailed};
constexpr CalibrationView::Focus kOffsetFocus[3] = {CalibrationView::Focus::NewX, CalibrationView::Focus::NewY,
                                                   CalibrationView::Focus::NewZ};

// The status of each reset state, and whether a state is one.
std::optional<TextId> resetText(int state)
{
    // Reset states get a red status, a time-stamped entry in the causes list and a cleared plot;
    // every other state returns nullopt.
    switch (state) {
    case CAL_COLLECT_DIRECTION_RESET: return TextId::ResetReversal;
    case CAL_COLLECT_OVERFLOW_RESET: return TextId::ResetFullBuffer;
    case CAL_COLLECT_SLOW_RESET: return TextId::ResetTooSlowly;
    case CAL_COLLECT_FAST_RESET: return TextId::ResetTooQuickly;
    case CAL_COLLECT_COUNT_RESET: return TextId::ResetCollectCount;
    case CAL_COLLECT_TIME_RESET: return TextId::ResetTooMuchTime;
    case CAL_COLLECT_MAG_RESET: return TextId::ResetMagnetic;
    default: return std::nullopt;
    }
}

// The whole number a box holds, as Apply New writes it.
std::optional<long> boxValue(const std::string& text)
{
    // Text that is not numeric yields nullopt. Numeric text is rounded to the nearest whole
    // number; for example "12.6" gives 13 and "-3.5" gives -4.
    if (!isNumeric(text))
        return std::nullopt;
    const double v = leadingDouble(trimmed(text));
    // Infinite values and magnitudes over 1e9 are refused, so the rounding into a long stays in
    // range.
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    return std::lround(v);
}

}  // namespace

// m_shared refers to the calibration state inside ProgramState, so the method, the sample counts
// and the settings outlive this workflow.
CalibrationWorkflow::CalibrationWorkflow(Deps deps) : m_d(deps), m_shared(deps.state.calibration) {}

CalibrationWorkflow::~CalibrationWorkflow()
{
    // Makes sure a workflow destroyed while loaded still aborts its engine and gives back its
    // connect hold.
    if (m_loaded)
        unload();
}

int CalibrationWorkflow::unit() const
{
    return m_d.state.currentUnit;
}

std::string CalibrationWorkflow::text(TextId id) const
{
    return m_d.messages.text(id);
}

int CalibrationWorkflow::sampleCount() const
{
    return m_shared.sampleCount;
}

// The view is optional, so the workflow can run without a screen; beep, focus and refresh do
// nothing when no view is set.
void CalibrationWorkflow::beep()
{
    if (m_view)
        m_view->beep();
}

void CalibrationWorkflow::focus(CalibrationView::Focus control)
{
    if (m_view)
        m_view->focus(control);
}

void CalibrationWorkflow::refresh()
{
    // The engine keeps one command at a time and takes it at its next step:
    // Sample, Remove and Finish wait until it holds exactly the samples the
    // window counts. Cancel never waits.
    const bool engineSettled = !m_sampling && !m_sampleWaitsForEngine && m_removeSteps == 0;
    m_display.sampleEnabled = m_phase == CalPhase::Running && m_display.method == CalMethod::MultiStep &&
                              engineSettled && m_shared.sampleCount < kMaxSamples;
    m_display.removeEnabled = m_phase == CalPhase::Running && m_display.method == CalMethod::MultiStep &&
                              engineSettled && m_shared.sampleCount > 0;
    // In other phases okEnabled stays as setPhase left it; only while running does it depend on
    // the engine.
    if (m_phase == CalPhase::Running)
        m_display.okEnabled = m_display.okCaption == OkCaption::Cancel || engineSettled;
    if (m_view)
        m_view->refresh();
}

// ---- opening and closing ------------------------------------------------------------

void CalibrationWorkflow::load()
{
    m_loaded = true;
    m_d.link.setCalibration(this);
    // The connect hold is counted up here and down in unload(). The host's command states are
    // refreshed on both sides so its menus take the hold into account.
    ++m_d.state.connectHolds;
    m_d.link.host().refreshCommandStates();
    m_plot.clear();
    readFormValues();
    m_shared.keyPresent = readCalibrationSettings(m_d.registry, m_shared.settings);
    m_shared.countdownCancelled = false;
    // The phase is Idle before selectMethod, which ignores calls in any other phase.
    setPhase(CalPhase::Idle);
    // Reapplies the method remembered in the shared state, which also clears the values and sets
    // the first status.
    selectMethod(m_shared.method);
}

void CalibrationWorkflow::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_engineRunning)
        m_d.link.abortCalibration(unit());
    m_engineRunning = false;
    m_watching = false;
    m_d.link.setCalibration(nullptr);
    if (m_d.state.connectHolds > 0)
        --m_d.state.connectHolds;
    m_d.link.host().refreshCommandStates();
}

void CalibrationWorkflow::readFormValues()
{
    const int u = unit();
    std::string* cells[3] = {&m_display.oldX, &m_display.oldY, &m_display.oldZ};
    for (int i = 0; i < 3; ++i) {
        long v = 0;
        // A failed read leaves the old cell empty. For Z it also marks the old value as unknown,
        // and drawFit then uses no Z centre.
        const bool ok = m_d.link.readParameter(u, kOffsetIds[i], kReadFailed[i], v);
        *cells[i] = ok ? std::to_string(v) : std::string();
        if (i == 2) {
            m_oldZKnown = ok;
            m_oldZValue = v;
        }
    }
    long vref = 0;
    m_display.zReference = text(TextId::NoVRef);
    // The reference read is stored on the unit's state whatever its value. The cell shows it only
    // when it differs from kZReferenceCleared; otherwise the NoVRef text stays.
    if (m_d.link.readParameter(u, ID_iMagVreference, TextId::ReadZReferenceFailed, vref)) {
        m_d.link.unit(u).state.zReference = vref;
        if (vref != kZReferenceCleared)
            m_display.zReference = std::to_string(vref);
    }
    clearValues();
}

// Empties the results and counters but leaves the old offsets, the Z reference and the causes list
// as they are.
void CalibrationWorkflow::clearValues()
{
    for (OffsetBox& box : m_display.newOffsets)
        box = {};
    m_display.readings = m_display.secondCounter = "0";
    m_display.oldTotalSigma = m_display.newTotalSigma = m_display.zSigma = m_display.vSigma = "";
    m_display.ellipticity = m_display.pitch = m_display.roll = "";
    m_display.percentVisible = m_display.degreesVisible = false;
    m_display.headingErrors.reset();
    m_display.saveReadingsEnabled = false;
    m_comp.clear();
    m_fit.clear();
    m_readings.clear();
}

// ---- phases --------------------------------------------------------------------------

void CalibrationWorkflow::setPhase(CalPhase phase)
{
    m_phase = phase;
    CalibrationDisplay& d = m_display;
    // The method can be changed only when idle, and the window can be closed only when idle or
    // showing results.
    d.methodsEnabled = phase == CalPhase::Idle;
    d.closeEnabled = phase == CalPhase::Idle || phase == CalPhase::Results;
    d.applyEnabled = false;
    d.cancelResultsEnabled = false;
    switch (phase) {
    case CalPhase::Idle:
        d.okCaption = OkCaption::Start;
        d.okEnabled = true;
        // Going idle drops every pending sample and remove wait and stops the silence watch.
        m_sampling = m_sampleWaitsForEngine = false;
        m_removeSteps = 0;
        m_watching = false;
        break;
    case CalPhase::Countdown:
        d.okCaption = OkCaption::Start;
        d.okEnabled = false;
        break;
    case CalPhase::Running:
        d.okCaption = OkCaption::Cancel;
        d.okEnabled = true;
        break;
    case CalPhase::Finishing:
    case CalPhase::Results:
        d.okCaption = OkCaption::Start;
        d.okEnabled = false;
        m_sampling = m_sampleWaitsForEngine = false;
        break;
    }
    // Results are applicable at once unless showResults coloured a box red, which happens when the
    // new total sigma is worse than the old one. In that case only an edit enables Apply New.
    if (phase == CalPhase::Results) {
        bool red = false;
        for (const OffsetBox& box : d.newOffsets)
            red = red || box.colour == TextColour::Red;
        m_resultsApplicable = !red;
        d.applyEnabled = m_resultsApplicable;
        d.cancelResultsEnabled = true;
    }
}

void CalibrationWorkflow::selectMethod(CalMethod method)
{
    // Ignored outside Idle, so a toggle arriving mid-run cannot switch the method under a running
    // engine.
    if (m_phase != CalPhase::Idle)
        return;
    m_shared.method = method;
    m_display.method = method;
    const bool multi = method == CalMethod::MultiStep;
    m_display.sampleVisible = multi;
    m_display.secondCounterLabel = multi ? TextId::Samples : TextId::Discarded;
    m_display.multiStepRows = multi;
    m_plot.clear();
    clearValues();
    // Multi-Step starts with a blank status; Continuous 3D starts with the rotation instruction.
    if (multi)
        setStatusText({}, TextColour::Normal);
    else
        setStatus(TextId::BeginRotation);
    refresh();
}

void CalibrationWorkflow::setStatus(TextId id, TextColour colour)
{
    // Records which text is showing, so onCalibProgress can decide whether to log it.
    setStatusText(text(id), colour);
    m_statusSet = id;
}

void CalibrationWorkflow::setStatusText(std::string status, TextColour colour)
{
    m_display.status = std::move(status);
    m_display.statusColour = colour;
}

// ---- Start, Cancel, Finish -----------------------------------------------------------

void CalibrationWorkflow::okClicked()
{
    // Rejects clicks the display disables, including any that come without the button, for example
    // from tests.
    if (!m_display.okEnabled)
        return;
    switch (m_display.okCaption) {
    case OkCaption::Start:
        if (m_phase == CalPhase::Idle)
            startCalibration();
        break;
    case OkCaption::Cancel:
        // Cancel stops the engine first, then sets the abort flag and ends the run without sending
        // Finish.
        m_d.link.abortCalibration(unit());
        m_engineRunning = false;
        m_d.state.abortFlag = true;
        finishCalibration(false);
        setPhase(CalPhase::Idle);
        if (m_display.method == CalMethod::Continuous3D)
            setStatus(TextId::BeginRotation);
        break;
    case OkCaption::Finish:
        // Moves to Finishing only if the engine accepts Finish. The phase then waits for
        // onCalibResults, and progress events are still taken in the meantime.
        if (finishCalibration(true))
            setPhase(CalPhase::Finishing);
        break;
    }
    refresh();
}

void CalibrationWorkflow::startCalibration()
{
    m_shared.calStopped = false;
    clearValues();
    m_plot.clear();
    m_display.causes.clear();
    m_display.causesVisible = false;
    // -1 makes the first progress state of the new run count as new, unless that state is itself
    // -1.
    m_statusTag = -1;
    const int delay = m_d.settings.calDelay;
    // Only Continuous 3D with a positive calDelay counts down first; Multi-Step, or a delay of 0,
    // starts at once.
    if (m_display.method == CalMethod::Continuous3D && delay > 0) {
        setPhase(CalPhase::Countdown);
        m_countdownLeft = delay;
        // The first step is due one second from now; tick() shows each remaining second.
        m_nextCountdownMs = m_d.clock.nowMs() + 1000;
        setStatusText(text(TextId::CountdownText) + std::to_string(m_countdownLeft), TextColour::Normal);
        return;
    }
    beginRun();
}

void CalibrationWorkflow::beginRun()
{
    beep();
    setPhase(CalPhase::Running);
    focus(CalibrationView::Focus::Ok);
    const int u = unit();
    // Clears any run left in the control.
    if (!m_d.link.abortCalibration(u)) {
        setPhase(CalPhase::Idle);
        return;
    }
    const bool multi = m_display.method == CalMethod::MultiStep;
    const int result = m_d.link.startCalibrate(u, multi ? CAL_MODE_SAMPLE_MANUAL : CAL_MODE_3D_MOVING);
    // Multi-Step accepts CAL_COLLECT_START or CAL_SAMPLE_IGNORE as a started engine; Continuous 3D
    // accepts only CAL_COLLECT_OK.
    const bool started = multi ? result == CAL_COLLECT_START || result == CAL_SAMPLE_IGNORE : result == CAL_COLLECT_OK;
    if (!started) {
        finishCalibration(false);
        m_d.link.abortCalibration(u);
        setPhase(CalPhase::Idle);
        setStatus(TextId::SetupError);
        return;
    }
    // From here unload(), Cancel and stopRun know that an engine has to be aborted.
    m_engineRunning = true;
    m_samples.clear();
    if (multi) {
        m_shared.sampleCount = 0;
        m_shared.sampleReadings = 0;
        m_sampling = m_sampleWaitsForEngine = false;
        focus(CalibrationView::Focus::Sample);
        setStatus(TextId::ClickSample);
    } else {
        m_calibrating = true;
        setStatus(TextId::ReadingData);
    }
    // The silent-compass watch. AbortFlag may still hold from the last run.
    m_d.state.abortFlag = false;
    m_watching = true;
    m_progressSeen = false;
    // The watch times silence from now until the first progress event, and from the last event
    // after that.
    m_watchStartMs = m_d.clock.nowMs();
}

bool CalibrationWorkflow::finishCalibration(bool sendFinish)
{
    const bool multi = m_display.method == CalMethod::MultiStep;
    // With sendFinish false no command is sent, and the run is simply marked stopped.
    const int result = sendFinish ? m_d.link.calibrateCmd(unit(), CAL_FINISH) : 0;
    // A finish the engine refuses leaves the run going: more readings or samples may do.
    if (result == CAL_SAMPLE_ERROR || result == CAL_BAD_COMMAND) {
        // Under Multi-Step a sample error means the samples are too close together. Any other
        // refusal asks for more readings.
        const TextId why = result == CAL_SAMPLE_ERROR && multi ? TextId::NotSpreadEnough : TextId::NotEnoughReadings;
        m_d.messages.ask(text(why), MessageIcon::Warning, MessageButtons::Ok);
        m_calibrating = false;
        return false;
    }
    m_calibrating = false;
    m_shared.calStopped = true;
    setStatusText({}, TextColour::Normal);
    return true;
}

// Ends a run that cannot go on: the engine goes, the window is idle with `status`.
void CalibrationWorkflow::stopRun(TextId status)
{
    finishCalibration(false);
    // The abort is sent only while the link is up, so a dropped link does not get a command it
    // cannot carry.
    if (m_d.link.isUp())
        m_d.link.abortCalibration(unit());
    m_engineRunning = false;
    setPhase(CalPhase::Idle);
    setStatus(status);
}

void CalibrationWorkflow::tick()
{
    const std::int64_t now = m_d.clock.nowMs();
    // For example, with calDelay 3 the status shows 3 at the start, 2 after one second and 1 after
    // two. At three seconds the count reaches 0 and the run begins.
    if (m_phase == CalPhase::Countdown && now >= m_nextCountdownMs) {
        if (--m_countdownLeft > 0) {
            // Adding 1000 to the due time, instead of taking now + 1000, keeps late ticks from
            // stretching the countdown.
            m_nextCountdownMs += 1000;
            setStatusText(text(TextId::CountdownText) + std::to_string(m_countdownLeft), TextColour::Normal);
        } else {
            beginRun();
        }
        refresh();
        return;
    }
    if (!m_watching)
        return;
    // The run counts as alive while less than kSilenceMs has passed since the last progress event,
    // or since the watch began if no event has come yet.
    const bool flowing =
        m_progressSeen ? now - m_lastProgressMs < kSilenceMs : now - m_watchStartMs < kSilenceMs;
    if (flowing)
        return;
    stopRun(TextId::NotTransmitting);
    refresh();
}

// ---- Multi-Step samples ----------------------------------------------------------------

void CalibrationWorkflow::sampleClicked()
{
    if (!m_display.sampleEnabled)
        return;
    // Each sample counts its readings from zero; sampleProgress turns the count into a sample when
    // it reaches sampleNum.
    m_shared.sampleReadings = 0;
    setStatus(TextId::ReadingData);
    m_sampling = true;
    // The first refresh disables Sample and Remove before the command goes out. A progress event
    // that arrives during the call then finds them already disabled.
    refresh();
    const int result = m_d.link.calibrateCmd(unit(), CAL_TRIGGER_SAMPLE);
    // CAL_COLLECT_START, CAL_SAMPLE_IGNORE and CAL_COMMAND_ASSERTED mean the trigger was taken;
    // any other answer leaves the sample untaken.
    if (result != CAL_COLLECT_START && result != CAL_SAMPLE_IGNORE && result != CAL_COMMAND_ASSERTED) {
        // The trigger did not take: the sample can be tried again.
        finishCalibration(false);
        m_sampling = false;
    } else {
        m_calibrating = true;
    }
    refresh();
}

void CalibrationWorkflow::removeClicked()
{
    // The display flag checks the count in the shared state, and the list check covers the samples
    // this workflow actually holds.
    if (!m_display.removeEnabled || m_samples.empty())
        return;
    m_d.link.calibrateCmd(unit(), CAL_REMOVE_LAST_SAMPLE);
    // The engine fires the next step's event before it takes the command:
    // the second event after it is the first that follows the removal.
    m_removeSteps = 2;
    m_samples.pop_back();
    m_shared.sampleCount = static_cast<int>(m_samples.size());
    m_display.secondCounter = std::to_string(m_shared.sampleCount);
    std::vector<PlotMark> kept;
    for (const SamplePosition& s : m_samples)
        kept.push_back({s.x, s.y, MarkShape::Cross, MarkColour::DarkBlue});
    m_plot.replaceMarks(std::move(kept));
    // Falling below kMinSamples turns the OK button back into Cancel, because Finish would be
    // refused.
    if (m_shared.sampleCount < kMinSamples) {
        m_display.okCaption = OkCaption::Cancel;
        setStatus(TextId::ClickSample);
    } else {
        m_display.okCaption = OkCaption::Finish;
        setStatus(TextId::ClickFinishOrSample);
    }
    refresh();
}

// State 27: one reading of the sample being taken.
void CalibrationWorkflow::sampleProgress(std::int16_t graphX, std::int16_t graphY)
{
    // The engine averages two readings more than it counts; those are not a new sample.
    if (!m_sampling)
        return;
    CalibrationShared& s = m_shared;
    ++s.sampleReadings;
    m_display.readings = std::to_string(s.sampleReadings);
    m_plot.addCross(graphX, graphY, MarkColour::DarkBlue);
    // For example, with sampleNum 10 the tenth reading completes the sample at that reading's
    // position, and readings 1 to 9 only add crosses.
    if (s.sampleReadings < s.settings.sampleNum)
        return;

    finishCalibration(false);
    m_samples.push_back({graphX, graphY});
    s.sampleCount = static_cast<int>(m_samples.size());
    m_display.secondCounter = std::to_string(s.sampleCount);
    s.sampleReadings = 0;
    m_sampling = false;
    // Sample and Remove stay disabled until the engine's next CAL_SAMPLE_IGNORE event shows it
    // holds this sample.
    m_sampleWaitsForEngine = true;
    // At kMaxSamples no further sample can be taken; the status then points to Finish or Remove.
    if (s.sampleCount < kMaxSamples) {
        if (s.sampleCount < kMinSamples) {
            setStatus(TextId::ClickSample);
        } else {
            m_display.okCaption = OkCaption::Finish;
            setStatus(TextId::ClickFinishOrSample);
            beep();
        }
    } else {
        setStatus(TextId::ClickFinishToRemove);
        beep();
    }
}

// ---- the control's events ----------------------------------------------------------------

void CalibrationWorkflow::onCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                          std::int16_t graphX, std::int16_t graphY, std::int16_t)
{
    if (m_phase != CalPhase::Running && m_phase != CalPhase::Finishing) {
        // Events that come while not running or finishing only go to the communication log.
        m_d.link.appendCommLog(unit());
        return;  // a late event of a run that has ended
    }
    m_progressSeen = true;
    m_lastProgressMs = m_d.clock.nowMs();
    // Counts down the two events a removal needs before the engine counts as settled again.
    if (m_removeSteps > 0)
        --m_removeSteps;
    const bool multi = m_display.method == CalMethod::MultiStep;
    // Status texts change only when the state differs from the previous event's state, so a
    // repeated state does not rewrite the status or beep again.
    const bool isNew = state != m_statusTag;
    // Cleared so that only a status set by this event is logged below.
    m_statusSet.reset();

    if (const auto reset = resetText(state)) {
        if (isNew)
            resetNotice(*reset);
    } else {
        switch (state) {
        case CAL_SAMPLE_IGNORE:
            m_plot.addPoint(graphX, graphY, MarkColour::LightGrey);
            if (m_sampleWaitsForEngine) {
                // The engine holds the sample: the next one may start.
                m_sampleWaitsForEngine = false;
                focus(CalibrationView::Focus::Sample);
            }
            break;
        case CAL_SAMPLE_ROTATE: m_plot.addPoint(graphX, graphY, MarkColour::DarkBlue); break;
        case CAL_COLLECT_OK:
            if (isNew)
                setStatusText({}, TextColour::Normal);
            m_display.readings = std::to_string(numVectors);
            m_display.secondCounter = std::to_string(rotation);
            // Once kMinVectors readings are in, OK becomes Finish. This happens only while
            // running, so it cannot happen during Finishing.
            if (numVectors >= kMinVectors && m_phase == CalPhase::Running && m_display.okCaption != OkCaption::Finish)
                m_display.okCaption = OkCaption::Finish;
            if (multi)
                m_plot.addCross(graphX, graphY, MarkColour::DarkBlue);
            else
                m_plot.addPoint(graphX, graphY, MarkColour::DarkBlue);
            break;
        case CAL_COLLECT_SLOWER:
            if (isNew)
                setStatus(TextId::TurnSlower, TextColour::Red);
            m_plot.addPoint(graphX, graphY, MarkColour::DarkBlue);
            break;
        case CAL_COLLECT_FASTER:
            if (isNew)
                setStatus(TextId::TurnFaster, TextColour::Red);
            m_plot.addPoint(graphX, graphY, MarkColour::DarkBlue);
            break;
        case CAL_COLLECT_START:
            if (isNew)
                setStatus(TextId::CollectionStarted);
            m_plot.addPoint(graphX, graphY, MarkColour::DarkBlue);
            break;
        case CAL_SAMPLE_COLLECT:
            if (multi)
                sampleProgress(graphX, graphY);
            break;
        case CAL_CALCULATE: break;  // the Z-reference window's state
        default:
            if (isNew) {
                // Set without setStatus, so m_statusSet stays empty; this line writes it to the
                // log itself.
                setStatusText(text(TextId::UnknownState) + ":  " + std::to_string(state), TextColour::Red);
                m_d.commLog.write(m_display.status);
            }
            break;
        }
    }
    // What the status line now says also goes to the communication log,
    // except the instructions that come and go with every sample.
    if (m_statusSet && *m_statusSet != TextId::ClickSample && *m_statusSet != TextId::ClickFinishOrSample &&
        *m_statusSet != TextId::ReadingData)
        m_d.commLog.write(m_display.status);
    m_d.link.appendCommLog(unit());
    m_statusTag = state;
    refresh();
}

void CalibrationWorkflow::resetNotice(TextId id)
{
    setStatus(id, TextColour::Red);
    // The newest cause goes first, prefixed with the wall-clock time; for example "02:07:09 PM: "
    // followed by the status.
    m_display.causes.insert(m_display.causes.begin(), timeOfDay(m_d.clock.wallNow()) + ": " + m_display.status);
    m_display.causesVisible = true;
    beep();
    // A reset discards what was collected, so the plot starts again.
    m_plot.clear();
}

void CalibrationWorkflow::onCalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData)
{
    // Results after a cancel or abort are ignored.
    if (!m_engineRunning)
        return;
    m_progressSeen = false;
    m_watching = false;
    // The abort flag is set before aborting, as Cancel does.
    m_d.state.abortFlag = true;
    // The readings go with the engine: take them before the abort.
    std::vector<std::int16_t> readings = m_d.link.calibrationReadings(unit());
    // If the abort fails the results are dropped and the window stays in its current phase.
    if (!m_d.link.abortCalibration(unit()))
        return;
    m_engineRunning = false;
    beep();
    m_comp.assign(compData.begin(), compData.end());
    m_fit.assign(fitData.begin(), fitData.end());
    // The arrays are padded with zeros to at least the lengths in calibration_results.h, so every
    // fixed index read in showResults and drawFit stays in range.
    m_comp.resize(std::max(m_comp.size(), calres::kCompValues), 0);
    m_fit.resize(std::max(m_fit.size(), calres::kFitValues), 0.0);
    m_readings = std::move(readings);
    m_resultsMethod = m_display.method;
    showResults();
    m_calibrating = false;
    m_shared.calStopped = true;
    setStatusText({}, TextColour::Normal);
    setPhase(CalPhase::Results);
    refresh();
}

void CalibrationWorkflow::showResults()
{
    using namespace calres;
    // Sigmas are in tenths of a percent. A worse new total turns all three proposed offsets red,
    // and setPhase then keeps Apply New off until an edit.
    const bool worse = m_comp[kNewTotalSigma] > m_comp[kOldTotalSigma];
    const std::size_t index[3] = {kNewX, kNewY, kNewZ};
    for (int i = 0; i < 3; ++i) {
        OffsetBox& box = m_display.newOffsets[static_cast<std::size_t>(i)];
        // text and tag start equal, so the boxes begin unedited and dirty() is false.
        box.text = box.tag = std::to_string(m_comp[index[i]]);
        box.colour = worse ? TextColour::Red : TextColour::Blue;
    }
    // The ellipticity is the ratio's distance from 1 as a percent; for example, a ratio of 0.97 or
    // 1.03 shows as 3.0.
    m_display.ellipticity = oneDecimal(std::fabs(m_fit[kRatio] - 1) * 100);
    m_display.oldTotalSigma = oneDecimal(m_comp[kOldTotalSigma] / 10.0);
    m_display.newTotalSigma = oneDecimal(m_comp[kNewTotalSigma] / 10.0);
    m_display.zSigma = oneDecimal(m_comp[kZSigma] / 10.0);
    m_display.vSigma = oneDecimal(m_comp[kVSigma] / 10.0);
    m_display.pitch = oneDecimal(m_fit[kMeanPitch]);
    m_display.roll = oneDecimal(m_fit[kMeanRoll]);
    m_display.percentVisible = true;
    m_display.degreesVisible = true;
    // atol reads a non-numeric counter as 0, so the counter then shows 1.
    m_display.readings = std::to_string(std::atol(m_display.readings.c_str()) + 1);
    m_display.saveReadingsEnabled = !m_readings.empty();
    drawFit();
}

// The fitted ellipse (Multi-Step) or the outline of the fitted sphere (3D)
// over the readings, its centre marked, and the heading errors it predicts.
// The readings are drawn again from what the fit used, at one scale with
// the outline: during the run each was scaled by the field of its moment.
void CalibrationWorkflow::drawFit()
{
    using namespace calres;
    constexpr int kOutlinePoints = 90;
    constexpr double kPlotReach = 16000;  // the farthest thing drawn, plot units from the centre
    // The fitted centre in counts; the Z centre below is derived from the change in the Z offset.
    const double cx = m_comp[kCentreX], cy = m_comp[kCentreY];
    // Each reading takes five 16-bit values; a partial group at the end is left out.
    const std::size_t n = m_readings.size() / 5;
    const bool multi = m_resultsMethod == CalMethod::MultiStep;
    // Used only when the old Z offset was read, as the new Z minus the old one. For example, a new
    // 120 against an old 100 gives 20.
    const double zc = m_oldZKnown ? m_comp[kNewZ] - m_oldZValue : 0.0;

    // The readings and the outline in counts, (X forward, Y left).
    std::vector<std::array<double, 2>> points, outline;
    for (std::size_t i = 0; i < n; ++i) {
        // In the sphere branch, values 2, 3 and 4 of each reading are the X, Y and Z of the
        // vector.
        const std::int16_t* r = &m_readings[5 * i];
        // The ellipse is fitted to levelled points; the sphere to the vectors as they are.
        points.push_back(multi ? levelledXY(r[0], r[1], r[2], r[3], r[4]) : std::array<double, 2>{double(r[2]), double(r[3])});
    }
    std::optional<FieldModel> model;
    if (multi) {
        if (const auto shape = ellipseFromConic(std::span<const double>(m_fit).subspan(kConic, 6)))
            for (int k = 0; k < kOutlinePoints; ++k)
                outline.push_back(ellipsePoint(*shape, 2 * std::numbers::pi * k / kOutlinePoints));
        model = modelFrom2DFit(m_comp, m_fit);
    } else if (n > 0) {
        double sumR = 0;
        for (std::size_t i = 0; i < n; ++i)
            sumR += std::sqrt(std::pow(m_readings[5 * i + 2] - cx, 2) + std::pow(m_readings[5 * i + 3] - cy, 2) +
                              std::pow(m_readings[5 * i + 4] - zc, 2));
        const double radius = sumR / static_cast<double>(n);
        for (int k = 0; k < kOutlinePoints; ++k) {
            const double t = 2 * std::numbers::pi * k / kOutlinePoints;
            outline.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
        model = modelFrom3DFit(m_comp, m_readings, zc);
    }
    // The heading-error curve is shown only for a model with a positive radius; otherwise the
    // display keeps none.
    if (model && model->radius > 0)
        m_display.headingErrors = headingErrorCurve(*model);

    // reach is the farthest distance from the origin of any reading or outline point, in counts.
    double reach = 0;
    for (const auto* set : {&points, &outline})
        for (const auto& p : *set)
            reach = std::max(reach, std::hypot(p[0], p[1]));
    // With no outline, or a reach that is zero or NaN, the plot keeps the run's own marks and gets
    // no overlay.
    if (!(reach > 0) || outline.empty())
        return;
    // The farthest point lands 16000 plot units out. For example, a reach of 8000 counts gives s =
    // 2, and the counts (1000, -500) map to the plot point (-1000, -2000).
    const double s = kPlotReach / reach;
    // Counts to plot units: the plot shows (Y, -X).
    const auto toPlot = [s](const std::array<double, 2>& p) { return std::array<double, 2>{p[1] * s, -p[0] * s}; };
    std::vector<PlotMark> marks;
    marks.reserve(points.size());
    for (const auto& p : points) {
        const auto q = toPlot(p);
        // After scaling every value lies within ±16000, so the rounding fits an int16.
        marks.push_back({static_cast<std::int16_t>(std::lround(q[0])), static_cast<std::int16_t>(std::lround(q[1])),
                         multi ? MarkShape::Cross : MarkShape::Point, MarkColour::DarkBlue});
    }
    m_plot.replaceMarks(std::move(marks));
    PlotOverlay overlay;
    for (const auto& p : outline)
        overlay.outline.push_back(toPlot(p));
    const auto c = toPlot({cx, cy});
    overlay.centreX = c[0];
    overlay.centreY = c[1];
    m_plot.setOverlay(std::move(overlay));
}

void CalibrationWorkflow::onCompassReset()
{
    // A reset while idle or showing results changes nothing; during a run it ends the run as a
    // lost transmission would.
    if (m_phase != CalPhase::Countdown && m_phase != CalPhase::Running && m_phase != CalPhase::Finishing)
        return;
    stopRun(TextId::NotTransmitting);
    refresh();
}

// ---- the proposed offsets ---------------------------------------------------------------

bool CalibrationWorkflow::dirty() const
{
    for (const OffsetBox& box : m_display.newOffsets)
        if (box.text != box.tag)
            return true;
    return false;
}

// An edit makes the results applicable even when they were worse (red); an
// edit taken back leaves them as applicable as they came.
void CalibrationWorkflow::toggleEntry(int axis)
{
    // Colours show the box's state: Normal means unedited, Blue means edited or proposed, and Red
    // means proposed but worse. A red box stays red while it is edited.
    OffsetBox& box = m_display.newOffsets[static_cast<std::size_t>(axis)];
    if (box.text != box.tag) {
        if (box.colour == TextColour::Normal)
            box.colour = TextColour::Blue;
    } else {
        box.colour = TextColour::Normal;
    }
    // Apply New is enabled when the results were applicable as they came, or when any box now
    // differs from its proposal.
    m_display.applyEnabled = m_resultsApplicable || dirty();
}

void CalibrationWorkflow::editOffset(int axis, const std::string& value)
{
    if (m_phase != CalPhase::Results || axis < 0 || axis > 2)
        return;
    // The text is stored as typed; leaveOffset rounds it later.
    m_display.newOffsets[static_cast<std::size_t>(axis)].text = value;
    toggleEntry(axis);
    refresh();
}

void CalibrationWorkflow::leaveOffset(int axis)
{
    if (m_phase != CalPhase::Results || axis < 0 || axis > 2)
        return;
    toggleEntry(axis);
    OffsetBox& box = m_display.newOffsets[static_cast<std::size_t>(axis)];
    // A valid number is rewritten in whole form, for example "12.6" as "13". Invalid text is left
    // for applyNew to reject.
    if (const auto v = boxValue(box.text))
        box.text = std::to_string(*v);
    refresh();
}

void CalibrationWorkflow::escapeOffset(int axis)
{
    if (m_phase != CalPhase::Results || axis < 0 || axis > 2)
        return;
    OffsetBox& box = m_display.newOffsets[static_cast<std::size_t>(axis)];
    // Going back to the proposal also clears the colour, so a red box becomes Normal.
    box.text = box.tag;
    box.colour = TextColour::Normal;
    m_display.applyEnabled = m_resultsApplicable || dirty();
    refresh();
}

// ---- Apply New, Cancel, closing ---------------------------------------------------------

void CalibrationWorkflow::tuneLine(const std::string& setting, const std::string& oldValue,
                                   const std::string& newValue, bool dated, const std::string& result, bool sizeCheck)
{
    if (!m_d.tuneLog)
        return;
    // Only dated lines carry the wall-clock time; the others pass an empty date.
    if (dated)
        m_d.tuneLog->write(setting, oldValue, newValue, m_d.clock.wallNow(), result, sizeCheck);
    else
        m_d.tuneLog->write(setting, oldValue, newValue, std::string(), result, sizeCheck);
}

bool CalibrationWorkflow::applyNew()
{
    if (m_phase != CalPhase::Results || !m_display.applyEnabled)
        return false;
    auto& boxes = m_display.newOffsets;
    long values[3] = {};
    // Every box is checked before anything is written, so a value out of range writes none of the
    // three. A blank box is skipped and its axis is not written.
    for (int i = 0; i < 3; ++i) {
        OffsetBox& box = boxes[static_cast<std::size_t>(i)];
        if (trimmed(box.text).empty())
            continue;
        const auto v = boxValue(box.text);
        if (!v || *v < -kOffsetLimit || *v > kOffsetLimit) {
            focus(kOffsetFocus[i]);
            m_d.messages.report(TextId::OutOfRange, text(kOffsetLabels[i]) + "  -5000 < x < 5000", ReportKind::Warning);
            box.text = box.tag;
            box.colour = TextColour::Normal;
            // The rejected box goes back to its proposal, and Apply New stays enabled so the user
            // can apply again.
            m_display.applyEnabled = true;  // the results stay to be applied
            refresh();
            return false;
        }
        values[i] = *v;
    }
    const int u = unit();
    long oldUserZ = 0;
    // Without the old user Z offset the change could not be logged truly: nothing is written.
    if (!m_d.link.readParameter(u, ID_iUserZoffset, TextId::ReadUserZFailed, oldUserZ))
        return false;
    const std::string failed = text(TextId::Failed);
    std::string* oldCells[3] = {&m_display.oldX, &m_display.oldY, &m_display.oldZ};
    // The axes are written X, Y, Z, and each write is logged whether it succeeds or not. A failed
    // write stops here, leaving the axes already written in place.
    for (int i = 0; i < 3; ++i) {
        OffsetBox& box = boxes[static_cast<std::size_t>(i)];
        if (trimmed(box.text).empty())
            continue;
        box.text = std::to_string(values[i]);
        const bool ok = m_d.link.writeParameter(u, kOffsetIds[i], kWriteFailed[i], values[i]);
        // Only the first line of the change carries the date; none asks for the size check.
        tuneLine(text(kOffsetLabels[i]), *oldCells[i], box.text, i == 0, ok ? std::string() : failed, false);
        if (!ok) {
            refresh();
            return false;
        }
        // Once written, the value becomes the box's tag, so a later retry does not count this axis
        // as edited.
        box.tag = box.text;
        box.colour = TextColour::Normal;
    }
    // The user Z offset is written even when every box was blank; it comes from the results, or 0
    // if the array is short.
    const long newUserZ = m_comp.size() > calres::kNewUserZ ? m_comp[calres::kNewUserZ] : 0;
    const bool ok = m_d.link.writeParameter(u, ID_iUserZoffset, TextId::WriteUserZFailed, newUserZ);
    tuneLine(text(TextId::UserZLabel), std::to_string(oldUserZ), std::to_string(newUserZ), false,
             ok ? std::string() : failed, false);
    if (!ok) {
        refresh();
        return false;
    }
    // Only after every write succeeds do the written values become the old offsets. The Z value
    // also becomes drawFit's old Z for the next run.
    for (int i = 0; i < 3; ++i)
        if (!trimmed(boxes[static_cast<std::size_t>(i)].text).empty()) {
            *oldCells[i] = boxes[static_cast<std::size_t>(i)].text;
            if (i == 2) {
                m_oldZValue = values[2];
                m_oldZKnown = true;
            }
        }
    {
        // The guard holds ProgramState::updatingControls only while the values are cleared.
        UpdatingControls guard(m_d.state);
        clearValues();
    }
    m_plot.clear();
    setPhase(CalPhase::Idle);
    if (m_display.method == CalMethod::Continuous3D)
        setStatus(TextId::BeginRotation);
    refresh();
    return true;
}

void CalibrationWorkflow::cancelResults()
{
    if (m_phase != CalPhase::Results)
        return;
    m_plot.clear();
    clearValues();
    setPhase(CalPhase::Idle);
    if (m_display.method == CalMethod::Continuous3D)
        setStatus(TextId::BeginRotation);
    refresh();
}

void CalibrationWorkflow::writeNotApplied()
{
    const std::string notApplied = text(TextId::NotApplied);
    // Each gain is stored times 16384; for example 16384 logs as 1.0000 and 8192 as 0.5000. Only
    // the first gain line asks the tune log for its size check.
    constexpr TextId gainLabels[4] = {TextId::GainXLabel, TextId::GainXyLabel, TextId::GainYLabel, TextId::GainYxLabel};
    for (int i = 0; i < 4; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", m_comp[calres::kGainX + static_cast<std::size_t>(i)] / 16384.0);
        tuneLine(text(gainLabels[i]), "", buf, true, notApplied, i == 0);
    }
    // The offsets are logged as they stand in the boxes, including any edits, each marked as not
    // applied.
    const std::string* oldCells[3] = {&m_display.oldX, &m_display.oldY, &m_display.oldZ};
    for (int i = 0; i < 3; ++i)
        tuneLine(text(kOffsetLabels[i]), *oldCells[i], m_display.newOffsets[static_cast<std::size_t>(i)].text, true,
                 notApplied, false);
}

bool CalibrationWorkflow::queryClose()
{
    const int u = unit();
    // During a run or countdown, closing needs a Yes. A Yes stops the engine and leaves the window
    // idle; a No keeps it open.
    if (m_phase == CalPhase::Countdown || m_phase == CalPhase::Running || m_phase == CalPhase::Finishing) {
        const MessageAnswer a = m_d.messages.askWithCaption(text(TextId::ProgramName), text(TextId::CancelOperationQuestion),
                                                            MessageIcon::Question, MessageButtons::YesNo);
        if (a != MessageAnswer::Yes)
            return false;
        m_shared.countdownCancelled = true;
        m_d.link.abortCalibration(u);
        m_engineRunning = false;
        m_calibrating = false;
        finishCalibration(false);
        setPhase(CalPhase::Idle);
        return true;
    }
    // With nothing to apply, closing aborts any engine and goes ahead without asking.
    if (!m_display.applyEnabled) {
        m_d.link.abortCalibration(u);
        return true;
    }
    const MessageAnswer a =
        m_d.messages.ask(text(TextId::ResultsNotApplied), MessageIcon::Question, MessageButtons::YesNo);
    // With results pending, Yes tries to apply them and No writes them to the tune log as not
    // applied. Either way the window closes, even if the apply fails.
    if (a == MessageAnswer::Yes)
        applyNew();
    else
        writeNotApplied();
    return true;
}

// ---- Save Readings ------------------------------------------------------------------------

bool CalibrationWorkflow::saveReadings(const std::string& path)
{
    // Nothing is written when there are no readings from the last results or no path.
    if (m_readings.empty() || path.empty())
        return false;
    namespace fs = std::filesystem;
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    const fs::path target(path);
    fs::path temp = target;
    temp += ".part";
    int error = 0;
    if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
        // One line per reading, with five whole numbers separated by spaces. Only the first error
        // is kept, and EIO stands in when errno is 0.
        for (std::size_t i = 0; i + 5 <= m_readings.size(); i += 5)
            if (std::fprintf(f, "%d %d %d %d %d\n", m_readings[i], m_readings[i + 1], m_readings[i + 2],
                             m_readings[i + 3], m_readings[i + 4]) < 0 && !error)
                error = errno ? errno : EIO;
        if (std::fflush(f) != 0 && !error)
            error = errno ? errno : EIO;
        if (std::fclose(f) != 0 && !error)
            error = errno ? errno : EIO;
    } else {
        error = errno ? errno : EIO;
    }
    std::error_code ec;
    if (!error) {
        // The rename happens only after a clean write, flush and close.
        fs::rename(temp, target, ec);
        if (ec)
            error = ec.value();
    }
    if (!error)
        return true;
    // On any failure the partial file is removed and the message names the path and the system's
    // text for the error.
    fs::remove(temp, ec);
    m_d.messages.report(TextId::SaveReadingsFailed, path + "\n" + std::strerror(error), ReportKind::Warning);
    return false;
}

}  // namespace vantor
