/*
 * Keeps a SettingState (shown value, loaded tag, paint, visibility) for every catalogue row of one
 * compass unit and moves values between the compass and those states. Conversions between raw
 * values and shown text depend on the row's control and conversion and, for angles, on the unit's
 * radix, angle units and tenths flag, read live on each call. load walks a tab's rows in catalogue
 * order, skips the unused gain row, stops asking after a time-out and then reapplies visibility.
 * edit, revert and accept change the value against the tag, and dirty and differsFromLoaded
 * compare the two in different ways.
 */
#include "tuning/settings/settings_model.h"

#include "core/config/fixed_tables.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/link/result_text.h"
#include "core/link/unit_state.h"
#include "core/texts/messages.h"
#include "tuning/settings/setting_values.h"

namespace vantor {

namespace {

// Linear search that returns the first position whose entry equals value, as text, or nothing when
// no entry matches.
template <typename Table>
std::optional<std::string> positionOf(const Table& table, long value)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value)
            return std::to_string(i);
    return std::nullopt;
}

bool isOnOff(Control c)
{
    return c == Control::Check || c == Control::Options;
}

// An empty check or option counts as off.
std::string onOff(const std::string& v)
{
    // Only the empty string is mapped to "0"; any other text passes unchanged, so "" and "0"
    // compare equal.
    return v.empty() ? std::string("0") : v;
}

}  // namespace

// Holds the link and messages by reference, so both must outlive the model; unit is the index the
// link's unit() is asked for.
SettingsModel::SettingsModel(CompassLink& link, Messages& messages, int unit, int accessLevel)
    : m_link(link), m_messages(messages), m_unit(unit), m_accessLevel(accessLevel)
{
}

UnitState& SettingsModel::unit()
{
    // Looked up on every call rather than cached, so a change to the unit's state (such as
    // newFirmware) is seen at once.
    return m_link.unit(m_unit).state;
}

const UnitState& SettingsModel::unit() const
{
    return m_link.unit(m_unit).state;
}

// ---- conversions ------------------------------------------------------------------

bool SettingsModel::tenthDegrees() const
{
    const UnitState& u = unit();
    // All three are needed: for example, decimal radix and degrees without the tenths flag shows
    // raw 25 as "25".
    return u.radix == 1 && u.angleUnits == kAngleDegrees && u.anglesX10;
}

std::optional<std::string> SettingsModel::shown(Setting s, long raw) const
{
    const SettingRow& row = settingRow(s);
    switch (row.control) {
    case Control::Check:
    // Any raw value other than 1 shows as "0", including 2 or -1.
    case Control::Options: return std::string(raw == 1 ? "1" : "0");
    // For the gain and baud lists, the raw value is itself the list position. A value outside the
    // table gives nothing, which makes loadRow keep the current selection.
    case Control::GainList: return raw >= 0 && raw < static_cast<long>(kGainTable.size())
                                       ? std::optional<std::string>(std::to_string(raw))
                                       : std::nullopt;
    case Control::BaudList:
        // The selector is the position in BaudTable.
        return raw >= 0 && raw < static_cast<long>(kBaudTable.size()) ? std::optional<std::string>(std::to_string(raw))
                                                                       : std::nullopt;
    // For rates the list holds rates, so the raw value is searched for and its position returned.
    case Control::RateList: return positionOf(kRateTable, raw);
    case Control::Text: break;
    }
    switch (row.conversion) {
    // Under the tenth-degree rule, raw 25 shows as "2.5"; otherwise it shows as "25".
    case Conversion::Angle: return tenthDegrees() ? formatTenths(raw) : std::to_string(raw);
    case Conversion::Scale: return formatScale(raw);
    case Conversion::Fraction: return formatFraction(raw);
    case Conversion::Integer: break;
    }
    return std::to_string(raw);
}

std::optional<long long> SettingsModel::toRaw(Setting s, std::string_view text) const
{
    const SettingRow& row = settingRow(s);
    switch (row.conversion) {
    // The inverse of shown: under the tenth rule "2.5" becomes 25. No range is checked here;
    // callers compare the result with range().
    case Conversion::Angle: return scaledRaw(text, tenthDegrees() ? 10 : 1);
    case Conversion::Scale: return scaledRaw(text, 16384);
    case Conversion::Fraction: return scaledRaw(text, 65536);
    case Conversion::Integer: break;
    }
    return scaledRaw(text, 1);
}

