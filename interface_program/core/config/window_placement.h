#pragma once
// Saved window placement: one [Window Information] key per window, named by
// the window's tag number, holding twelve integers separated by ",":
//
//   state, length (44), flags, show command, minimised x, y,
//   maximised x, y, normal left, top, right, bottom
//
// state is 0 normal, 1 minimised, 2 maximised; positions are pixels. A line
// that is absent, blank or in any other shape leaves the window where it is.

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

class ConfigFile;

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

struct WindowPlacement {
    WindowState state = WindowState::Normal;
    int length = 44;
    int flags = 0;
    int showCommand = 1;  // 1 normal, 2 minimised, 3 maximised
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const WindowPlacement&) const = default;
};

std::optional<WindowPlacement> parsePlacement(const std::string& line);
std::string formatPlacement(const WindowPlacement& placement);

// The placement saved for a window tag under [Window Information]; nothing
// when the key is absent, blank or does not parse.
std::optional<WindowPlacement> readPlacement(const ConfigFile& config, std::uint32_t tag);
bool writePlacement(ConfigFile& config, std::uint32_t tag, const WindowPlacement& placement);

// Show command that goes with a window state.
int showCommandFor(WindowState state);

}  // namespace vantor
