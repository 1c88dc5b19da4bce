/*
 * Turns the magnetometer's text lines into what the demo's views display. UsableRecord is the gate
 * that both CompassModel::takeRecord and the chart mode's reader use, so the compass and the strip
 * chart accept and refuse the same lines. An accepted record becomes a heading, per-axis text in
 * counts or milligauss, and a field-strength check. ChartModeFor bundles the range, menus,
 * formatters and reader for one choice of units.
 */
#include "mirrak/mirrak_views.h"

#include <cmath>
#include <cstdio>

namespace mirrak {

namespace {
constexpr int kInt16Max = 32767;
constexpr int kInt16Min = -32768;

// The parser lets magnitudes up to 99999 through, so this range check is what refuses a record
// such as " 99,000".
bool fits16(const Axis& a) { return a.value() >= kInt16Min && a.value() <= kInt16Max; }

double countsToMg(double counts) { return counts / kCountsPerGauss * 1000.0; }
}  // namespace

std::optional<Record> UsableRecord(std::string_view line)
{
    // A line without its trailing CR is refused here even when ParseRecordAxes would read it.
    if (line.empty() || line.back() != '\r')
        return std::nullopt;
    const std::optional<Record> r = ParseRecordAxes(line);
    if (!r || !fits16(r->x) || !fits16(r->y) || !fits16(r->z))
        return std::nullopt;
    return r;
}

FieldCheck CheckField(const Counts& c)
{
    FieldCheck f;
    // The squares are taken in double, since three 16-bit squares can add up past the range of
    // int. For example, (3000, 0, 6750) counts gives 7386.6 counts, which is 492.4 mG.
    f.milligauss = countsToMg(std::sqrt(double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z));
    char text[48];
    std::snprintf(text, sizeof text, "%.1f mG", f.milligauss);
    f.text = text;
    f.plausible = f.milligauss >= kEarthFieldMinMg && f.milligauss <= kEarthFieldMaxMg;
    return f;
}

std::string AxisText(const Axis& axis, Units units)
{
    if (units == Units::Counts)
        return std::to_string(axis.value());
    return MilligaussText(AxisMilligauss(axis));
}

std::optional<CompassReading> CompassModel::takeRecord(std::string_view line, Units units)
{
    const std::optional<Record> r = UsableRecord(line);
    if (!r) {
        ++m_skipped;
        return std::nullopt;
    }
    const Counts c = r->counts();
    CompassReading reading;
    // Drops the CR and the character before it; UsableRecord has already required a line long
    // enough to parse.
    reading.data = std::string(line.substr(0, line.size() - 2));
    reading.heading = HeadingFromXY(c.x, c.y);
    reading.headingText = demo_views::FormatFixed1(reading.heading);
    reading.x = AxisText(r->x, units);
    reading.y = AxisText(r->y, units);
    reading.z = AxisText(r->z, units);
    reading.field = CheckField(c);
    return reading;
}

demo_views::ChartMode ChartModeFor(Units units)
{
    const bool mg = units == Units::Milligauss;
    demo_views::ChartMode m;
    m.name = mg ? "milliGauss" : "Counts";
    m.labels = {"X-Axis", "Y-Axis", "Z-Axis", "Magnitude"};
    m.units = mg ? "milliGauss" : "Counts";
    m.lower = mg ? -1000 : -15000;
    m.upper = mg ? 1000 : 15000;
    if (mg) {
        // The checked index picks the default range: caption 7 here is "1000", and caption 8 of
        // the counts menu is "15000".
        m.upperMenu = {{"0", "10", "20", "50", "100", "200", "500", "1000", "2000", "", "Other"}, 7};
        m.lowerMenu = {{"0", "-10", "-20", "-50", "-100", "-200", "-500", "-1000", "-2000", "", "Other"}, 7};
    } else {
        m.upperMenu = {{"0", "100", "200", "500", "1000", "2000", "5000", "10000", "15000", "20000", "Other"}, 8};
        m.lowerMenu = {{"0", "-100", "-200", "-500", "-1000", "-2000", "-5000", "-10000", "-15000", "-20000", "Other"},
                       8};
    }
    m.view = {{{"X-Axis", true, true}, {"Y-Axis", true, true}, {"Z-Axis", true, true}, {"Magnitude", true, true}}};
    m.fed = {true, true, true, true};
    auto axis = [mg](double v) { return mg ? MilligaussText(v) : demo_views::FormatWhole(v); };
    auto magnitude = [mg](double v) { return mg ? demo_views::FormatFixed1(v) : demo_views::FormatWhole(v); };
    m.format = {axis, axis, axis, magnitude};
    m.read = [mg](std::string_view line) -> std::optional<demo_views::Values> {
        const std::optional<Record> r = UsableRecord(line);
        if (!r)
            return std::nullopt;
        auto value = [mg](const Axis& a) { return mg ? AxisMilligauss(a) : double(a.value()); };
        const double x = value(r->x), y = value(r->y), z = value(r->z);
        // In milligauss the magnitude comes from axis values already rounded to 0.1 mG. The
        // example record gives −823, 66.7 and 0.1, so the magnitude is 825.7.
        return demo_views::Values{x, y, z, std::sqrt(x * x + y * y + z * z)};
    };
    return m;
}

}  // namespace mirrak
