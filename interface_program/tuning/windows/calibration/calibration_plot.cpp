/*
 * Holds the plot's marks, a count of dark-blue readings per heading sector, and an optional fit
 * overlay. Any change that invalidates what a widget has drawn (clear, a new overlay) increments
 * the generation, which widgets compare against their own copy.
 */
#include "tuning/windows/calibration/calibration_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantor {

void CalibrationPlot::clear()
{
    m_marks.clear();
    m_coverage.fill(0);
    m_overlay.reset();
    ++m_generation;
}

void CalibrationPlot::replaceMarks(std::vector<PlotMark> marks)
{
    // clear() drops the overlay, so it is saved here and put back after the marks are re-added.
    const auto overlay = m_overlay;
    clear();
    m_marks.reserve(marks.size());
    // Going through add() recounts coverage for the new marks.
    for (const PlotMark& m : marks)
        add(m);
    m_overlay = overlay;
}

std::int16_t CalibrationPlot::clamp(int v)
{
    // A wild reading stays on the plot's edge instead of wrapping around.
    return static_cast<std::int16_t>(std::clamp(v, -kHalfSize, kHalfSize));
}

void CalibrationPlot::add(const PlotMark& mark)
{
    m_marks.push_back(mark);
    // A mark at exactly (0, 0) has no heading, so it counts toward no sector.
    if (mark.colour == MarkColour::DarkBlue && (mark.x != 0 || mark.y != 0))
        ++m_coverage[static_cast<std::size_t>(sectorOf(mark.x, mark.y))];
}

int CalibrationPlot::coveredSectors() const
{
    return static_cast<int>(std::count_if(m_coverage.begin(), m_coverage.end(), [](int n) { return n > 0; }));
}

double CalibrationPlot::headingOf(double x, double y)
{
    // With y growing downwards, (0, -16384) gives atan2(0, 16384) = 0 (north) and (16384, 0) gives
    // 90 (east); negative angles wrap into 0 to 360.
    const double deg = std::atan2(x, -y) * 180.0 / std::numbers::pi;
    return deg < 0 ? deg + 360.0 : deg;
}

int CalibrationPlot::sectorOf(double x, double y)
{
    // A heading of 95 gives sector 9; the clamp keeps a heading that rounds to 360 in sector 35.
    return std::clamp(static_cast<int>(headingOf(x, y) / 10.0), 0, kSectors - 1);
}

void CalibrationPlot::setOverlay(PlotOverlay overlay)
{
    m_overlay = std::move(overlay);
    ++m_generation;
}

}  // namespace vantor
