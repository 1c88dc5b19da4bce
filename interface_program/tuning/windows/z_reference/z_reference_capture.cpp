/*
 * Runs the Z-reference capture for the current unit as a phase machine (Idle, Countdown,
 * Capturing), driven by the clock through tick() and by the link through onCalibProgress; results
 * land in m_display, which the view redraws after refresh(). load() must come first: it makes this
 * object the link's calibration receiver, takes a connect hold and reads the stored reference, and
 * unload() undoes both and saves the box settings. A capture spends a settling period scaling the
 * plot around the level field, keeps level readings until enough arrive, the compass falls silent
 * or Stop is pressed, and suggests their rounded mean, which applyNew() writes before folding the
 * user Z offset into the Z offset.
 */
#include "tuning/windows/z_reference/z_reference_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/link/unit_state.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "platform/clock.h"
#include "tarsel/enums.h"

namespace vantor {

namespace {

using namespace tarsel;

// Config section where load() reads and unload() writes the readings count, units per division and
// live-plot choice.
constexpr const char* kSection = "CalMag";
// Now cell text while the unit's reference equals kZReferenceCleared; the trailing space is part
// of what the tests compare.
constexpr const char* kNoReference = "- - - ";

// A box's whole number, when it holds one.
std::optional<long> wholeNumber(const std::string& text)
{
    // Text such as "abc" or "12a" gives no value.
    if (!isNumeric(text))
        return std::nullopt;
    const double v = leadingDouble(trimmed(text));
    // Infinite or huge values are refused so std::lround below cannot overflow a long.
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    // Fractions round half away from zero, so "20.5" gives 21.
    return std::lround(v);
}

// What a number box accepts while it is typed into: a number, or the start of one.
bool acceptableWhileTyping(const std::string& text)
{
    // Empty text and a lone "-" are let through so the user can clear a box or begin a negative
    // number; anything else must already be numeric.
    const std::string t = trimmed(text);
    return t.empty() || t == "-" || isNumeric(t);
}

}  // namespace

// Only stores the dependencies; nothing is read or registered until load().
ZReferenceCapture::ZReferenceCapture(Deps deps) : m_d(deps) {}

ZReferenceCapture::~ZReferenceCapture()
{
    // A capture still loaded at destruction is unloaded, so the link's receiver is reset to null
    // and the connect hold is given back.
    if (m_loaded)
        unload();
}

int ZReferenceCapture::unit() const
{
    // Every link call below addresses the unit selected in program state at the time of the call.
    return m_d.state.currentUnit;
}

std::string ZReferenceCapture::text(TextId id) const
{
    return m_d.messages.text(id);
}

void ZReferenceCapture::beep()
{
    // The view is optional: beep, focus and refresh do nothing until a view is set.
    if (m_view)
        m_view->beep();
}

void ZReferenceCapture::focus(ZReferenceView::Focus control)
{
    if (m_view)
        m_view->focus(control);
}

void ZReferenceCapture::refresh()
{
    if (m_view)
        m_view->refresh();
}

void ZReferenceCapture::setStatus(TextId id)
{
    // TextId::None empties the status line instead of looking up a text.
    m_display.status = id == TextId::None ? std::string() : text(id);
}

std::pair<long, std::size_t> ZReferenceCapture::suggestedZRef(std::span<const double> fields)
{
    // No readings give mean 0 with count 0, which finishCapture turns into an empty New box and a
    // disabled Apply.
    if (fields.empty())
        return {0, 0};
    double sum = 0;
    for (double f : fields)
        sum += f;
    // Mean rounded half away from zero: {1, 2} gives 2 and {-1, -2} gives -2; the count becomes
    // the shown total.
    return {std::lround(sum / static_cast<double>(fields.size())), fields.size()};
}

std::string ZReferenceCapture::signedText(long value)
{
    // Non-negative values get a leading space so signs line up in the tune log: 120 becomes "
    // 120", -5 stays "-5".
    return (value < 0 ? "" : " ") + std::to_string(value);
}

// ---- opening and closing ------------------------------------------------------------------

void ZReferenceCapture::load()
{
    m_loaded = true;
    // From here the link delivers calibration progress, results and compass resets to this object.
    m_d.link.setCalibration(this);
    // Counted hold released in unload(); the host's command states are refreshed whenever it
    // changes.
    ++m_d.state.connectHolds;
    m_d.link.host().refreshCommandStates();
    long vref = 0;
    // A failed read leaves the cached reference as it was, and the Now cell shows that.
    if (m_d.link.readParameter(unit(), ID_iMagVreference, TextId::ReadZReferenceFailed, vref))
        m_d.link.unit(unit()).state.zReference = vref;
    const long readings = m_d.config.readNumber(kSection, "VRefReadings", kDefaultReadings);
    const long units = m_d.config.readNumber(kSection, "VRefUnitsPerDiv", kDefaultUnitsPerDiv);
    // Text and tag start equal, so neither box is coloured as edited.
    m_display.readings = {std::to_string(readings), std::to_string(readings), ZRefColour::Normal};
    m_display.unitsPerDiv = {std::to_string(units), std::to_string(units), ZRefColour::Normal};
    // Anything but "0" turns live plot updating on.
    m_display.updateGraph = trimmed(m_d.config.read(kSection, "VRefUpdateGraph")) != "0";
    m_d.state.calibration.calStopped = false;
    m_d.state.calibration.countdownCancelled = false;
    setPhase(ZRefPhase::Idle);
    clearVRef();
    // The first argument is one less than the readings count, never below 1: 40 readings give 39.
    m_plot.reset(std::max(1, static_cast<int>(readings) - 1), 96, 0);
    refresh();
}

void ZReferenceCapture::unload()
{
    // Repeated unloads, including the destructor's, do nothing after the first.
    if (!m_loaded)
        return;
    m_loaded = false;
    // A running engine is aborted before the receiver is detached, so it is not left running once
    // the window closes.
    if (m_engineRunning)
        m_d.link.abortCalibration(unit());
    m_engineRunning = false;
    m_watching = false;
    m_progressSeen = false;
    // Set as finishCapture does; queryClose asks its question only while abortFlag is false.
    m_d.state.abortFlag = true;
    // The box texts are saved as shown, even an edit never confirmed by leaving the box.
    m_d.config.write(kSection, "VRefReadings", m_display.readings.text);
    m_d.config.write(kSection, "VRefUnitsPerDiv", m_display.unitsPerDiv.text);
    m_d.config.write(kSection, "VRefUpdateGraph", m_display.updateGraph ? "1" : "0");
    m_d.link.setCalibration(nullptr);
    // Guarded so an unbalanced release cannot drive the counter below zero.
    if (m_d.state.connectHolds > 0)
        --m_d.state.connectHolds;
    m_d.link.host().refreshCommandStates();
}

void ZReferenceCapture::clearVRef()
{
    const long z = m_d.link.unit(unit()).state.zReference;
    // kZReferenceCleared marks no reference: the tests seed and write it as 32767 and then see "-
    // - - " with Clear disabled.
    m_display.now = z == kZReferenceCleared ? kNoReference : std::to_string(z);
    m_display.clearEnabled = z != kZReferenceCleared;
    m_display.newValue = {};
    m_display.applyEnabled = false;
    m_display.total = m_display.ignored = "0";
    m_plot.reset(m_plot.span(), m_plot.top(), m_plot.bottom());
}

void ZReferenceCapture::setPhase(ZRefPhase phase)
{
    m_phase = phase;
    ZReferenceDisplay& d = m_display;
    // Buttons follow the phase: Read Data is off only during the countdown, Close and the settings
    // only outside Idle.
    const bool idle = phase == ZRefPhase::Idle;
    d.reading = phase == ZRefPhase::Capturing;
    d.readDataEnabled = phase != ZRefPhase::Countdown;
    d.closeEnabled = idle;
    d.settingsEnabled = idle;
    // Returning to Idle does not enable Clear or Apply again; finishCapture and clearVRef set them
    // from the data.
    if (!idle) {
        d.clearEnabled = false;
        d.applyEnabled = false;
    }
}

// ---- Read Data and Stop ----------------------------------------------------------------

void ZReferenceCapture::readDataClicked()
{
    // One button serves both ways: Stop while capturing, Read Data while idle; during the
    // countdown it is disabled and the click is dropped.
    if (!m_display.readDataEnabled)
        return;
    if (m_phase == ZRefPhase::Capturing)
        finishCapture();
    else if (m_phase == ZRefPhase::Idle)
        startCapture();
    refresh();
}

void ZReferenceCapture::startCapture()
{
    m_d.state.calibration.calStopped = false;
    m_d.state.calibration.countdownCancelled = false;
    m_graphPending = true;
    // The box texts are parsed afresh; a readings value not above 1, above kMaxReadings or not a
    // number falls back to kDefaultReadings.
    const auto readings = wholeNumber(m_display.readings.text);
    m_readingsWanted = readings && *readings > 1 && *readings <= kMaxReadings ? static_cast<int>(*readings)
                                                                              : kDefaultReadings;
    const auto units = wholeNumber(m_display.unitsPerDiv.text);
    // Units per division likewise must be 1 to kMaxUnitsPerDiv, else kDefaultUnitsPerDiv (10 in
    // the tests).
    m_unitsPerDiv = units && *units > 0 && *units <= kMaxUnitsPerDiv ? static_cast<int>(*units) : kDefaultUnitsPerDiv;
    // The values used become the tags, so Escape or a refused entry returns to them.
    m_display.readings.tag = m_display.readings.text;
    m_display.unitsPerDiv.tag = m_display.unitsPerDiv.text;
    m_display.readings.colour = m_display.unitsPerDiv.colour = ZRefColour::Normal;
    m_display.total = m_display.ignored = "0";
    m_display.newValue = {};
    m_fields.clear();
    m_ignored = 0;
    m_plot.reset(m_readingsWanted - 1, m_plot.top(), m_plot.bottom());
    // With a start delay the countdown runs first and tick() calls beginCapture when it reaches
    // zero; calDelay 2 shows "Countdown to start:  2", then 1 a second later.
    const int delay = m_d.settings.calDelay;
    if (delay > 0) {
        setPhase(ZRefPhase::Countdown);
        m_countdownLeft = delay;
        m_nextCountdownMs = m_d.clock.nowMs() + 1000;
        m_display.progress = 0;
        m_display.status = text(TextId::CountdownText) + std::to_string(m_countdownLeft);
        return;
    }
    beginCapture();
}

void ZReferenceCapture::beginCapture()
{
    m_display.progress = 0;
    setStatus(TextId::ReadingData);
    beep();
    setPhase(ZRefPhase::Capturing);
    focus(ZReferenceView::Focus::ReadData);
    const int u = unit();
    // A calibration already running is aborted first; if that fails the window returns to Idle
    // without starting.
    if (!m_d.link.abortCalibration(u)) {
        setPhase(ZRefPhase::Idle);
        return;
    }
    // Zero makes scalePlot derive the half range from units per division once; later rescales in
    // this capture reuse it.
    m_halfRange = 0;
    // The settling period is measured from here.
    m_phaseStartMs = m_d.clock.nowMs();
    // Only CAL_CALCULATE means the vertical-reference mode started; any other answer stops at once
    // and is reported as not transmitting.
    if (m_d.link.startCalibrate(u, CAL_MODE_VREF) != CAL_CALCULATE) {
        m_engineRunning = true;  // whatever the control made of it goes now
        finishCapture();
        setStatus(TextId::NotTransmitting);
        return;
    }
    m_engineRunning = true;
    // Each kept reading advances the bar by 100/(readings-1): with 60 readings, 59 kept ones reach
    // 100 and the 60th finishes.
    m_progressStep = 100.0 / (m_readingsWanted - 1);
    m_progressTotal = 0;
    m_display.progress = 0;
    m_d.state.calibration.countdownCancelled = false;
    // Cleared so queryClose asks before dropping readings; finishCapture sets it again.
    m_d.state.abortFlag = false;
    m_watching = true;
    m_progressSeen = false;
    // tick() measures silence from this moment until the first progress arrives.
    m_watchStartMs = m_d.clock.nowMs();
}

// FinishZRefCapture: the engine goes, and the suggestion is what was kept.
void ZReferenceCapture::finishCapture()
{
    // If the running engine cannot be aborted nothing changes and the capture stays in its phase.
    if (m_engineRunning && !m_d.link.abortCalibration(unit()))
        return;
    m_engineRunning = false;
    m_watching = false;
    m_progressSeen = false;
    m_d.state.abortFlag = true;
    m_d.state.calibration.calStopped = true;
    m_display.status.clear();
    m_display.progress = 0;
    // Without live updates the plot receives all kept readings at once here.
    if (!m_display.updateGraph)
        m_plot.setLine(m_fields);
    setPhase(ZRefPhase::Idle);
    // Kept readings 8601 and 8603 give a suggestion of 8602 and a total of 2.
    const auto [mean, count] = suggestedZRef(m_fields);
    m_display.total = std::to_string(count);
    // Without a level reading there is nothing to suggest, and nothing to apply.
    m_display.newValue.text = count > 0 ? std::to_string(mean) : std::string();
    m_display.newValue.colour = ZRefColour::Normal;
    m_display.applyEnabled = count > 0;
    // Clear follows whether the unit holds a reference, since setPhase disabled it while busy.
    m_display.clearEnabled = m_d.link.unit(unit()).state.zReference != kZReferenceCleared;
}

void ZReferenceCapture::stopCapture(TextId status)
{
    // With the link down no abort is attempted: the engine is only marked stopped, leaving total
    // and New box as they were.
    if (m_d.link.isUp())
        finishCapture();
    else {
        m_engineRunning = false;
        m_watching = false;
        setPhase(ZRefPhase::Idle);
    }
    // Set after finishCapture, which empties the status.
    setStatus(status);
}

void ZReferenceCapture::tick()
{
    const std::int64_t now = m_d.clock.nowMs();
    // Countdown steps fire on a one-second deadline; with calDelay 2, one second in leaves 1 and
    // progress (2-1)*100/2 = 50.
    if (m_phase == ZRefPhase::Countdown && now >= m_nextCountdownMs) {
        if (--m_countdownLeft > 0) {
            m_nextCountdownMs += 1000;
            m_display.status = text(TextId::CountdownText) + std::to_string(m_countdownLeft);
            // The max keeps the division safe should the delay setting be zero.
            const int delay = std::max(1, m_d.settings.calDelay);
            m_display.progress = std::min(100, (delay - m_countdownLeft) * 100 / delay);
        } else {
            beginCapture();
        }
        refresh();
        return;
    }
    if (!m_watching)
        return;
    // Silence counts from the last progress once any has arrived, otherwise from the engine start;
    // a No in queryClose moves m_lastProgressMs and so restarts this watch.
    const bool silent = m_progressSeen ? now - m_lastProgressMs > kSilenceMs : now - m_watchStartMs > kSilenceMs;
    if (!silent)
        return;
    // The readings kept so far still give a suggestion.
    stopCapture(TextId::NotTransmitting);
    refresh();
}

// ---- the readings ----------------------------------------------------------------------

ZReferenceCapture::Level ZReferenceCapture::judge(long pitch, long roll) const
{
    // Pitch is checked before roll, so a reading both nose down and rolled reports nose down. A
    // value exactly at the limit passes all four checks yet is not level: it is ignored under the
    // ordinary reading status.
    const long limit = m_d.settings.maxTiltRaw;
    if (pitch < -limit)
        return {false, TextId::NoseDown};
    if (pitch > limit)
        return {false, TextId::NoseUp};
    if (roll < -limit)
        return {false, TextId::RollRight};
    if (roll > limit)
        return {false, TextId::RollLeft};
    // Level: both within the limit (the limit itself counts as tilted).
    return {std::labs(pitch) < limit && std::labs(roll) < limit, TextId::ReadingData};
}

void ZReferenceCapture::restartSettling()
{
    // Kept readings and progress are dropped and the settling clock restarts; m_halfRange is kept,
    // so the new plot has the same height.
    m_fields.clear();
    m_display.total = "0";
    m_progressTotal = 0;
    m_display.progress = 0;
    m_graphPending = true;
    m_phaseStartMs = m_d.clock.nowMs();
}

// The plot's range: the mean of the settling second's readings, four
// divisions above and below.
void ZReferenceCapture::scalePlot()
{
    // The settling readings give the centre: at 8600 with 10 units per division the plot runs 8560
    // to 8640, and with no level settling reading the centre is 0. They are then dropped, so none
    // counts toward the total.
    const double mean = static_cast<double>(suggestedZRef(m_fields).first);
    if (m_halfRange == 0)
        m_halfRange = m_unitsPerDiv * 4.0;
    m_plot.reset(m_readingsWanted - 1, mean + m_halfRange, mean - m_halfRange);
    m_fields.clear();
    m_graphPending = false;
}

void ZReferenceCapture::onCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                        std::int16_t, std::int16_t, std::int16_t magH)
{
    // Every progress message goes to the communication log, even with no capture running.
    m_d.link.appendCommLog(unit());
    // Messages outside a running capture are ignored, including any during a countdown.
    if (m_phase != ZRefPhase::Capturing || !m_engineRunning)
        return;
    // Any message, even one in an unexpected state, counts as the compass transmitting for the
    // silence watch.
    m_progressSeen = true;
    m_lastProgressMs = m_d.clock.nowMs();
    if (state != CAL_CALCULATE) {
        m_display.status = text(TextId::UnknownState) + ":  " + std::to_string(state);
        refresh();
        return;
    }
    // In this mode pitch and roll arrive in the numVectors and rotation slots, the vertical field
    // in magH.
    const long pitch = numVectors, roll = rotation;
    const double field = magH;
    const Level level = judge(pitch, roll);

    // Tilted readings while settling are neither gathered nor counted as ignored.
    if (m_lastProgressMs - m_phaseStartMs < kSettleMs) {
        // Settling: level readings only set the plot's range.
        if (level.level)
            m_fields.push_back(field);
        setStatus(TextId::InitializingGraph);
        refresh();
        return;
    }
    // The first message after settling only scales the plot; its own field is not kept.
    if (m_graphPending) {
        scalePlot();
        refresh();
        return;
    }
    // The status shows the tilt direction or the ordinary reading text, set only when it differs.
    if (m_display.status != text(level.status))
        setStatus(level.status);
    if (!level.level) {
        // Tilted readings leave total and progress unchanged.
        m_display.ignored = std::to_string(++m_ignored);
        refresh();
        return;
    }
    m_fields.push_back(field);
    m_display.total = std::to_string(m_fields.size());
    m_progressTotal = std::min(100.0, m_progressTotal + m_progressStep);
    m_display.progress = static_cast<int>(std::lround(m_progressTotal));
    {
        // The New box follows the latest rounded field; the change is made under UpdatingControls,
        // the flag that makes editNewValue ignore input.
        UpdatingControls guard(m_d.state);
        m_display.newValue.text = std::to_string(std::lround(field));
    }
    // The reading has already been kept and shown, and restartSettling discards it with the rest:
    // 8700 against 8560..8640 resets the total to 0, and the next settling centres the plot on
    // 8700 with top 8740.
    if (field > m_plot.top() || field < m_plot.bottom()) {
        // Off the plot: the field has moved. Settle and scale again around it.
        restartSettling();
        setStatus(TextId::InitializingGraph);
        refresh();
        return;
    }
    if (m_display.updateGraph)
        m_plot.append(field);
    // Reaching the wanted count finishes the capture and suggests the mean.
    if (static_cast<int>(m_fields.size()) >= m_readingsWanted)
        finishCapture();
    refresh();
}

