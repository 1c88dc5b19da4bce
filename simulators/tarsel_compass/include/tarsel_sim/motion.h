#pragma once
// Scripts that move the simulated compass: the attitude as a function of the
// time since the script started. Scripts are plain values; the simulator
// starts one when it is given.

#include <string>
#include <vector>

#include "tarsel_sim/types.h"

namespace tarsel_sim {

class MotionScript {
public:
    enum class Kind { Still, Rotate, Steps, Tumble };

    // Held at one attitude (level or tilted).
    static MotionScript still(Attitude attitude = {});
    // Turning about the vertical at a constant rate (negative: anticlockwise),
    // at the pitch and roll of `start`.
    static MotionScript rotate(double degreesPerSecond, Attitude start = {});
    // Held at each heading in turn for `dwellSeconds`, turning clockwise from
    // one to the next at `turnDegreesPerSecond`; the list repeats.
    static MotionScript steps(std::vector<double> headings, double dwellSeconds, double turnDegreesPerSecond,
                              double pitch = 0, double roll = 0);
    // Free motion in three dimensions: the heading turns at the rate while
    // pitch (±80°) and roll (a full turn) swing at unrelated slower rates,
    // so that the field is seen from every direction, upside down included.
    static MotionScript tumble(double degreesPerSecond = 30, Attitude start = {});

    Kind kind() const { return m_kind; }
    Attitude at(double seconds) const;
    std::string describe() const;

private:
    Kind m_kind = Kind::Still;
    Attitude m_start;
    double m_rate = 0;
    std::vector<double> m_headings;
    double m_dwell = 0;
};

}  // namespace tarsel_sim
