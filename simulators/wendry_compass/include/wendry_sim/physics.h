#pragma once
// The compass's world: a scripted attitude, the earth's field seen through
// the hard and soft iron around the sensor, and what the compass makes of it.
//
// Frames: north-east-down for the earth; body x forward, y right, z down.
// Heading turns clockwise seen from above, pitch is nose up, roll is right
// side down, all in degrees. The earth's field is (horizontal, 0, vertical)
// in magnetic north-east-down, so heading here is magnetic heading.
//
// The Wendry is tilt-compensated: it reads pitch and roll from its own tilt
// sensor (with a small mounting bias until zeroed) and rotates the measured
// field back to the horizontal. The Corvane has no tilt sensor: it takes the
// two axes it believes horizontal as they are, so its heading is off
// whenever it is tilted, and wrong when its orientation setting does not
// match how it is mounted.

#include <array>
#include <random>

namespace wendry_sim {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Mat3& m, const Vec3& v);
Mat3 transpose(const Mat3& m);
Mat3 inverse(const Mat3& m);  // identity for a singular matrix

struct Attitude {
    double heading = 0;  // degrees, 0 … 360
    double pitch = 0;
    double roll = 0;
};

// The earth's field vector in the body frame for an attitude.
Vec3 bodyField(const Attitude& attitude, double horizontal, double vertical);
// Tilt-compensated heading (0 … 360) of a body-frame field given pitch and roll.
double tiltCompensatedHeading(const Vec3& field, double pitchDeg, double rollDeg);

struct Motion {
    double startHeading = 30.0;    // degrees
    double turnRate = 6.0;         // degrees per second, clockwise
    double pitchAmplitude = 8.0;   // degrees
    double rollAmplitude = 12.0;   // degrees
    double pitchPeriod = 11.0;     // seconds
    double rollPeriod = 7.0;       // seconds
};
Attitude scriptedAttitude(const Motion& motion, double seconds);

struct FieldModel {
    double horizontal = 1800.0;  // counts
    double vertical = 4200.0;    // counts, down (northern mid-latitudes)
    Vec3 hardIron{120.0, -85.0, 40.0};  // counts, in the sensor's frame
    Mat3 softIron{{{1.02, 0.015, 0.0}, {0.015, 0.98, 0.0}, {0.0, 0.0, 1.0}}};
    // What the compass's own calibration got wrong about the hard iron.
    Vec3 calibrationResidual{4.0, -3.0, 2.0};
    double noise = 3.0;          // counts, standard deviation per axis
    double tiltNoise = 0.05;     // degrees, standard deviation
};

enum class Mounting { Level, Upright };

// Sensor frame from body frame for a mounting. Upright: the board stands on
// its edge with x still forward, so its y axis points down.
Mat3 mountingMatrix(Mounting mounting);

struct Reading {
    double heading = 0;  // what the compass reports, degrees 0 … 360
    double pitch = 0;    // reported (zero offsets applied)
    double roll = 0;
    Vec3 raw{};          // magnetometer counts in the axes the compass reports
};

struct CompassState {
    bool tiltSensor = true;                 // Wendry yes, Corvane no
    Mounting mounting = Mounting::Level;    // how it is really fitted
    Mounting setting = Mounting::Level;     // what it has been told
    double pitchBias = 0.8;                 // tilt sensor error until zeroed
    double rollBias = -0.5;
    double pitchZero = 0.0;                 // offsets stored by the zero commands
    double rollZero = 0.0;
};

// What the compass measures and reports at an attitude.
Reading measure(const Attitude& truth, const FieldModel& field, const CompassState& state, std::mt19937& random);

// The raw pitch and roll the tilt sensor gives before zero offsets.
Attitude tiltSensor(const Attitude& truth, const FieldModel& field, const CompassState& state, std::mt19937& random);

}  // namespace wendry_sim