void ZReferenceCapture::onCalibResults(std::span<const std::int16_t>, std::span<const double>)
{
    // The vertical-reference mode has no results.
}

void ZReferenceCapture::onCompassReset()
{
    // A compass reset while idle changes nothing; during a countdown or capture it stops the
    // capture as silence does.
    if (m_phase == ZRefPhase::Idle)
        return;
    stopCapture(TextId::NotTransmitting);
    refresh();
}

// ---- the boxes --------------------------------------------------------------------------

namespace {

void editBox(EditBox& box, const std::string& value, bool& rejected)
{
    // Text that cannot become a number is refused and the box returns to its tag; blue marks text
    // differing from the tag.
    if (!acceptableWhileTyping(value)) {
        rejected = true;
        box.text = box.tag;
    } else {
        box.text = value;
    }
    box.colour = box.text != box.tag ? ZRefColour::Blue : ZRefColour::Normal;
}

}  // namespace

void ZReferenceCapture::editReadings(const std::string& value)
{
    bool rejected = false;
    editBox(m_display.readings, value, rejected);
    // A refused edit beeps.
    if (rejected)
        beep();
    refresh();
}

void ZReferenceCapture::editUnits(const std::string& value)
{
    bool rejected = false;
    editBox(m_display.unitsPerDiv, value, rejected);
    if (rejected)
        beep();
    refresh();
}

