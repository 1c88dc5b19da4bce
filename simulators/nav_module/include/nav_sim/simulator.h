#pragma once
// A navigation module on a virtual serial line: the module of nav_module.h
// driven by its own thread behind a pseudo-terminal that programs open as
// a serial port by number.
//
// The line behaves like a wire: when the host's baud rate differs from the
// module's, neither understands the other (the module's bytes arrive as
// junk, the host's requests are lost).
//
// Threading: every public call may come from any thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "nav_sim/module_config.h"
#include "nav_sim/nav_module.h"
#include "platform/status.h"
#include "platform/virtual_port.h"
#include "sim_common/sim_thread.h"

namespace nav_sim {

struct LineState {
    int hostBaud = 0;                   // what the host has set on the line
    bool baudMatches = true;
    std::uint64_t bytesIn = 0;          // understood
    std::uint64_t bytesLost = 0;        // received at the wrong rate
    std::uint64_t bytesOut = 0;
    std::uint64_t bytesDroppedOut = 0;  // nobody was reading the line
};

class Simulator {
public:
    explicit Simulator(const ModuleConfig& config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Loads the configured coefficient file (or the default one); false
    // with `error` set when it cannot, and the module then refuses WMM requests.
    bool loadMagneticModel(std::string& error);

    // Creates the line, registers it as port `portNumber` (when above 0) and
    // powers the module up.
    platform::Status start(int portNumber = 0);
    // Stops the module and removes the line and its registration.
    void stop();
    // Pulls the cable: the host sees the line hang up.
    void hangUp();

    bool running() const { return m_thread.running(); }
    std::string devicePath() const;
    int portNumber() const;

    // One message of that ID now (see NavModule::emit); false for an unknown ID.
    bool emit(std::uint16_t id);
    // `count` frames back to back.
    void burst(int count);
    void setFaults(const Faults& faults);
    Faults faults() const;
    void setVehicle(const VehicleScript& script);
    void setCompensation(const CompensationScript& script);

    ModuleState state() const;
    Attitude reportedAttitude() const;
    LineState line() const;

private:
    void run();
    void exchange();
    void flush();

    ModuleConfig m_config;
    platform::VirtualPort m_port;
    std::unique_ptr<NavModule> m_module;
    std::shared_ptr<MagneticModel> m_model;

    mutable std::mutex m_mutex;  // the module, the outbox and the line state
    Bytes m_outbox;
    LineState m_line;

    sim_common::SimThread m_thread;
};

}  // namespace nav_sim
