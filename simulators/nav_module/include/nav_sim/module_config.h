#pragma once
// What a simulated navigation module is: its identity, the vehicle it sits
// in and how that vehicle moves, its settings at power-up, how its
// compensation routine behaves, and which faults it shows.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nav_sim {

struct Identity {
    std::int16_t major = 2;
    std::int16_t minor = 14;
    std::uint16_t options = 0x0100;  // build option bits; bit 8: the module reports compensation parameters
    std::int32_t serialNumber = 1042;
    std::int8_t upAxis = 3;       // 1, 2, 3 = X, Y, Z; negative for the opposite direction
    std::int8_t forwardAxis = 1;
};

// The vehicle's motion: a steady turn with a pitch and roll sway, at a
// place, moving at a speed along its heading.
struct VehicleScript {
    double headingDeg = 0;        // magnetic heading at start
    double turnRateDegPerS = 0;   // positive turns to starboard (heading increases)
    double pitchDeg = 0;          // mean pitch, nose up positive
    double rollDeg = 0;           // mean roll, starboard down positive
    double pitchSwayDeg = 0;      // amplitude of the sway around the mean
    double rollSwayDeg = 0;
    double swayPeriodS = 6;
    double latitudeDeg = 44.98;   // north positive
    double longitudeDeg = -93.27; // east positive
    double altitudeM = 260;
    double speedMps = 0;
    double temperatureC = 21.5;
    // Heading error of the uncompensated sensor in this vehicle (one-cycle
    // deviation of a permanent magnetisation): a sin(h) + b cos(h) degrees.
    double deviationSinDeg = 3.0;
    double deviationCosDeg = -2.0;
};

// Values the module keeps in flash and loads at power-up.
struct StartupDefaults {
    std::int16_t declination = 0;  // angle counts, east positive
    std::int16_t azimuthOffset = 0;
    std::int16_t pitchOffset = 0;
    std::int16_t rollOffset = 0;
    std::int16_t orientIntervalMs = 100;  // 0: no orientation messages
    bool operator==(const StartupDefaults&) const = default;
};

struct CompensationScript {
    int sampleHz = 10;        // heading samples per second while collecting
    int reportMs = 250;       // progress messages while running
    int computeMs = 1500;     // length of the computation
    int timeLimitMs = 180000; // collection that takes longer ends in "timeout"
    int quality = 88;         // quality of a new fit; 0 or less: the computation fails
    int storedQuality = 0;    // quality of the calibration in flash (0: factory)
};

struct Faults {
    bool silent = false;         // neither answers nor sends anything
    int badSumEvery = 0;         // every n-th frame sent has its sum off by one
    int oversizeEvery = 0;       // every n-th frame sent follows a frame whose length byte is over 80
    int burstSize = 0;           // frames sent back to back, every burstIntervalMs
    int burstIntervalMs = 0;
    bool flashFailure = false;   // writes to flash fail
    std::uint16_t selfTestBits = 0;  // self-test result bits (0: all passed)
};

// A message the module sends on its own every `intervalMs`.
struct Periodic {
    std::uint16_t id = 0;
    int intervalMs = 1000;
};

struct ModuleConfig {
    Identity identity;
    VehicleScript vehicle;
    StartupDefaults defaults;
    CompensationScript compensation;
    Faults faults;
    int baud = 9600;             // the module's line speed; 0 follows whatever the host sets
    int nmeaIntervalMs = 1000;   // NMEA heading sentences; 0: none
    bool orientRaw = false;      // orientation messages carry the raw vectors too
    int resetSilenceMs = 400;    // quiet time between a reset request and DPOWER
    std::string powerText = "NAV MODULE READY";
    std::vector<Periodic> periodic;
    std::filesystem::path magneticModelFile;  // empty: WMM2025.COF beside the program
};

// Message names the simulator accepts for IDs ("DRMC" or "rmc"); 0 when unknown.
std::uint16_t messageIdByName(const std::string& name);
const char* messageNameById(std::uint16_t id);

}  // namespace nav_sim
