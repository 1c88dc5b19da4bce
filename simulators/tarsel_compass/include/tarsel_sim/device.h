#pragma once
// The simulated compass without any I/O: bytes from the host go in, bytes
// for the host come out, and time comes from an injectable clock. The
// simulator (compass_simulator.h) runs one on a virtual serial line; tests
// can drive one directly with a platform::ManualClock.
//
// Behaviour in brief:
//  - RUN mode (ID_fRunStop 1): measures 13.75 times a second and sends each
//    sentence type at the rate its rate index selects; queries are answered
//    at once from the latest measurement.
//  - SAMPLE mode (0): sends nothing by itself; a data query is answered
//    after ID_cSampleIgnoreCount + ID_cSampleModeCount measurement cycles of
//    72.7 ms plus 20 ms settling, with the mean of the counted samples.
//  - Calibration mode (ID_fCalibrateMode 1): runs whatever ID_fRunStop
//    says and sends only CCD, at every measurement (825 per minute).
//  - '#' commands are answered at once (command.h in the sources gives the
//    grammar); a write is kept in the working settings and in the stored
//    copy (except the control byte 0x033, which only lives until a restart).
//  - ID_fForceReset: the write is acknowledged, then the compass is silent
//    for the restart time, comes back with its stored settings (ROM defaults
//    when ID_fUseROMdefaults is set or the store is unreadable), at the baud
//    rate of ID_cBaudIndex, and reports the timer-reset bit.
//  - The status byte collects alert and reset bits until a write reply or a
//    version reply carries it; then it starts over.
//
// Threading: none; the owner serialises every call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "tarsel_sim/memory.h"
#include "tarsel_sim/motion.h"
#include "tarsel_sim/types.h"

namespace tarsel_sim {

struct DeviceConfig {
    Identity identity;
    // The first status byte after power-up carries the power-on bit.
    bool reportPowerOn = true;
    // How long a restart keeps the compass silent.
    int restartSilenceMs = 500;
    // Seed of the sensor noise (and of the line noise of the faults).
    std::uint32_t seed = 1;
};

class CompassDevice {
public:
    explicit CompassDevice(const platform::Clock& clock, DeviceConfig config = {});
    ~CompassDevice();
    CompassDevice(const CompassDevice&) = delete;
    CompassDevice& operator=(const CompassDevice&) = delete;

    // Power-up: the working settings come from the stored copy.
    void powerOn();
    // A restart, as after ID_fForceReset (Timer) or a power cycle (PowerOn).
    void restart(ResetCause cause);
    bool restarting() const;

    // Bytes from the host.
    void receive(std::string_view bytes);
    // Runs everything that is due by the clock's time: measurements, periodic
    // sentences, answers. Returns the bytes for the host.
    std::string poll();
    // When poll() next has something to do (clock milliseconds); INT64_MAX when nothing is planned.
    std::int64_t nextEventMs() const;

    // The baud rate the compass talks at (ID_cBaudIndex as of the last restart).
    int lineBaud() const;
    // The host's bytes arrived at the wrong baud rate: dropped, framing error reported.
    void noteFramingError();
    // Sets status bits 0-5.
    void raiseAlert(std::uint8_t bits);
    // The status byte the next write or version reply will carry.
    std::uint8_t pendingStatus() const;

    // Every line received since the last call ('$' or '#' to CR/LF, without terminator).
    std::vector<std::string> takeReceivedLines();

    // The physical set-up.
    void setMotion(const MotionScript& motion);  // the script's time starts now
    const MotionScript& motion() const;
    Attitude attitudeNow() const;
    void setEarthField(const EarthField& field);
    const EarthField& earthField() const;
    void setUnitMagnetics(const UnitMagnetics& unit);
    const UnitMagnetics& unitMagnetics() const;
    void setNoise(const NoiseLevels& noise);
    const NoiseLevels& noise() const;
    void setSeed(std::uint32_t seed);

    void setFaults(const Faults& faults);
    const Faults& faults() const;

    void setIdentity(const Identity& identity);
    const Identity& identity() const;

    // The settings in use and the stored copy.
    const CompassMemory& memory() const;
    const CompassMemory& storedMemory() const;
    // A parameter as the host reads it: angle rows in the current angle
    // units (tenths of a degree, or mils), everything else raw.
    int parameter(int id) const;
    // Sets a parameter (host units as above) in both copies, without the
    // checks and side effects of a '#' write; rates and modes follow at once.
    void setParameter(int id, int value);
    // Rows that refuse '#' writes with error 6.
    void setProtectedRows(const ProtectedRows& rows);
    const ProtectedRows& protectedRows() const;

    // The latest RUN-mode measurement.
    const Reading& lastReading() const;
    // Sentences of a type sent so far (periodic and answers).
    std::uint64_t sentCount(SentenceType type) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tarsel_sim
