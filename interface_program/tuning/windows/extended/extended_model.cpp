/*
 * Backs the extended-settings window with a model that holds the listed property indices, the
 * chosen row, and the edited and loaded value texts. chooseCategory fills the list, chooseProperty
 * reads the chosen setting's raw value from the unit, and edit filters what is typed. apply checks
 * the value against the property's limits and writes it through the link. A successful write makes
 * the loaded text equal to the value, then runs followUp to update the unit state mirrored for
 * run/stop, angle units, baud and output rates.
 */
#include "tuning/windows/extended/extended_model.h"

#include <algorithm>

#include "core/config/config_file.h"
#include "core/config/fixed_tables.h"
#include "core/config/program_state.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "tuning/settings/baud_change.h"

namespace vantor {

namespace {

// The rate-index rows and the sentence type each one sets.
std::optional<NmeaType> rateTypeOf(long parameter)
{
    // Unlisted parameters give nullopt, so followUp's last branch ignores them.
    switch (parameter) {
    case tarsel::ID_cHDGrateIndex: return NmeaType::HDG;
    case tarsel::ID_cHDTrateIndex: return NmeaType::HDT;
    case tarsel::ID_cXDRrateIndex: return NmeaType::XDR;
    case tarsel::ID_cHPRrateIndex: return NmeaType::HPR;
    case tarsel::ID_cRCDrateIndex: return NmeaType::RCD;
    case tarsel::ID_cCCDrateIndex: return NmeaType::CCD;
    case tarsel::ID_cASCIIrateIndex: return NmeaType::ASCII;
    default: return std::nullopt;
    }
}

}  // namespace

ExtendedModel::ExtendedModel(ExtendedDeps deps) : m_d(std::move(deps)) {}

int ExtendedModel::startingCategory() const
{
    const long stored = m_d.config.readNumber("Application", "Category", 0);
    // Both the 0 to 3 range and the table size must hold; a stored 2 with only two categories
    // falls back to 0.
    return stored >= 0 && stored <= 3 && stored < static_cast<long>(m_d.categories.size()) ? static_cast<int>(stored) : 0;
}

std::vector<std::size_t> ExtendedModel::chooseCategory(int position)
{
    // Cleared first, so an out-of-range position returns an empty list and keeps the stored
    // category.
    m_listed.clear();
    if (position < 0 || position >= static_cast<int>(m_d.categories.size()))
        return m_listed;
    const int bits = m_d.categories[static_cast<std::size_t>(position)].value;
    // A property is listed only if it has every bit of the category, so a category value of 0
    // lists every property.
    for (std::size_t i = 0; i < m_d.properties.size(); ++i)
        if ((m_d.properties[i].categoryBits & bits) == bits)
            m_listed.push_back(i);
    // The stable sort keeps table order among equal names.
    std::stable_sort(m_listed.begin(), m_listed.end(),
                     [this](std::size_t a, std::size_t b) { return m_d.properties[a].name < m_d.properties[b].name; });
    m_d.config.write("Application", "Category", std::to_string(position));
    return m_listed;
}

const ExtProperty* ExtendedModel::property() const
{
    return m_row ? &m_d.properties[*m_row] : nullptr;
}

void ExtendedModel::chooseProperty(std::optional<std::size_t> row)
{
    // The flag stays set during the load, so edits the view makes meanwhile do not count as
    // modifications.
    m_loading = true;
    m_row = row;
    m_value.clear();
    m_loaded.clear();
    if (const ExtProperty* p = property()) {
        long raw = 0;
        // With no row or a failed read, both texts stay empty.
        if (m_d.link.readParameter(m_d.state.currentUnit, static_cast<tarsel::eKvxID>(p->parameter), TextId::None, raw))
            m_value = m_loaded = std::to_string(raw);
        else
            m_d.messages.report(TextId::ReadPropertyFailed, "", ReportKind::Warning);
    }
    m_modified = false;
    m_loading = false;
}

std::string ExtendedModel::edit(const std::string& text)
{
    // Empty text and "-" pass as unfinished entries; "12a" reverts to the loaded text.
    if (!text.empty() && text != "-" && !isNumeric(text)) {
        m_value = m_loaded;
        return m_value;
    }
    m_value = text;
    if (!m_loading)
        m_modified = true;
    return m_value;
}

bool ExtendedModel::apply()
{
    m_refusal = Refusal::None;
    // The numeric check comes first, so with no property chosen a numeric value ends at NoSetting
    // without a message.
    if (!isNumeric(m_value)) {
        m_refusal = Refusal::NotNumeric;
        m_d.messages.report(TextId::InvalidPropertyValue, "", ReportKind::Warning);
        return false;
    }
    const ExtProperty* p = property();
    const double value = leadingDouble(m_value);
    // An empty limit means no bound; minimum "1" with value "0.5" is refused as BelowMinimum.
    if (p && !p->minimum.empty() && leadingDouble(p->minimum) > value) {
        m_refusal = Refusal::BelowMinimum;
        m_d.messages.report(TextId::BelowMinimum, "", ReportKind::Warning);
        return false;
    }
    if (p && !p->maximum.empty() && leadingDouble(p->maximum) < value) {
        m_refusal = Refusal::AboveMaximum;
        m_d.messages.report(TextId::AboveMaximum, "", ReportKind::Warning);
        return false;
    }
    if (!p) {
        m_refusal = Refusal::NoSetting;
        return false;
    }
    // The cast truncates toward zero, so "3.9" writes 3.
    const long raw = static_cast<long>(value);
    const int unit = m_d.state.currentUnit;
    const bool ok = m_d.link.writeParameter(unit, static_cast<tarsel::eKvxID>(p->parameter), TextId::None, raw);
    // Every write attempt is logged, failures included, while m_loaded still holds the previous
    // value.
    if (m_d.tuneLog)
        m_d.tuneLog->write(p->name, m_loaded, m_value, m_d.now(), ok ? "" : m_d.messages.text(TextId::Failed), true);
    if (!ok) {
        m_refusal = Refusal::WriteFailed;
        m_d.messages.report(TextId::WritePropertyFailed, "", ReportKind::Warning);
        return false;
    }
    m_modified = false;
    m_loaded = m_value;
    // Runs only after a successful write, with the truncated value.
    followUp(p->parameter, raw);
    return true;
}

void ExtendedModel::followUp(long parameter, long value)
{
    const int unit = m_d.state.currentUnit;
    UnitState& st = m_d.link.unit(unit).state;
    if (parameter == tarsel::ID_fRunStop) {
        // Any value other than kModeRun is recorded as stop.
        st.operatingMode = static_cast<int>(value) == kModeRun ? kModeRun : kModeStop;
        m_d.link.host().refreshCommandStates();
    } else if (parameter == tarsel::ID_fAnglesInDegrees) {
        readAngleUnits(m_d.link, unit);
        if (tarsel::ITarselControl* control = m_d.link.control(unit))
            st.anglesX10 = control->AnglesX10();
        m_d.link.host().refreshCommandStates();
    } else if (parameter == tarsel::ID_cBaudIndex) {
        followBaudChange(m_d.link, m_d.config, unit, static_cast<int>(value), m_d.pause);
    } else if (const auto type = rateTypeOf(parameter)) {
        // An index inside kRateTable gives the rate directly.
        if (value >= 0 && value < static_cast<long>(kRateTable.size())) {
            st.setRate(*type, kRateTable[static_cast<std::size_t>(value)]);
        } else {
            // An index beyond the table: the control knows the rate it stands for.
            long rate = 0;
            if (m_d.link.readRate(unit, *type, TextId::None, rate))
                st.setRate(*type, rate);
        }
        // Called even when the rate read-back failed and the state is unchanged.
        if (m_d.ratesChanged)
            m_d.ratesChanged();
    }
}

bool ExtendedModel::mayClose()
{
    if (!m_modified)
        return true;
    const MessageAnswer a = m_d.messages.askWithCaption(m_d.messages.text(TextId::ProgramName),
                                                        m_d.messages.text(TextId::WritePropertyQuestion),
                                                        MessageIcon::Question, MessageButtons::YesNoCancel);
    // Yes closes only if the write succeeds; No discards the edit; Cancel keeps the window open.
    if (a == MessageAnswer::Yes)
        return apply();
    return a == MessageAnswer::No;
}

}  // namespace vantor
