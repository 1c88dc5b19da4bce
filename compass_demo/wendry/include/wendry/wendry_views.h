#pragma once
// What the compass demo's views show for the Wendry and the Corvane,
// without widgets: captions, the gauge readouts of a line, and the strip
// chart's three modes with the fields each plots.
//
// Lines the views cannot use (no CR LF, too few fields, a field that is
// not a number) are skipped and counted, never shown as zeros.

#include <optional>
#include <string>
#include <string_view>

#include "demo_views/chart_model.h"
#include "wendry/wendry_link.h"

namespace wendry {

struct Captions {
    std::string gauges, text, graph, aboutFrame;
};
Captions CaptionsFor(Model model);

// The text view's two output formats.
std::string TextFormatCaption(Model model, int option);
// "Output changed to.. HPR format." and so on, after a switch to `option`.
std::string FormatChangedText(Model model, int option);

// One line on the gauges: the readouts show the received text; the
// instruments take its numbers, roll negated for the attitude indicator.
struct GaugeReading {
    std::string data;  // the line less its CR LF
    std::string heading, pitch, roll;
    double headingDeg = 0, pitchDeg = 0, rollDeg = 0;
};

class GaugesModel {
public:
    explicit GaugesModel(Model model) : m_model(model) {}
    std::optional<GaugeReading> takeLine(std::string_view line);
    long skipped() const { return m_skipped; }

private:
    Model m_model;
    long m_skipped = 0;
};

// The graph view's modes, in the order of their options.
enum class GraphMode { Magnetometer = 0, PitchRoll = 1, Heading = 2 };
inline constexpr int kGraphModes = 3;
const char* GraphModeCaption(GraphMode mode);

// The format command of a mode: on entering the view, and from its button
// (the pitch-roll button asks for the heading format, whose fields 2 and 3
// are pitch and roll).
std::string_view EnterCommand(GraphMode mode);
std::string_view ButtonCommand(GraphMode mode);

demo_views::ChartMode ChartModeFor(GraphMode mode, Model model);

}  // namespace wendry
