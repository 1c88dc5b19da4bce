#pragma once
// The Tarsel compass on a virtual serial line.
//
// A CompassSimulator creates a pseudo-terminal pair, registers its device
// side under a port number (so programs open it as "port N"), powers the
// simulated compass on and runs it on a thread of its own that sleeps until
// the host sends bytes, the next sentence is due, or a setter is called.
//
//   testkit::ScopedTestHome home;          // tests: private port map
//   tarsel_sim::CompassSimulator sim;
//   sim.setParameter(tarsel_sim::ID_cHDGrateIndex, 0);   // quiet line
//   ASSERT_TRUE(sim.start(3));
//   platform::SerialPort port;
//   port.openNumber(3);
//   port.configure({19200, 8, platform::Parity::None, 1});
//   … "#BAA?*7D\r\n" → "#BAA,0*hh\r\n"
//   sim.setAttitude({90, 0, 0});
//   sim.receivedLines();                   // what the host sent
//
// The compass talks at 19200 baud from the factory (ID_cBaudIndex 4). A host
// whose line is set to another rate gets garbage and its bytes are lost as
// framing errors, as on a real wire; SimulatorOptions::checkBaud = false
// lets any rate through.
//
// Threading: every member may be called from any thread at any time; the
// setters take effect at the compass's next step. The line observer runs on
// the simulator's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "tarsel_sim/device.h"
#include "tarsel_sim/memory.h"
#include "tarsel_sim/motion.h"
#include "tarsel_sim/parameters.h"
#include "tarsel_sim/types.h"

namespace tarsel_sim {

struct SimulatorOptions {
    DeviceConfig device;
    // A host at another baud rate than the compass's gets garbage.
    bool checkBaud = true;
    // At most this many received lines are kept (the oldest go first).
    std::size_t receivedLogLimit = 100000;
};

class CompassSimulator {
public:
    explicit CompassSimulator(SimulatorOptions options = {});
    ~CompassSimulator();
    CompassSimulator(const CompassSimulator&) = delete;
    CompassSimulator& operator=(const CompassSimulator&) = delete;

    // Creates the line, registers it as port `portNumber` (0: not
    // registered), powers the compass on and starts it.
    platform::Status start(int portNumber);
    // Stops the compass and removes the line and its registration.
    void stop();
    bool isRunning() const;
    // The path a program opens, e.g. /dev/pts/7; empty when not started.
    std::string devicePath() const;
    int portNumber() const;

    // The physical set-up.
    void setAttitude(const Attitude& attitude);  // held still there
    void setMotion(const MotionScript& motion);  // starts now
    Attitude attitude() const;                   // the true attitude now
    void setEarthField(const EarthField& field);
    void setHardIron(const Vec3& counts);
    void setSoftIron(const Mat3& matrix);
    void setNoise(const NoiseLevels& noise);
    void setSeed(std::uint32_t seed);
    void setIdentity(const Identity& identity);

    // Faults.
    void setFaults(const Faults& faults);
    Faults faults() const;
    // Sets alert bits (0x01-0x3F) in the status byte the next reply carries.
    // start() powers the compass on, which clears the status: raise after it.
    void raiseAlert(std::uint8_t bits);
    void restart(ResetCause cause = ResetCause::Timer);
    // Pulls the cable: the host's port hangs up, the registration goes and
    // the simulator stops (start() again makes a new line).
    void hangUp();

    // The parameter memory. parameter()/setParameter() use the host's
    // units: angle rows in tenths of a degree (or mils when the compass is
    // set to mils), everything else as stored.
    int parameter(int id) const;
    void setParameter(int id, int value);
    CompassMemory memory() const;
    CompassMemory storedMemory() const;
    void setProtectedRows(const ProtectedRows& rows);
    // Write-protects the "(P)" rows (or lifts that protection).
    void protectFactoryRows(bool on);
    std::uint8_t pendingStatus() const;
    int lineBaud() const;
    Reading lastReading() const;
    std::uint64_t sentCount(SentenceType type) const;

    // What the host sent: lines from '$' or '#' to CR/LF, without terminator.
    std::vector<std::string> receivedLines() const;
    void clearReceivedLines();
    // Waits until a received line (kept since the last clear) satisfies `match`.
    bool waitForLine(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) const;
    // Called on the simulator's thread with each line received.
    void setLineObserver(std::function<void(const std::string&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tarsel_sim