bool ZReferenceCapture::leaveReadings()
{
    EditBox& box = m_display.readings;
    const auto v = wholeNumber(box.text);
    // Leaving the box checks the full range (in the tests 19 and 1001 are refused, 20 and 1000
    // accepted); a refusal warns, restores the tag and returns focus.
    if (!v || *v < kMinReadings || *v > kMaxReadings) {
        m_d.messages.report(TextId::InvalidReadingsCount, "", ReportKind::Warning);
        box.text = box.tag;
        box.colour = ZRefColour::Normal;
        focus(ZReferenceView::Focus::Readings);
        refresh();
        return false;
    }
    // The accepted number is written back normalized, so " 25" becomes "25"; the tag changes only
    // at the next start, so an accepted change stays blue.
    box.text = std::to_string(*v);
    box.colour = box.text != box.tag ? ZRefColour::Blue : ZRefColour::Normal;
    refresh();
    return true;
}

bool ZReferenceCapture::leaveUnits()
{
    EditBox& box = m_display.unitsPerDiv;
    const auto v = wholeNumber(box.text);
    // Units must be 1 to kMaxUnitsPerDiv; in the tests 0 and 101 are refused, 7 and 100 accepted.
    if (!v || *v <= 0 || *v > kMaxUnitsPerDiv) {
        m_d.messages.report(TextId::InvalidUnitsPerDiv, "", ReportKind::Warning);
        box.text = box.tag;
        box.colour = ZRefColour::Normal;
        focus(ZReferenceView::Focus::UnitsPerDiv);
        refresh();
        return false;
    }
    box.text = std::to_string(*v);
    box.colour = box.text != box.tag ? ZRefColour::Blue : ZRefColour::Normal;
    refresh();
    return true;
}

