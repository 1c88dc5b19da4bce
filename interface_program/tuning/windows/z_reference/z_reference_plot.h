#pragma once
// The Z-reference plot as plain data: the vertical field against the
// reading number, on a grid of eight divisions about the mean.
//
// Horizontally the readings 0 .. span; vertically the field from `top`
// down to `bottom`. The line joins consecutive readings; while the graph
// updates automatically it grows one segment per reading, so a widget
// draws only the newest; `generation()` changes whenever what was drawn
// must go (a new scale, a restart, the whole curve at once).

#include <cstdint>
#include <vector>

namespace vantor {

class ZRefPlot {
public:
    static constexpr int kDivisions = 8;
    static constexpr int kThinLineFrom = 120;  // readings from which the line is one pixel wide

    // A new scale: readings 0 .. span, field from top down to bottom; no line.
    void reset(int span, double top, double bottom)
    {
        m_span = span > 0 ? span : 1;
        m_top = top;
        m_bottom = bottom;
        m_line.clear();
        ++m_generation;
    }
    // The next reading of a line drawn as it comes.
    void append(double field) { m_line.push_back(field); }
    // The whole line at once.
    void setLine(std::vector<double> fields)
    {
        m_line = std::move(fields);
        ++m_generation;
    }

    int span() const { return m_span; }
    double top() const { return m_top; }
    double bottom() const { return m_bottom; }
    const std::vector<double>& line() const { return m_line; }
    int lineWidth() const { return m_span + 1 < kThinLineFrom ? 2 : 1; }
    std::uint64_t generation() const { return m_generation; }

private:
    int m_span = 1;
    double m_top = 96, m_bottom = 0;
    std::vector<double> m_line;
    std::uint64_t m_generation = 0;
};

}  // namespace vantor
