/*
 * Carries out the tune window's work on the compass without any widgets. Showing a tab checks the
 * unit's serial number, then loads or clears that tab in the SettingsModel. Apply walks the tab's
 * rows, checks each changed one and writes it through the CompassLink, logging every attempt. Auto
 * Zero and Revert read the tilt offsets back from the compass. The firstLine flag is passed by
 * reference through log, refuse and applyChoice, so one Apply shares it. Follow-ups for angle
 * units, mode and rates run once after the loop, updating the UnitState and telling the host.
 */
#include "tuning/windows/tune/tune_model.h"

#include "core/config/config_file.h"
#include "core/config/fixed_tables.h"
#include "core/config/program_state.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/link/result_text.h"
#include "core/link/unit_state.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "tuning/settings/baud_change.h"
#include "tuning/settings/setting_values.h"

namespace vantor {

namespace {

// True for the four magnetic-field limits, whose mutual order magLimitInOrder checks before Apply
// writes any of them.
bool isMagLimit(Setting s)
{
    return s == Setting::MagHighAlarm || s == Setting::MagHighWarn || s == Setting::MagLowWarn ||
           s == Setting::MagLowAlarm;
}

template <typename Table>
std::string entryText(const Table& table, const std::string& position)
{
    // Turns a stored list position into the table entry it selects, for the log. Empty or
    // non-numeric text comes back unchanged, as does a position outside the table. For example "2"
    // gives the third entry printed as a number, while "-1" or a position equal to the table size
    // gives back the input.
    if (position.empty() || !isNumeric(position))
        return position;
    const long p = static_cast<long>(leadingDouble(position));
    return p >= 0 && p < static_cast<long>(table.size()) ? std::to_string(table[static_cast<std::size_t>(p)]) : position;
}

}  // namespace

// m_settings is built from members of m_d, which works because m_d is declared before m_settings
// in the class and so is initialised first.
TuneModel::TuneModel(TuneDeps deps, TuneHost& host)
    : m_d(std::move(deps)),
      m_host(host),
      m_settings(m_d.link, m_d.messages, m_d.state.currentUnit, m_d.accessLevel)
{
}

int TuneModel::unitIndex() const
{
    // Read from the program state on every call, so a change of current unit is seen at once.
    return m_d.state.currentUnit;
}

// ---- opening and tabs ------------------------------------------------------------

bool TuneModel::showTab(TuneTab tab)
{
    // Visiting the Magnetic tab arms the gain question again, so the first gain change after each
    // visit asks once more.
    if (tab == TuneTab::Magnetic)
        m_gainQuestionArmed = true;
    const int unit = unitIndex();
    long serial = 0;
    // When the serial number cannot be read, the tab's values are cleared instead of loaded and
    // false is returned.
    if (!m_d.link.readParameter(unit, tarsel::ID_wUnitSerialNum, TextId::ReadSerialFailed, serial)) {
        m_settings.clear(tab);
        return false;
    }
    // The serial number is compared as decimal text with the one remembered in the unit state.
    if (std::to_string(serial) != m_settings.unit().serialNumber) {
        // Another compass on the line: what the program knows of it is read afresh.
        m_d.link.identify(unit);
        m_d.link.host().refreshCommandStates();
    }
    return m_settings.load(tab);
}

bool TuneModel::confirmGainChange()
{
    // Yes disarms the question until showTab re-arms it; No leaves it armed, so the next change
    // asks again.
    if (!m_gainQuestionArmed)
        return true;
    const std::string question =
        m_d.messages.text(TextId::GainQuestion) + "\n\n" + m_d.messages.text(TextId::GainNeedsRecalibration);
    if (m_d.messages.ask(question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;
    m_gainQuestionArmed = false;
    return true;
}

// ---- texts of the log ----------------------------------------------------------------

std::string TuneModel::optionText(Setting s, const std::string& value)
{
    if (value.empty())
        return {};
    // Only "1" means the first option; any other non-empty text, such as "0", gives the second
    // (mils, or stop).
    const bool first = value == "1";
    if (s == Setting::AngleUnits)
        return m_d.messages.text(first ? TextId::Degrees : TextId::Mils);
    return m_d.messages.text(first ? TextId::ModeRun : TextId::ModeStop);
}

std::string TuneModel::logText(Setting s, const std::string& value)
{
    // List settings log the table value that the position selects, not the position itself; checks
    // and text boxes log their text as it is.
    switch (settingRow(s).control) {
    case Control::Options: return optionText(s, value);
    case Control::GainList: return entryText(kGainTable, value);
    case Control::BaudList: return entryText(kBaudTable, value);
    case Control::RateList: return entryText(kRateTable, value);
    case Control::Check:
    case Control::Text: break;
    }
    return value;
}

void TuneModel::log(Setting s, const std::string& oldValue, const std::string& newValue, bool ok, bool& firstLine)
{
    // Without a tune log nothing is written and firstLine stays set.
    if (!m_d.tuneLog)
        return;
    // A successful write leaves the result column empty; a failed or refused one gets the Failed
    // text.
    m_d.tuneLog->write(m_d.messages.text(settingRow(s).label), logText(s, oldValue), logText(s, newValue), m_d.now(),
                       ok ? std::string() : m_d.messages.text(TextId::Failed), firstLine);
    // Cleared after each written line, so later lines of the same Apply pass false.
    firstLine = false;
}

// ---- Apply -----------------------------------------------------------------------

void TuneModel::refuse(Setting s, TextId text, const std::string& detail, bool& firstLine, ApplyOutcome& out)
{
    // A refused entry is never sent. It warns, logs the loaded value as old and the edit as new
    // with the failed mark, and counts as attempted. The first refused setting becomes the
    // window's focus target; failed writes never set it.
    const SettingState& st = m_settings.state(s);
    m_d.messages.report(text, detail, ReportKind::Warning);
    log(s, st.loaded, st.value, false, firstLine);
    ++out.attempted;
    if (!out.focus)
        out.focus = s;
}

TuneModel::Attempt TuneModel::writeRow(Setting s, long raw, TextId writeError)
{
    const SettingRow& row = settingRow(s);
    const int unit = unitIndex();
    // Rate settings carry a rate type and go through writeRate; every other row writes its
    // parameter id.
    const bool ok = row.rateType
                        ? m_d.link.writeRate(unit, *row.rateType, writeError, raw)
                        : m_d.link.writeParameter(unit, static_cast<tarsel::eKvxID>(row.parameter), writeError, raw);
    if (ok)
        return Attempt::Written;
    // A failure counts as a timeout when the link reports the timeout result or is no longer up.
    // Apply stops on a timeout, while other failures let it go on to the next row.
    return m_d.link.lastResult() == kResultTimeout || !m_d.link.isUp() ? Attempt::TimedOut : Attempt::Failed;
}

TuneModel::Attempt TuneModel::applyChoice(Setting s, long raw, TextId writeError, bool& firstLine, ApplyOutcome& out)
{
    const Attempt a = writeRow(s, raw, writeError);
    SettingState& st = m_settings.state(s);
    log(s, st.loaded, st.value, a == Attempt::Written, firstLine);
    ++out.attempted;
    if (a == Attempt::Written) {
        ++out.written;
        // On success the edit becomes the new loaded value, so the row is no longer dirty.
        m_settings.accept(s, st.value);
    }
    // A failed write keeps the edit: the user may apply it again.
    return a;
}

TuneModel::Attempt TuneModel::applyText(Setting s, bool& firstLine, ApplyOutcome& out)
{
    const SettingRow& row = settingRow(s);
    const std::string& text = m_settings.value(s);
    const EntryRange r = m_settings.range(s);
    const auto raw = m_settings.toRaw(s, text);
    // Blank text, text that toRaw cannot convert, and a raw value outside the row's range are all
    // refused. The warning gives the allowed range as "label: (minText <= x <= maxText)".
    if (trimView(text).empty() || !raw || *raw < r.min || *raw > r.max) {
        refuse(s, TextId::ValueRequired,
               m_d.messages.text(row.label) + ": (" + r.minText + " <= x <= " + r.maxText + ")", firstLine, out);
        return Attempt::Refused;
    }
    return applyChoice(s, static_cast<long>(*raw), row.writeError, firstLine, out);
}

bool TuneModel::magLimitInOrder(Setting s) const
{
    // Uses the values now in the controls, edited or not, for all four limits.
    const float ha = comparableValue(m_settings.value(Setting::MagHighAlarm));
    const float hw = comparableValue(m_settings.value(Setting::MagHighWarn));
    const float lw = comparableValue(m_settings.value(Setting::MagLowWarn));
    const float la = comparableValue(m_settings.value(Setting::MagLowAlarm));
    // The limit being written must sit strictly between its neighbours. For example, a high warn
    // of 50 passes between a high alarm of 60 and a low warn of 40, but fails if the high alarm is
    // also 50. Any other setting passes.
    switch (s) {
    case Setting::MagHighAlarm: return ha > hw;
    case Setting::MagHighWarn: return hw < ha && hw > lw;
    case Setting::MagLowWarn: return lw < hw && lw > la;
    case Setting::MagLowAlarm: return la < lw;
    default: return true;
    }
}

void TuneModel::followBaud(int position)
{
    // The window stays busy while the link follows the new speed. followBaudChange pauses through
    // the host, and one more second passes before the window is released.
    m_host.setBusy(true);
    followBaudChange(m_d.link, m_d.config, unitIndex(), position, [this](double s) { m_host.pauseSeconds(s); });
    m_host.pauseSeconds(1);
    m_host.setBusy(false);
}

ApplyOutcome TuneModel::apply(TuneTab tab)
{
    ApplyOutcome out;
    bool firstLine = true;
    // These flags gather follow-ups that run once after the loop, not once per row.
    bool anglesChanged = false, modeChanged = false, ratesChanged = false;
    UnitState& unit = m_settings.unit();

    for (const SettingRow& row : tabRows(tab)) {
        const Setting s = row.setting;
        // Rows not in use for this firmware are skipped, and so is the magnetic time constant
        // unless it is kept separately.
        if (!inUse(row, unit.newFirmware) || (s == Setting::MagTc && !m_settings.separateMagTc()))
            continue;
        // L going to 0 while S is 0 and untouched: S is written as 65535 in the same Apply.
        if (s == Setting::LFactor && m_settings.dirty(s) && comparableValue(m_settings.value(s)) == 0.0f &&
            !m_settings.dirty(Setting::SFactor) && comparableValue(m_settings.value(Setting::SFactor)) == 0.0f)
            m_settings.edit(Setting::SFactor, "0.99998");
        // Only rows whose value differs from the loaded one are attempted.
        if (!m_settings.dirty(s))
            continue;

        const std::string value = m_settings.value(s);
        Attempt a = Attempt::Unchanged;
        switch (row.control) {
        case Control::Text:
            // An S factor whose raw value is zero is refused while the loaded L factor is not
            // zero.
            if (s == Setting::SFactor && comparableValue(m_settings.state(Setting::LFactor).loaded) != 0.0f &&
                m_settings.toRaw(s, value) == 0) {
                refuse(s, TextId::SFactorZero, "", firstLine, out);
                a = Attempt::Refused;
            } else if (isMagLimit(s) && !magLimitInOrder(s)) {
                refuse(s, TextId::MagLimitsOrder,
                       m_d.messages.label(TextId::MagLimitsLabel) + "  " + m_d.messages.text(TextId::MagHighAlarmLabel) +
                           " > " + m_d.messages.text(TextId::MagHighWarnLabel) + " > " +
                           m_d.messages.text(TextId::MagLowWarnLabel) + " > " + m_d.messages.text(TextId::MagLowAlarmLabel),
                       firstLine, out);
                a = Attempt::Refused;
            } else {
                a = applyText(s, firstLine, out);
            }
            break;
        case Control::Check:
            // Checks write 1 for "1" and 0 for anything else. A written SeparateMagTc updates the
            // model, so the MagTc test at the top of the loop follows the new choice.
            a = applyChoice(s, value == "1" ? 1 : 0, row.writeError, firstLine, out);
            if (a == Attempt::Written && s == Setting::SeparateMagTc)
                m_settings.setSeparateMagTc(value == "1");
            break;
        case Control::Options: {
            const bool first = value == "1";
            if (s == Setting::AngleUnits) {
                const int wanted = first ? kAngleDegrees : kAngleMils;
                // When a loaded value is known and the compass already uses the wanted units, the
                // edit is accepted with no write, log line or count.
                if (!m_settings.state(s).loaded.empty() && wanted == unit.angleUnits) {
                    m_settings.accept(s, value);  // the compass is there already
                    break;
                }
                // Angle units are written as 1 or 0, with an error text chosen by the choice; the
                // mode below is written as its mode constant.
                a = applyChoice(s, first ? 1 : 0, angleUnitsWriteError(first), firstLine, out);
                if (a == Attempt::Written) {
                    unit.angleUnits = wanted;
                    anglesChanged = true;
                }
            } else {
                const int wanted = first ? kModeRun : kModeStop;
                if (!m_settings.state(s).loaded.empty() && wanted == unit.operatingMode) {
                    m_settings.accept(s, value);
                    break;
                }
                a = applyChoice(s, wanted, row.writeError, firstLine, out);
                if (a == Attempt::Written) {
                    unit.operatingMode = wanted;
                    modeChanged = true;
                }
            }
            break;
        }
        case Control::GainList:
        case Control::BaudList: {
            // Gain and baud lists write the position itself. A written baud makes the link follow
            // the new speed at once, before any later row is written.
            const long position = static_cast<long>(leadingDouble(value));
            a = applyChoice(s, position, row.writeError, firstLine, out);
            if (a == Attempt::Written && row.control == Control::BaudList)
                followBaud(static_cast<int>(position));
            break;
        }
        case Control::RateList: {
            // Rate lists write the table value at the position, and a written value is stored in
            // the unit state for that rate type.
            const long position = static_cast<long>(leadingDouble(value));
            const long rate = position >= 0 && position < static_cast<long>(kRateTable.size())
                                  ? kRateTable[static_cast<std::size_t>(position)]
                                  : -1;
            a = applyChoice(s, rate, row.writeError, firstLine, out);
            if (a == Attempt::Written) {
                unit.setRate(*row.rateType, rate);
                ratesChanged = true;
            }
            break;
        }
        }
        // A timeout ends the loop; the remaining dirty rows stay pending.
        if (a == Attempt::TimedOut) {
            out.stoppedByTimeout = true;
            break;
        }
    }

    // After a units change, the X10 flag is read again from the unit's control, command states
    // refresh, and the General tab is loaded again.
    if (anglesChanged) {
        if (tarsel::ITarselControl* control = m_d.link.control(unitIndex()))
            unit.anglesX10 = control->AnglesX10();
        m_d.link.host().refreshCommandStates();
        m_settings.load(TuneTab::General);
    }
    if (modeChanged) {
        m_d.link.host().refreshCommandStates();
        m_host.modeWritten();
    }
    if (ratesChanged)
        m_host.ratesWritten();
    return out;
}

// ---- Auto Zero and Revert ------------------------------------------------------------

bool TuneModel::readOffset(Setting s, double& value)
{
    const SettingRow& row = settingRow(s);
    long raw = 0;
    if (!m_d.link.readParameter(unitIndex(), static_cast<tarsel::eKvxID>(row.parameter), row.readError, raw))
        return false;
    // With tenth degrees, the raw value is in tenths (25 gives 2.5); otherwise it is used as read.
    value = m_settings.tenthDegrees() ? raw / 10.0 : static_cast<double>(raw);
    return true;
}

bool TuneModel::autoZero(bool pitch, bool roll)
{
    double pitchOffset = 0, rollOffset = 0;
    // Both offsets are read even when only one box is checked; if either read fails, Auto Zero
    // ends with no edit.
    if (!readOffset(Setting::PitchOffset, pitchOffset) || !readOffset(Setting::RollOffset, rollOffset))
        return false;
    tarsel::ITarselControl* control = m_d.link.control(unitIndex());
    if (!control)
        return false;
    std::int16_t heading = 0, headingStatus = 0, measuredPitch = 0, pitchStatus = 0, measuredRoll = 0, rollStatus = 0;
    int result = 0;
    {
        // The busy scope covers only the GetHPR call; the comm log is appended whatever the
        // result.
        BusyScope busy(m_d.link.host());
        result = control->GetHPR(&heading, &headingStatus, &measuredPitch, &pitchStatus, &measuredRoll, &rollStatus);
    }
    m_d.link.appendCommLog(unitIndex());
    if (result != kResultSuccess) {
        const std::string text = m_d.link.resultText(result);
        // A timeout is reported quietly and other failures as warnings; a result with no text
        // reports nothing.
        if (!text.empty())
            m_d.messages.report(TextId::QueryHprFailed, "Error:  " + text,
                                result == kResultTimeout ? ReportKind::WarningQuiet : ReportKind::Warning);
        return false;
    }
    const UnitState& unit = m_settings.unit();
    // The new offset is the present offset plus the measured angle. In mils the offset is
    // truncated and the integer reading added, so 12.0 and -5 give "7". In degrees the reading is
    // in tenths when radix is 1 and anglesX10 is set, so offset 1.5 with reading 23 gives "3.8".
    const auto zeroed = [&](double offset, std::int16_t measured) {
        if (unit.angleUnits == kAngleMils)
            return std::to_string(static_cast<long>(offset) + measured);
        const double angle = unit.radix == 1 && unit.anglesX10 ? measured / 10.0 : static_cast<double>(measured);
        return formatFixed(angle + offset, 1);
    };
    // The results are edits, not writes, so they wait for Apply on the Tilt tab.
    if (pitch)
        m_settings.edit(Setting::PitchOffset, zeroed(pitchOffset, measuredPitch));
    if (roll)
        m_settings.edit(Setting::RollOffset, zeroed(rollOffset, measuredRoll));
    return true;
}

bool TuneModel::revertOffsets(bool pitch, bool roll)
{
    double pitchOffset = 0, rollOffset = 0;
    if (!readOffset(Setting::PitchOffset, pitchOffset) || !readOffset(Setting::RollOffset, rollOffset))
        return false;
    const bool mils = m_settings.unit().angleUnits == kAngleMils;
    const auto text = [mils](double v) { return mils ? std::to_string(static_cast<long>(v)) : formatFixed(v, 1); };
    // accept makes the read offset both the value and the loaded value, so the row is no longer
    // dirty and nothing is written. Mils show as whole numbers, degrees with one decimal.
    if (pitch)
        m_settings.accept(Setting::PitchOffset, text(pitchOffset));
    if (roll)
        m_settings.accept(Setting::RollOffset, text(rollOffset));
    return true;
}

}  // namespace vantor
