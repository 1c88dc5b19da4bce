/*
 * Converts a window placement to and from its line of twelve comma-separated integers, and reads
 * or writes that line under [Window Information] with the window tag in decimal as the key.
 * parsePlacement checks the shape and the ranges. formatPlacement writes the fields in the same
 * order, so any placement that passes the checks reads back equal.
 */
#include "core/config/window_placement.h"

#include <array>
#include <charconv>
#include <climits>

#include "core/config/config_file.h"
#include "core/config/text_util.h"

namespace vantor {

std::optional<WindowPlacement> parsePlacement(const std::string& line)
{
    const std::vector<std::string> fields = splitFields(line, ',');
    // A line with exactly twelve fields is the only shape accepted.
    if (fields.size() != 12)
        return std::nullopt;
    std::array<int, 12> v{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view f = trimView(fields[i]);
        // from_chars must consume the whole trimmed field. A blank field, extra text such as
        // "12px" or a leading '+' makes the line fail.
        const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v[i]);
        if (f.empty() || ec != std::errc() || end != f.data() + f.size())
            return std::nullopt;
    }
    // The state must be 0 to 2, and the right and bottom edges must not lie before the left and
    // top edges; zero width passes. For example, "0,44,0,1,-1,-1,-1,-1,10,20,810,620" gives a
    // normal window of 800 by 600.
    if (v[0] < 0 || v[0] > 2 || v[10] < v[8] || v[11] < v[9])
        return std::nullopt;
    WindowPlacement p;
    p.state = static_cast<WindowState>(v[0]);
    p.length = v[1];
    p.flags = v[2];
    p.showCommand = v[3];
    p.minX = v[4];
    p.minY = v[5];
    p.maxX = v[6];
    p.maxY = v[7];
    p.left = v[8];
    p.top = v[9];
    p.right = v[10];
    p.bottom = v[11];
    return p;
}

std::string formatPlacement(const WindowPlacement& p)
{
    const std::array<int, 12> v{static_cast<int>(p.state), p.length, p.flags, p.showCommand, p.minX, p.minY,
                                p.maxX, p.maxY, p.left, p.top, p.right, p.bottom};
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(v[i]);
    }
    return out;
}

std::optional<WindowPlacement> readPlacement(const ConfigFile& config, std::uint32_t tag)
{
    return parsePlacement(config.read("Window Information", std::to_string(tag)));
}

bool writePlacement(ConfigFile& config, std::uint32_t tag, const WindowPlacement& placement)
{
    // The result is whatever ConfigFile::write reports.
    return config.write("Window Information", std::to_string(tag), formatPlacement(placement));
}

int showCommandFor(WindowState state)
{
    switch (state) {
    case WindowState::Normal: return 1;
    case WindowState::Minimised: return 2;
    case WindowState::Maximised: return 3;
    }
    // Reached only for values outside the three enumerators, which get the normal show command.
    return 1;
}

}  // namespace vantor
