#pragma once
// The scripted vehicle: where it is and how it lies at any moment, and what
// the module's accelerometer and magnetometer sense there.

#include "nav_sim/module_config.h"

namespace nav_sim {

struct Attitude {
    double headingDeg = 0;  // magnetic, 0 <= h < 360
    double pitchDeg = 0;
    double rollDeg = 0;
};

struct Position {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double altitudeM = 0;
    double northM = 0;     // from the start point
    double eastM = 0;
    double distanceM = 0;  // along the track
};

// Body axes: x forward, y starboard, z down.
struct Vector3 {
    double x = 0, y = 0, z = 0;
};

class Vehicle {
public:
    explicit Vehicle(const VehicleScript& script) : m_script(script) {}

    const VehicleScript& script() const { return m_script; }
    Attitude attitude(double seconds) const;
    Position position(double seconds) const;

    // Specific force felt at rest, in g.
    static Vector3 accelerometer(const Attitude& a);
    // The field (horizontal and down components, magnetic frame) seen in body axes.
    static Vector3 magnetometer(const Attitude& a, double horizontal, double down);

private:
    VehicleScript m_script;
};

// Wraps degrees into 0 <= d < 360.
double wrap360(double degrees);

}  // namespace nav_sim
