#pragma once
// The navigation module itself, apart from any serial line: bytes from the
// host go in, bytes for the host come out, and time comes from a clock, so
// it runs the same behind a virtual port or inside a test with a manual
// clock.
//
// It answers each request with the message of the same ID, restarts on a
// reset request (silence, then DPOWER, then the start-up defaults from its
// flash are in force), streams orientation messages at its interval and
// NMEA heading sentences now and then, runs the compensation routine, and
// computes the declination from the World Magnetic Model on request.
//
// Threading: none of its own; the caller serialises all calls.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nav_sim/module_config.h"
#include "nav_sim/vehicle.h"
#include "nav_sim/wire.h"
#include "platform/clock.h"
#include "wmm/magnetic_model.h"

namespace nav_sim {

// The module computes declinations with the same model as Orbisk.
using wmm::decimalYear;
using wmm::GeodeticPoint;
using wmm::MagneticField;
using wmm::MagneticModel;

class Compensation;

// What the module holds now, for tests and for the program's status line.
struct ModuleState {
    std::int16_t declination = 0;  // angle counts
    std::int16_t azimuthOffset = 0;
    std::int16_t rollOffset = 0;
    std::int16_t pitchOffset = 0;
    std::int16_t orientIntervalMs = 0;
    StartupDefaults flash;
    int compensationState = 0;
    int compensationStatus = 0;
    std::array<std::uint8_t, 8> bins{};
    int compensationProgress = 0;
    int storedQuality = 0;
    bool compensated = false;
    bool restarting = false;
    std::uint64_t requestsAnswered = 0;
    std::uint64_t requestsIgnored = 0;  // unknown ID, wrong length, or while restarting
    std::uint64_t framesRejected = 0;   // bad length or sum
    std::uint64_t framesSent = 0;
    std::uint64_t sentencesSent = 0;
    int powerUps = 0;
};

class NavModule {
public:
    NavModule(const ModuleConfig& config, const platform::Clock& clock);
    ~NavModule();
    NavModule(const NavModule&) = delete;
    NavModule& operator=(const NavModule&) = delete;

    // The magnetic model used for WMM requests and the sensed field; without
    // one, WMM requests are refused and a typical mid-latitude field is sensed.
    void setMagneticModel(std::shared_ptr<const MagneticModel> model);

    // Bytes from the host; answers go to `out`.
    void receive(const std::uint8_t* data, std::size_t size, Bytes& out);
    // Whatever is due by now (power-up, orientation, sentences, progress...).
    void advance(Bytes& out);
    // Clock time (ms) at which advance() next has something to send.
    std::int64_t nextDueMs() const;

    // One message of the given ID now, built from the present state; false
    // for an ID the module never sends.
    bool emit(std::uint16_t id, Bytes& out);
    // `count` frames back to back, faster than any host takes them one by one.
    void burst(int count, Bytes& out);

    // The line speed the host uses, for DBAUD when the module follows the host.
    void setLineBaud(int baud) { m_lineBaud = baud; }

    // Changes while running; the caller serialises them with everything else.
    void setFaults(const Faults& faults);
    const Faults& faults() const { return m_config.faults; }
    void setVehicle(const VehicleScript& script);
    CompensationScript& compensationScript();

    ModuleState state() const;
    Attitude attitudeNow() const;
    // Degrees the module reports: azimuth (with declination and offset), pitch, roll.
    Attitude reportedAttitudeNow() const;

private:
    double seconds(std::int64_t ms) const { return static_cast<double>(ms - m_startMs) / 1000.0; }
    // Heading error of the uncompensated sensor at a heading.
    double deviation(double headingDeg) const;
    double sensedHeading(std::int64_t ms) const;
    void powerUp(std::int64_t now, Bytes& out);
    void handle(const Request& request, std::int64_t now, Bytes& out);
    void sendFrame(Bytes& out, std::uint8_t id, const Bytes& payload);
    void sendSentence(Bytes& out, const std::string& body);

    Bytes versionPayload() const;
    Bytes offsetsPayload(std::uint8_t flags) const;
    Bytes declinationPayload(std::uint8_t flag) const;
    Bytes intervalPayload() const;
    Bytes defaultsPayload(std::uint8_t result) const;
    Bytes compensationParameters() const;
    Bytes wmmAnswer(const Bytes& request);
    Bytes orientationPayload(std::int64_t now) const;
    Bytes dataPayload(std::uint16_t id, std::int64_t now);
    std::string headingSentence(std::int64_t now);

    MagneticField fieldAt(const Position& p) const;

    ModuleConfig m_config;
    const platform::Clock& m_clock;
    Vehicle m_vehicle;
    std::shared_ptr<const MagneticModel> m_model;
    std::unique_ptr<Compensation> m_compensation;
    RequestReader m_reader;
    ModuleState m_counters;

    // Settings in force; the flash copy is what a power-up loads.
    std::int16_t m_declination = 0;
    std::int16_t m_azimuthOffset = 0;
    std::int16_t m_rollOffset = 0;
    std::int16_t m_pitchOffset = 0;
    std::int16_t m_orientInterval = 0;
    StartupDefaults m_flash;

    std::int64_t m_startMs = 0;
    bool m_poweredUp = false;
    std::int64_t m_restartAt = -1;  // >= 0 while restarting
    std::int64_t m_nextOrient = 0;
    std::int64_t m_nextSentence = 0;
    std::int64_t m_nextBurst = 0;
    std::vector<std::int64_t> m_nextPeriodic;
    std::uint64_t m_frameCount = 0;
    int m_sentenceCount = 0;
    int m_observations = 0;
    int m_lineBaud = 9600;
};

}  // namespace nav_sim
