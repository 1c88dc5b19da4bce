#pragma once
// The strip-chart view without its widgets: the modes, what one line puts
// on the four channels and in the four value boxes, the View menu's Show
// flags, the two limit menus, and the points kept for export.
//
// A mode says everything that changes with it (labels, units, scale, the
// limit menus' entries, the View menu, which channels are fed, how the boxes
// are formatted, and how a line is read). The demos define their modes; the
// model and the view are the same for both.

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace demo_views {

inline constexpr int kChannels = 4;
using Values = std::array<double, kChannels>;

// "##0.0" and "#0.0": at least one integer digit and one decimal ("0.0", never "-0.0").
std::string FormatFixed1(double value);
// "####0": the rounded whole number.
std::string FormatWhole(double value);

// An entry of the View menu: shown and enabled together, and its check mark.
struct ViewEntry {
    std::string caption;
    bool available = false;
    bool checked = false;
};

// One limit menu: eleven entries, a blank one hidden and disabled, the last
// one "Other" (asks for the number).
struct LimitMenu {
    static constexpr int kOther = 10;
    std::array<std::string, 11> captions;
    int checked = 0;
};

struct ChartMode {
    std::string name;
    std::array<std::string, kChannels> labels;  // beside the value boxes; empty: unused
    std::string units;
    double lower = 0, upper = 360;
    LimitMenu upperMenu, lowerMenu;
    std::array<ViewEntry, kChannels> view;  // the check marks are the Show flags at set-up
    std::array<bool, kChannels> fed{};      // channels that receive points
    std::array<std::function<std::string(double)>, kChannels> format;
    bool zeroEnabled = false;  // Zero Pitch and Zero Roll
    // The channels' values from one line; nothing for a line this mode cannot read.
    std::function<std::optional<Values>(std::string_view line)> read;
};

class ChartModel {
public:
    static constexpr double kStep = 0.05;
    static constexpr std::size_t kMaxRows = 500000;

    struct Row {
        double seconds = 0;  // since the run started
        Values values{};
    };

    // What one plotted line changes.
    struct Pass {
        double x = 0;
        std::array<bool, kChannels> fed{};
        Values values{};
        std::array<bool, kChannels> visible{};
        std::array<std::string, kChannels> boxes;
    };

    explicit ChartModel(const ChartMode& mode) { setMode(mode); }

    // The mode's set-up: boxes emptied, points dropped, both limit menus and
    // the View menu as the mode has them. The X position goes on.
    void setMode(const ChartMode& mode);
    const ChartMode& mode() const { return m_mode; }

    // One line of the loop. A line the mode cannot read is counted and gives
    // nothing; otherwise the X position moves on by kStep and the values go
    // to the fed channels.
    std::optional<Pass> takeLine(std::string_view line, double secondsSinceStart);
    long skipped() const { return m_skipped; }
    double x() const { return m_x; }

    // View menu: toggles the Show flag and the check mark of a channel.
    void toggleView(int channel);
    const std::array<ViewEntry, kChannels>& viewEntries() const { return m_view; }
    bool shown(int channel) const;

    // Limit menus. Entries 0 to 9 set the limit to their caption's number;
    // entry 10 uses `otherText`. A blank entry, a cancelled or non-numeric
    // "Other" changes nothing and returns false; otherwise the chosen entry
    // becomes the only checked one.
    bool chooseUpper(int entry, const std::optional<std::string>& otherText = std::nullopt);
    bool chooseLower(int entry, const std::optional<std::string>& otherText = std::nullopt);
    const LimitMenu& upperMenu() const { return m_upperMenu; }
    const LimitMenu& lowerMenu() const { return m_lowerMenu; }
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }

    // The boxes as the last pass left them (empty after a set-up or Clear).
    const std::array<std::string, kChannels>& boxes() const { return m_boxes; }

    // Clear: the points go (the X position goes on growing).
    void clear();

    // Points since the last set-up or Clear, oldest first (at most kMaxRows).
    const std::deque<Row>& rows() const { return m_rows; }
    // "Time (s)" and the fed channels named with their units, then one row
    // per plotted line.
    std::string csv() const;
    // The name of a channel in this mode ("Heading", "X-Axis", …).
    std::string channelName(int channel) const;

private:
    bool choose(LimitMenu& menu, double& limit, int entry, const std::optional<std::string>& otherText);

    ChartMode m_mode;
    std::array<ViewEntry, kChannels> m_view;
    LimitMenu m_upperMenu, m_lowerMenu;
    double m_lower = 0, m_upper = 0;
    std::array<std::string, kChannels> m_boxes;
    std::deque<Row> m_rows;
    double m_x = 0;
    long m_skipped = 0;
};

}  // namespace demo_views