void ZReferenceCapture::escapeReadings()
{
    // Escape drops the edit and returns to the value last used at load or start.
    m_display.readings.text = m_display.readings.tag;
    m_display.readings.colour = ZRefColour::Normal;
    refresh();
}

void ZReferenceCapture::escapeUnits()
{
    m_display.unitsPerDiv.text = m_display.unitsPerDiv.tag;
    m_display.unitsPerDiv.colour = ZRefColour::Normal;
    refresh();
}

void ZReferenceCapture::editNewValue(const std::string& value)
{
    // Edits count only while idle and not while the program updates controls; Apply turns on
    // whenever the text differs from the tag, valid or not, and applyNew checks it.
    if (m_phase != ZRefPhase::Idle || m_d.state.updatingControls)
        return;
    EditBox& box = m_display.newValue;
    box.text = value;
    const bool differs = box.text != box.tag;
    box.colour = differs ? ZRefColour::Blue : ZRefColour::Normal;
    m_display.applyEnabled = differs;
    refresh();
}

void ZReferenceCapture::escapeNewValue()
{
    if (m_phase != ZRefPhase::Idle)
        return;
    EditBox& box = m_display.newValue;
    box.text = box.tag;
    box.colour = ZRefColour::Normal;
    // After reverting, Apply stays on only if the tag is non-empty, not a lone "-" and not the
    // unit's current reference.
    const std::string t = trimmed(box.text);
    m_display.applyEnabled =
        !t.empty() && t != "-" && t != std::to_string(m_d.link.unit(unit()).state.zReference);
    refresh();
}