EntryRange SettingsModel::range(Setting s) const
{
    const SettingRow& row = settingRow(s);
    // The default holds the row's raw limits with texts that are the same numbers; Integer rows
    // keep it unchanged.
    EntryRange r{row.min, row.max, std::to_string(row.min), std::to_string(row.max)};
    switch (row.conversion) {
    case Conversion::Angle:
        // The present angle units choose the range; tenths multiply it by 10.
        if (unit().angleUnits == kAngleDegrees) {
            const long factor = tenthDegrees() ? 10 : 1;
            r = {row.minDegrees * factor, row.maxDegrees * factor, std::to_string(row.minDegrees),
                 std::to_string(row.maxDegrees)};
        }
        break;
    case Conversion::Scale:
        // The texts show the entered form: 15073/16384 gives "0.920" and 17695/16384 gives
        // "1.080".
        r.minText = formatFixed(row.min / 16384.0, 3);
        r.maxText = formatFixed(row.max / 16384.0, 3);
        break;
    case Conversion::Fraction:
        // 7/65536 gives "0.0001". The maximum uses five decimals, so 65535/65536 gives "0.99998".
        r.minText = formatFixed(row.min / 65536.0, 4);
        r.maxText = formatFixed(row.max / 65536.0, 5);
        break;
    case Conversion::Integer: break;
    }
    return r;
}

std::string SettingsModel::unitsText() const
{
    switch (unit().angleUnits) {
    case kAngleDegrees: return m_messages.text(TextId::Degrees);
    case kAngleMils: return m_messages.text(TextId::Mils);
    // Any other AngleUnits value gives an empty text.
    default: return {};
    }
}

// ---- edits -----------------------------------------------------------------------

bool SettingsModel::differsFromLoaded(Setting s) const
{
    const SettingState& st = state(s);
    const SettingRow& row = settingRow(s);
    // Text boxes compare as numbers through comparableValue, so "12.0" against a tag of "12" does
    // not differ. On/off controls treat empty as "0", and lists compare their position texts.
    if (row.control == Control::Text)
        return comparableValue(st.value) != comparableValue(st.loaded);
    if (isOnOff(row.control))
        return onOff(st.value) != onOff(st.loaded);
    return st.value != st.loaded;
}

bool SettingsModel::dirty(Setting s) const
{
    const SettingState& st = state(s);
    if (isOnOff(settingRow(s).control))
        return onOff(st.value) != onOff(st.loaded);
    return st.value != st.loaded;
}

bool SettingsModel::dirtyTab(TuneTab tab) const
{
    for (const SettingRow& row : tabRows(tab)) {
        // The firmware's unused gain row never makes a tab dirty.
        if (!inUse(row, unit().newFirmware))
            continue;
        // The mag TC counts only while its row is shown.
        if (row.setting == Setting::MagTc && !m_separateMagTc)
            continue;
        if (dirty(row.setting))
            return true;
    }
    return false;
}

void SettingsModel::edit(Setting s, std::string value)
{
    SettingState& st = state(s);
    st.value = std::move(value);
    // The paint uses the numeric comparison, so an edit back to the same number returns to Normal.
    st.paint = differsFromLoaded(s) ? Paint::Changed : Paint::Normal;
}

void SettingsModel::revert(Setting s)
{
    SettingState& st = state(s);
    st.value = st.loaded;
    st.paint = Paint::Normal;
}

void SettingsModel::accept(Setting s, std::string value)
{
    SettingState& st = state(s);
    // value takes a copy before the move empties the argument into loaded.
    st.value = value;
    st.loaded = std::move(value);
    st.paint = Paint::Normal;
}

bool SettingsModel::greyed(Setting s) const
{
    // Only these two rows can be greyed, and only while the L factor's value compares as 0.
    if (s != Setting::SFactor && s != Setting::ResetLevel)
        return false;
    return comparableValue(value(Setting::LFactor)) == 0.0f;
}

// ---- visibility ------------------------------------------------------------------

void SettingsModel::setSeparateMagTc(bool on)
{
    m_separateMagTc = on;
    // MagTc's visibility is set directly, so the row appears or hides without calling
    // applyVisibility.
    state(Setting::MagTc).visible = on;
}

