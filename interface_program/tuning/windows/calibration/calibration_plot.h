#pragma once
// The calibration plot as plain data: what the plot widget draws, in the
// plot's own coordinate space, and what it has to draw again.
//
// The space is 36000 x 36000 units with (0, 0) at the centre and y growing
// downwards (a point at (0, -16384) is at the top, "N"). The calibration
// engine reports each reading at (graphX, graphY) = (magY, -magX) scaled so
// that the horizontal field is 16384 units long: a reading taken facing east
// lies to the right, like the "E" of the compass card behind it.
//
// Marks are only ever appended until the plot is cleared, so a widget can
// draw just the marks it has not drawn yet; `generation()` changes whenever
// what was drawn must go (clear, overlay replaced).
//
// Around the plot a ring of 36 sectors of 10 degrees of heading tells which
// headings have readings. The heading of a mark is the compass's own heading
// when it took the reading: the angle of (graphX, -graphY), clockwise from up.
//
// Once results exist, an overlay shows the fitted ellipse (or the circle of
// the fitted sphere) and its centre.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantor {

enum class MarkShape { Point, Cross };
enum class MarkColour { LightGrey, DarkBlue };

struct PlotMark {
    std::int16_t x = 0, y = 0;
    MarkShape shape = MarkShape::Point;
    MarkColour colour = MarkColour::DarkBlue;
};

struct PlotOverlay {
    std::vector<std::array<double, 2>> outline;  // closed polygon, plot units
    double centreX = 0, centreY = 0;
};

class CalibrationPlot {
public:
    static constexpr int kHalfSize = 18000;       // the space runs from -18000 to 18000
    static constexpr int kCrossArm = 700;         // a cross's lines reach this far each way
    static constexpr int kFieldLength = 16384;    // a clean horizontal field
    static constexpr int kSectors = 36;

    void clear();
    void addPoint(int x, int y, MarkColour colour) { add({clamp(x), clamp(y), MarkShape::Point, colour}); }
    void addCross(int x, int y, MarkColour colour) { add({clamp(x), clamp(y), MarkShape::Cross, colour}); }
    // Replaces every mark (Remove redraws the kept samples).
    void replaceMarks(std::vector<PlotMark> marks);

    const std::vector<PlotMark>& marks() const { return m_marks; }
    std::uint64_t generation() const { return m_generation; }

    // Readings per 10-degree sector of heading (dark-blue marks only: the
    // grey ones are readings the engine ignored).
    const std::array<int, kSectors>& coverage() const { return m_coverage; }
    int coveredSectors() const;
    // The sector of a point: 0 for headings 0 to 10 degrees, … 35.
    static int sectorOf(double x, double y);
    // The heading [deg, 0 to 360] of a point, clockwise from up.
    static double headingOf(double x, double y);

    void setOverlay(PlotOverlay overlay);
    const std::optional<PlotOverlay>& overlay() const { return m_overlay; }

private:
    static std::int16_t clamp(int v);
    void add(const PlotMark& mark);

    std::vector<PlotMark> m_marks;
    std::array<int, kSectors> m_coverage{};
    std::optional<PlotOverlay> m_overlay;
    std::uint64_t m_generation = 0;
};

}  // namespace vantor