void ZReferenceCapture::setUpdateGraph(bool on)
{
    // The live-plot choice cannot change mid-capture; the view is still refreshed so the checkbox
    // shows the kept value.
    if (m_phase == ZRefPhase::Idle)
        m_display.updateGraph = on;
    refresh();
}

// ---- Apply New and Clear -----------------------------------------------------------------

bool ZReferenceCapture::writeAndLog(int id, TextId errorText, TextId label, long oldValue, long newValue)
{
    // With a tune log, every write attempt is logged with old and new values; a failure puts the
    // Failed text in the result column.
    const bool ok = m_d.link.writeParameter(unit(), static_cast<eKvxID>(id), errorText, newValue);
    if (m_d.tuneLog)
        m_d.tuneLog->write(text(label), signedText(oldValue), signedText(newValue), m_d.clock.wallNow(),
                           ok ? std::string() : text(TextId::Failed), true);
    return ok;
}

bool ZReferenceCapture::applyNew()
{
    if (m_phase != ZRefPhase::Idle || !m_display.applyEnabled)
        return false;
    EditBox& box = m_display.newValue;
    const auto value = wholeNumber(box.text);
    // Accepted range is -kLimit to kLimit inclusive (-16383 is taken in the tests); anything else
    // warns, returns the box to its tag and writes nothing.
    if (!value || *value < -kLimit || *value > kLimit) {
        focus(ZReferenceView::Focus::NewValue);
        m_d.messages.report(TextId::OutOfRange, "-16383 < x < 16383", ReportKind::Warning);
        box.text = box.tag;
        box.colour = ZRefColour::Normal;
        m_plot.reset(m_plot.span(), m_plot.top(), m_plot.bottom());
        refresh();
        return false;
    }
    const int u = unit();
    UnitState& st = m_d.link.unit(u).state;
    // The reference is written first; if that fails neither offset is touched.
    if (!writeAndLog(ID_iMagVreference, TextId::WriteZReferenceFailed, TextId::ZReferenceLabel, st.zReference,
                     *value)) {
        refresh();
        return false;
    }
    st.zReference = *value;
    m_display.now = std::to_string(*value);
    m_display.clearEnabled = true;
    // The user Z offset goes back into the Z offset: the reference now carries it.
    long zOffset = 0, userZ = 0;
    // Both offsets are read from the unit at apply time.
    if (!m_d.link.readParameter(u, ID_iMagZoffset, TextId::ReadZOffsetFailed, zOffset) ||
        !m_d.link.readParameter(u, ID_iUserZoffset, TextId::ReadUserZFailed, userZ)) {
        refresh();
        return false;
    }
    // With Z offset 120 and user Z offset 35 the writes are 85, then 0. If the Z offset write
    // fails, the user Z offset is not written and the reference already written stays.
    if (!writeAndLog(ID_iMagZoffset, TextId::WriteZOffsetFailed, TextId::MagZLabel, zOffset, zOffset - userZ) ||
        !writeAndLog(ID_iUserZoffset, TextId::WriteUserZFailed, TextId::UserZLabel, userZ, 0)) {
        refresh();
        return false;
    }
    // Success empties the New box, tag included.
    box = {};
    m_display.applyEnabled = false;
    refresh();
    return true;
}

