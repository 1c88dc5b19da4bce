/*
 * Turns compass output lines into what the demo's views show: captions and format texts chosen by
 * model, gauge readings, and strip-chart modes with a read function that parses each line. Parsing
 * starts with `dataOf`, which requires a trailing CR LF. Then `numbers` splits the fields and
 * requires an exact count of strict numbers. Any failure gives nullopt instead of zeros, and
 * GaugesModel counts each rejected line. `ChartModeFor` fills one ChartMode per mode and model:
 * limits, limit menus, visible and fed series, formatters, and a read callback that captures the
 * model by value.
 */
#include "wendry/wendry_views.h"

#include <cmath>

#include "demo_link/serial_helpers.h"

namespace wendry {

using demo_link::StrictNumber;
using demo_views::ChartMode;
using demo_views::Values;

// For a Wendry the captions are "Wendry Demonstration", "Wendry Text Output", "Wendry Magnetometer
// Output" and "Kessom's Wendry Compass Demo". The graph caption says magnetometer for either
// model.
Captions CaptionsFor(Model model)
{
    const std::string name(ModelName(model));
    return {name + " Demonstration", name + " Text Output", name + " Magnetometer Output",
            "Kessom's " + name + " Compass Demo"};
}

std::string TextFormatCaption(Model model, int option)
{
    // Option 0 selects the heading format's caption; every other option gets the magnetometer
    // caption.
    if (option == 0)
        return model == Model::Corvane ? "HDG - Heading Output" : "HPR -  Heading, Pitch and Roll Data";
    return model == Model::Corvane ? "MAG - Magnetometer Data (X,Y)" : "MAG - Magnetometer Data (X,Y,Z)";
}

std::string FormatChangedText(Model model, int option)
{
    // Here only option 1 gives the magnetometer text; every other option, 0 included, gets the
    // heading text.
    if (option == 1)
        return "Output changed to.. MAGNETOMETER format.";
    return model == Model::Corvane ? "Output changed to.. HEADING format." : "Output changed to.. HPR format.";
}

namespace {

// The data part of a complete line: it must end with CR LF.
std::optional<std::string_view> dataOf(std::string_view line)
{
    // "12.3\r\n" passes and "12.3\n" or "12.3" does not. Lines shorter than two characters are
    // rejected before `substr` is reached.
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
        return std::nullopt;
    return demo_link::DataPart(line);
}

// The fields of a line that must have exactly `count` numeric fields.
std::optional<std::array<double, 3>> numbers(std::string_view line, int count)
{
    if (!dataOf(line))
        return std::nullopt;
    // The fields are split from the whole line after the CR LF check.
    const demo_link::Fields f = demo_link::SplitFields(line);
    if (f.count != count)
        return std::nullopt;
    // The array is zero-filled, so with a count of 2 the third entry stays 0. The count can be at
    // most 3.
    std::array<double, 3> out{};
    for (int i = 0; i < count; ++i) {
        const auto v = StrictNumber(f.field[std::size_t(i)]);
        if (!v)
            return std::nullopt;
        out[std::size_t(i)] = *v;
    }
    return out;
}

}  // namespace

std::optional<GaugeReading> GaugesModel::takeLine(std::string_view line)
{
    const auto data = dataOf(line);
    GaugeReading r;
    if (data && m_model == Model::Corvane) {
        // A Corvane line must be one strict number as a whole. For example, "123.4\r\n" gives data
        // and heading "123.4" and headingDeg 123.4, while pitch and roll stay empty and 0.
        if (const auto heading = StrictNumber(*data)) {
            r.data = std::string(*data);
            r.heading = r.data;
            r.headingDeg = *heading;
            return r;
        }
    } else if (data) {
        if (const auto v = numbers(line, 3)) {
            // The fields are split again so the readouts show each number's text as received, not
            // a reformatted double.
            const demo_link::Fields f = demo_link::SplitFields(line);
            r.data = std::string(*data);
            r.heading = f.field[0];
            r.pitch = f.field[1];
            r.roll = f.field[2];
            r.headingDeg = (*v)[0];
            r.pitchDeg = (*v)[1];
            // The compass counts roll the other way round from the indicator.
            r.rollDeg = -(*v)[2];
            return r;
        }
    }
    // Reached for every rejected line, including one without CR LF and a Wendry line with two or
    // four fields.
    ++m_skipped;
    return std::nullopt;
}

const char* GraphModeCaption(GraphMode mode)
{
    switch (mode) {
    case GraphMode::Magnetometer: return "Magnetometer";
    case GraphMode::PitchRoll: return "Pitch-Roll";
    case GraphMode::Heading: return "Heading";
    }
    // Reached only for a value outside the three enumerators, such as a cast integer.
    return "";
}

std::string_view EnterCommand(GraphMode mode)
{
    switch (mode) {
    case GraphMode::Magnetometer: return cmd::Magnetometer;
    case GraphMode::PitchRoll: return cmd::Tilt;
    case GraphMode::Heading: return cmd::Heading;
    }
    return cmd::Heading;
}

std::string_view ButtonCommand(GraphMode mode)
{
    // Both pitch-roll and heading ask for "*h", whose Wendry lines carry heading, pitch and roll.
    return mode == GraphMode::Magnetometer ? cmd::Magnetometer : cmd::Heading;
}

namespace {

// Takes eleven captions and the index of the checked one.
demo_views::LimitMenu menu(std::array<std::string, 11> captions, int checked) { return {std::move(captions), checked}; }

std::optional<Values> readHeading(std::string_view line, Model model)
{
    if (model == Model::Corvane) {
        const auto data = dataOf(line);
        const auto heading = data ? StrictNumber(*data) : std::nullopt;
        if (!heading)
            return std::nullopt;
        // A Corvane heading fills slot 0 only; the other three values are 0.
        return Values{*heading, 0, 0, 0};
    }
    const auto v = numbers(line, 3);
    if (!v)
        return std::nullopt;
    // A Wendry line fills heading, pitch and roll in slots 0 to 2. The pitch-roll mode uses the
    // same reader and feeds only slots 1 and 2.
    return Values{(*v)[0], (*v)[1], (*v)[2], 0};
}

std::optional<Values> readField(std::string_view line, Model model)
{
    // A Corvane line has two fields, so z is the zero-filled 0 and the magnitude reduces to the
    // X-Y length: x 3 and y 4 give 5.
    const auto v = numbers(line, model == Model::Corvane ? 2 : 3);
    if (!v)
        return std::nullopt;
    const auto [x, y, z] = *v;
    return Values{x, y, z, std::sqrt(x * x + y * y + z * z)};
}

}  // namespace

ChartMode ChartModeFor(GraphMode graphMode, Model model)
{
    const bool wendry = model == Model::Wendry;
    ChartMode m;
    m.name = GraphModeCaption(graphMode);
    // Magnetometer counts are shown as whole numbers; the degree modes use one decimal.
    auto whole = [](double v) { return demo_views::FormatWhole(v); };
    auto fixed = [](double v) { return demo_views::FormatFixed1(v); };
    switch (graphMode) {
    case GraphMode::Heading:
        m.labels = {"Heading", "", "", ""};
        m.units = "Degrees";
        m.lower = 0;
        m.upper = 360;
        // Index 8 is "360" and matches `upper`; the lower menu reuses the same captions checked at
        // index 0 ("0").
        m.upperMenu = menu({"0", "45", "90", "135", "180", "225", "270", "315", "360", "", "Other"}, 8);
        m.lowerMenu = menu(m.upperMenu.captions, 0);
        m.view = {{{"Heading", true, true}, {"Y-Axis", false, false}, {"Z-Axis", false, false},
                   {"Magnitude", false, false}}};
        m.fed = {true, false, false, false};
        m.format = {fixed, fixed, fixed, fixed};
        m.read = [model](std::string_view line) { return readHeading(line, model); };
        break;
    case GraphMode::Magnetometer:
        // A Corvane has no Z axis, so its label is empty and the series is hidden.
        m.labels = {"X-Axis", "Y-Axis", wendry ? "Z-Axis" : "", "Magnitude"};
        m.units = "Counts";
        m.lower = -5000;
        m.upper = 5000;
        // Both menus check index 6 ("5000" and "-5000"), matching the limits of plus and minus
        // 5000.
        m.upperMenu = menu({"0", "100", "200", "500", "1000", "2000", "5000", "10000", "15000", "30000", "Other"}, 6);
        m.lowerMenu = menu({"0", "-100", "-200", "-500", "-1000", "-2000", "-5000", "-10000", "-15000", "-30000",
                            "Other"},
                           6);
        m.view = {{{"X-Axis", true, true}, {"Y-Axis", true, true}, {"Z-Axis", wendry, wendry},
                   {"Magnitude", true, true}}};
        m.fed = {true, true, true, true};
        m.format = {whole, whole, whole, whole};
        m.read = [model](std::string_view line) { return readField(line, model); };
        break;
    case GraphMode::PitchRoll:
        m.labels = {"", "Pitch", "Roll", ""};
        m.units = "Degrees";
        m.lower = -45;
        m.upper = 45;
        // Index 8 is "45" and "-45", matching the limits of plus and minus 45.
        m.upperMenu = menu({"0", "5", "10", "15", "20", "25", "30", "35", "45", "60", "Other"}, 8);
        m.lowerMenu = menu({"0", "-5", "-10", "-15", "-20", "-25", "-30", "-35", "-45", "-60", "Other"}, 8);
        m.view = {{{"X-Axis", false, false}, {"Pitch", true, true}, {"Roll", true, true},
                   {"Magnitude", false, false}}};
        m.fed = {false, true, true, false};
        m.format = {fixed, fixed, fixed, fixed};
        // Only the pitch-roll mode enables zeroing.
        m.zeroEnabled = true;
        m.read = [model](std::string_view line) { return readHeading(line, model); };
        break;
    }
    return m;
}

}  // namespace wendry
