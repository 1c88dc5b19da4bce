/*
 * Implements the chart model's line handling, View and limit menus, and CSV export. setMode copies
 * the mode's menus, limits and Show flags into working copies that later calls change. takeLine
 * reads each line through the mode's read function, advances X, and fills the value boxes and the
 * stored rows.
 */
#include "demo_views/chart_model.h"

#include <cmath>
#include <cstdio>

#include "demo_link/serial_helpers.h"

namespace demo_views {

namespace {
const char* const kDefaultNames[kChannels] = {"X Axis", "Y Axis", "Z Axis", "Magnitude"};

std::string numberText(double value, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

std::string FormatFixed1(double value)
{
    std::string text = numberText(value, "%.1f");
    // A value such as -0.04 prints as -0.0 and is shown as 0.0.
    return text == "-0.0" ? "0.0" : text;
}

std::string FormatWhole(double value)
{
    const double rounded = std::round(value);
    // Rounding -0.4 gives -0.0, which compares equal to zero and so prints as 0.
    return numberText(rounded == 0 ? 0.0 : rounded, "%.0f");
}

void ChartModel::setMode(const ChartMode& mode)
{
    m_mode = mode;
    m_view = mode.view;
    m_upperMenu = mode.upperMenu;
    m_lowerMenu = mode.lowerMenu;
    m_lower = mode.lower;
    m_upper = mode.upper;
    // m_skipped is kept as well, like the X position.
    m_boxes = {};
    m_rows.clear();
}

bool ChartModel::shown(int channel) const
{
    return channel >= 0 && channel < kChannels && m_view[static_cast<std::size_t>(channel)].checked;
}

std::optional<ChartModel::Pass> ChartModel::takeLine(std::string_view line, double secondsSinceStart)
{
    const std::optional<Values> values = m_mode.read ? m_mode.read(line) : std::nullopt;
    if (!values) {
        ++m_skipped;
        return std::nullopt;
    }
    // Three readable lines in a row put X at 0.05, 0.10 and 0.15.
    m_x += kStep;
    Pass pass;
    pass.x = m_x;
    pass.fed = m_mode.fed;
    pass.values = *values;
    for (std::size_t c = 0; c < kChannels; ++c) {
        // An unfed channel's box keeps what it last held, which after setMode is empty; a fed but
        // hidden channel's box is emptied.
        if (!m_mode.fed[c])
            continue;
        pass.visible[c] = m_view[c].checked;
        if (pass.visible[c])
            m_boxes[c] = m_mode.format[c] ? m_mode.format[c]((*values)[c]) : FormatFixed1((*values)[c]);
        else
            m_boxes[c].clear();
    }
    pass.boxes = m_boxes;
    m_rows.push_back({secondsSinceStart, *values});
    // Past kMaxRows the oldest row is dropped, so the deque holds the newest 500000 rows.
    if (m_rows.size() > kMaxRows)
        m_rows.pop_front();
    return pass;
}

void ChartModel::toggleView(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return;
    ViewEntry& entry = m_view[static_cast<std::size_t>(channel)];
    entry.checked = !entry.checked;
}

bool ChartModel::choose(LimitMenu& menu, double& limit, int entry, const std::optional<std::string>& otherText)
{
    if (entry < 0 || entry > LimitMenu::kOther)
        return false;
    const std::string text = entry == LimitMenu::kOther ? otherText.value_or("") : menu.captions[std::size_t(entry)];
    const std::optional<double> value = demo_link::StrictNumber(text);
    // Any text that StrictNumber does not turn into a finite number leaves both the limit and the
    // check mark as they were.
    if (!value || !std::isfinite(*value))
        return false;
    limit = *value;
    menu.checked = entry;
    return true;
}

bool ChartModel::chooseUpper(int entry, const std::optional<std::string>& otherText)
{
    return choose(m_upperMenu, m_upper, entry, otherText);
}

bool ChartModel::chooseLower(int entry, const std::optional<std::string>& otherText)
{
    return choose(m_lowerMenu, m_lower, entry, otherText);
}

void ChartModel::clear()
{
    m_rows.clear();
}

std::string ChartModel::channelName(int channel) const
{
    if (channel < 0 || channel >= kChannels)
        return {};
    const std::string& label = m_mode.labels[static_cast<std::size_t>(channel)];
    // kDefaultNames is reached only for unlabelled channels, which csv() leaves out.
    return label.empty() ? kDefaultNames[channel] : label;
}

std::string ChartModel::csv() const
{
    // Only channels with a label carry something of the mode's own.
    std::string out = "Time (s)";
    for (int c = 0; c < kChannels; ++c)
        if (m_mode.fed[std::size_t(c)] && !m_mode.labels[std::size_t(c)].empty())
            out += "," + channelName(c) + " (" + m_mode.units + ")";
    out += "\r\n";
    for (const Row& row : m_rows) {
        // Seconds are written to three decimals (1.5 gives 1.500), and values with up to ten
        // significant digits.
        out += numberText(row.seconds, "%.3f");
        for (std::size_t c = 0; c < kChannels; ++c)
            if (m_mode.fed[c] && !m_mode.labels[c].empty())
                out += "," + numberText(row.values[c], "%.10g");
        out += "\r\n";
    }
    return out;
}

}  // namespace demo_views