void ZReferenceCapture::clearClicked()
{
    if (m_phase != ZRefPhase::Idle || !m_display.clearEnabled)
        return;
    // Nothing is written unless the answer is Yes.
    const MessageAnswer a = m_d.messages.askWithCaption(text(TextId::ProgramName), text(TextId::ClearZReferenceQuestion),
                                                        MessageIcon::Question, MessageButtons::YesNo);
    if (a != MessageAnswer::Yes)
        return;
    UnitState& st = m_d.link.unit(unit()).state;
    // On a failed write the cached reference and Now cell keep their old value.
    if (writeAndLog(ID_iMagVreference, TextId::WriteZReferenceFailed, TextId::ZReferenceLabel, st.zReference,
                    kZReferenceCleared)) {
        st.zReference = kZReferenceCleared;
        m_display.now = kNoReference;
        m_display.clearEnabled = false;
    }
    refresh();
}

bool ZReferenceCapture::queryClose()
{
    // A capture that has received progress and is not aborted asks first: No keeps it running, Yes
    // stops it and keeps the readings so far as the suggestion.
    if (m_phase == ZRefPhase::Capturing && m_progressSeen && !m_d.state.abortFlag) {
        const MessageAnswer a = m_d.messages.askWithCaption(text(TextId::ProgramName), text(TextId::CancelOperationQuestion),
                                                            MessageIcon::Question, MessageButtons::YesNo);
        if (a != MessageAnswer::Yes) {
            m_lastProgressMs = m_d.clock.nowMs();  // the question took its time: the watch starts again
            return false;
        }
        m_d.state.calibration.countdownCancelled = true;
        finishCapture();
        return true;
    }
    // A countdown closes without a question; the phase returns to Idle, so tick() does not start
    // the engine.
    if (m_phase == ZRefPhase::Countdown) {
        m_d.state.calibration.countdownCancelled = true;
        setPhase(ZRefPhase::Idle);
        return true;
    }
    // Otherwise a capture without progress stops silently, and an idle window holding an unapplied
    // value offers to apply it; closing goes ahead either way, as applyNew's result is not used.
    if (m_phase == ZRefPhase::Capturing)
        finishCapture();
    else if (m_display.applyEnabled &&
             m_d.messages.ask(text(TextId::ResultsNotApplied), MessageIcon::Question, MessageButtons::YesNo) ==
                 MessageAnswer::Yes)
        applyNew();
    return true;
}

}  // namespace vantor
