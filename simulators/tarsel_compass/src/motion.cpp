/*
 * Gives the compass attitude at any time from one of four scripted motions: holding still, turning
 * at a steady rate, stepping through headings with dwells and clockwise turns, or tumbling. The
 * factory functions fill only the fields their kind uses, and at() switches on the kind and keeps
 * no state between calls, so times can be asked for in any order. describe gives a one-line
 * summary of the script.
 */
#include "tarsel_sim/motion.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarsel_sim {

namespace {

// fmod keeps the dividend's sign, so -30 is lifted to 330, while 725 gives 5.
double wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Clockwise turn from one heading to the next, 0 ≤ turn < 360.
double clockwiseTurn(double from, double to) { return wrap360(to - from); }

}  // namespace

MotionScript MotionScript::still(Attitude attitude)
{
    MotionScript m;
    m.m_kind = Kind::Still;
    m.m_start = attitude;
    return m;
}

MotionScript MotionScript::rotate(double degreesPerSecond, Attitude start)
{
    MotionScript m;
    m.m_kind = Kind::Rotate;
    m.m_start = start;
    m.m_rate = degreesPerSecond;
    return m;
}

MotionScript MotionScript::steps(std::vector<double> headings, double dwellSeconds, double turnDegreesPerSecond,
                                 double pitch, double roll)
{
    MotionScript m;
    m.m_kind = Kind::Steps;
    // An empty list becomes a single heading of 0, so at() always has a first heading; a
    // non-positive dwell becomes 0 and a non-positive turn rate becomes 30 deg/s, so at() never
    // divides by zero.
    m.m_headings = headings.empty() ? std::vector<double> {0} : std::move(headings);
    m.m_dwell = dwellSeconds > 0 ? dwellSeconds : 0;
    m.m_rate = turnDegreesPerSecond > 0 ? turnDegreesPerSecond : 30;
    m.m_start = {m.m_headings.front(), pitch, roll};
    return m;
}

MotionScript MotionScript::tumble(double degreesPerSecond, Attitude start)
{
    MotionScript m;
    m.m_kind = Kind::Tumble;
    m.m_start = start;
    m.m_rate = degreesPerSecond;
    return m;
}

Attitude MotionScript::at(double t) const
{
    switch (m_kind) {
    case Kind::Still:
        return m_start;
    case Kind::Rotate:
        return {wrap360(m_start.heading + m_rate * t), m_start.pitch, m_start.roll};
    case Kind::Steps: {
        // A cycle is each heading's dwell plus the clockwise turn to the next, wrapping to the
        // first. Example: headings 0 and 90, dwell 2 s, rate 30 deg/s: 2 + 3 + 2 + 9 = 16 s.
        double cycle = 0;
        const std::size_t n = m_headings.size();
        for (std::size_t i = 0; i < n; ++i)
            cycle += m_dwell + clockwiseTurn(m_headings[i], m_headings[(i + 1) % n]) / m_rate;
        // Zero when the dwell is 0 and every heading is the same, leaving nothing to move through.
        if (cycle <= 0)
            return m_start;
        // Negative times count as 0. In the example, t = 20 leaves 4 s: 2 s of dwell at 0, then 2
        // s into the turn, heading 60.
        double left = std::fmod(t < 0 ? 0 : t, cycle);
        for (std::size_t i = 0; i < n; ++i) {
            if (left < m_dwell)
                return {wrap360(m_headings[i]), m_start.pitch, m_start.roll};
            left -= m_dwell;
            const double turn = clockwiseTurn(m_headings[i], m_headings[(i + 1) % n]);
            if (left < turn / m_rate)
                return {wrap360(m_headings[i] + left * m_rate), m_start.pitch, m_start.roll};
            left -= turn / m_rate;
        }
        // Reached only when floating-point rounding leaves a remainder just past the last turn.
        return m_start;
    }
    case Kind::Tumble: {
        // Pitch and roll run at 0.37 and 0.23 cycles per full heading turn, so the pattern repeats
        // only every 100 turns; pitch stays within ±80 degrees, and the start's pitch and roll are
        // not used.
        const double turns = m_rate * t / 360.0;
        const double pitch = 80.0 * std::sin(2 * std::numbers::pi * 0.37 * turns);
        // Roll sweeps a whole turn and back: the unit goes upside down too.
        const double roll = 180.0 * std::sin(2 * std::numbers::pi * 0.23 * turns);
        return {wrap360(m_start.heading + m_rate * t), pitch, roll};
    }
    }
    return m_start;
}

std::string MotionScript::describe() const
{
    char buf[160];
    switch (m_kind) {
    case Kind::Still:
        std::snprintf(buf, sizeof buf, "still at heading %.1f, pitch %.1f, roll %.1f", m_start.heading, m_start.pitch,
                      m_start.roll);
        break;
    case Kind::Rotate:
        std::snprintf(buf, sizeof buf, "rotating at %.1f deg/s from heading %.1f (pitch %.1f, roll %.1f)", m_rate,
                      m_start.heading, m_start.pitch, m_start.roll);
        break;
    case Kind::Steps:
        std::snprintf(buf, sizeof buf, "steps through %zu headings, %.1f s each, turning at %.1f deg/s",
                      m_headings.size(), m_dwell, m_rate);
        break;
    case Kind::Tumble:
        std::snprintf(buf, sizeof buf, "tumbling at %.1f deg/s", m_rate);
        break;
    }
    return buf;
}

}  // namespace tarsel_sim