void SettingsModel::applyVisibility(TuneTab tab)
{
    for (const SettingRow& row : tabRows(tab)) {
        SettingState& st = state(row.setting);
        // The mag TC row follows only the flag, regardless of access level or firmware. Every
        // other row needs both inUse and the access bits.
        if (row.access == Access::WhileSeparateMagTc)
            st.visible = m_separateMagTc;
        else
            st.visible = inUse(row, unit().newFirmware) && visibleAt(row, m_accessLevel, m_separateMagTc);
    }
}

// ---- ShowTabSettings -------------------------------------------------------------

bool SettingsModel::show(TuneTab tab, ShowMode mode)
{
    switch (mode) {
    case ShowMode::Load: return load(tab);
    case ShowMode::Clear: clear(tab); return true;
    case ShowMode::Restore: restore(tab); return true;
    }
    // Reached only by a mode outside ShowMode.
    return false;
}

bool SettingsModel::showTabNumber(int tab, ShowMode mode)
{
    // Out-of-range numbers are reported as a warning naming the index and are not shown.
    if (tab < 0 || tab >= kTuneTabCount) {
        m_messages.report(TextId::InvalidTab, "TabIndex = " + std::to_string(tab), ReportKind::Warning);
        return false;
    }
    return show(static_cast<TuneTab>(tab), mode);
}

bool SettingsModel::loadRow(const SettingRow& row, bool& timedOut)
{
    long raw = 0;
    // The read wrappers report a failure under the row's read message, so loadRow only records the
    // outcome.
    const bool ok = row.rateType ? m_link.readRate(m_unit, *row.rateType, row.readError, raw)
                                 : m_link.readParameter(m_unit, static_cast<tarsel::eKvxID>(row.parameter), row.readError, raw);
    SettingState& st = state(row.setting);
    if (!ok) {
        // A time-out, or a link that is no longer up, counts as silence; an error reply does not.
        timedOut = m_link.lastResult() == kResultTimeout || !m_link.isUp();
        st.paint = Paint::ReadFailed;
        return false;
    }
    if (row.rateType)
        unit().setRate(*row.rateType, raw);  // kept even when no list entry matches
    // A value no list entry stands for leaves the selection as it was.
    if (const auto text = shown(row.setting, raw))
        st.value = *text;
    // The tag takes the shown value even when shown gave nothing. An unmatched rate therefore
    // leaves the old selection as both value and tag.
    st.loaded = st.value;
    st.paint = Paint::Normal;
    return true;
}

bool SettingsModel::load(TuneTab tab)
{
    // Read once, so a firmware change during the loop cannot change which gain row is loaded.
    const bool newFirmware = unit().newFirmware;
    bool silent = false;
    for (const SettingRow& row : tabRows(tab)) {
        if (!inUse(row, newFirmware))
            continue;
        if (silent) {
            // After a silence the remaining rows are painted failed without being read, so one
            // time-out costs one read's waiting.
            state(row.setting).paint = Paint::ReadFailed;
            continue;
        }
        bool timedOut = false;
        // loadRow's own result is ignored. A failed but answered read paints that row and the loop
        // goes on.
        loadRow(row, timedOut);
        silent = timedOut;
    }
    // The Magnetic tab also reads the separate-TC flag after its rows, because it decides whether
    // the mag TC row shows. A non-time-out failure leaves the flag as it was.
    if (tab == TuneTab::Magnetic && !silent) {
        long separate = 0;
        if (m_link.readParameter(m_unit, tarsel::ID_fUseTimeConstantM, TextId::ReadSeparateTcFailed, separate))
            setSeparateMagTc(separate == 1);
        else
            silent = m_link.lastResult() == kResultTimeout || !m_link.isUp();
    }
    // Runs after every load, silent or not, so visibility matches the firmware and flag just read.
    applyVisibility(tab);
    // False only when a read timed out or the link went down.
    return !silent;
}

void SettingsModel::clear(TuneTab tab)
{
    for (const SettingRow& row : tabRows(tab)) {
        SettingState& st = state(row.setting);
        // Both value and tag are emptied, so nothing is dirty until an edit.
        st.value.clear();
        st.loaded.clear();
        st.paint = Paint::Normal;
    }
    // Needed because a freshly built model starts with every row hidden.
    applyVisibility(tab);
}

void SettingsModel::restore(TuneTab tab)
{
    // Every row of the tab is reverted, including the unused gain row, setting each value back to
    // its tag and its paint to Normal.
    for (const SettingRow& row : tabRows(tab))
        revert(row.setting);
}

}  // namespace vantor
