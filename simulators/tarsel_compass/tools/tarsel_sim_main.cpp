// tarsel-sim: the Tarsel compass on a virtual serial port, for people.
// Runs until Ctrl+C or SIGTERM, then removes its port registration.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "options.h"
#include "platform/clock.h"
#include "sim_common/stop_signals.h"
#include "tarsel_sim/compass_simulator.h"

namespace {

// Serializes say() so lines from the line observer and from the main loop never interleave.
std::mutex g_printMutex;

// Local wall-clock time as HH:MM:SS.mmm; the milliseconds are the epoch count modulo 1000, so
// 12345678 ms gives 678.
std::string timeStamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local {};
    ::localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
    return buf;
}

// Flushes each line so output appears at once even when stdout is piped.
void say(const std::string& text)
{
    std::lock_guard lock(g_printMutex);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[0] is left out, so parse sees only the options.
    const auto parsed = tarsel_sim::cli::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "tarsel-sim: %s\n", error->c_str());
        // Exit code 2 for a command-line error, 1 when the port cannot be created.
        return 2;
    }
    const auto& o = std::get<tarsel_sim::cli::Options>(parsed);
    if (o.help) {
        std::fputs(tarsel_sim::cli::helpText().c_str(), stdout);
        return 0;
    }

    // Before the compass's thread starts, so that only this thread hears the signals.
    sim_common::StopSignals stopSignals;

    tarsel_sim::SimulatorOptions options;
    options.device.identity = o.identity;
    options.device.reportPowerOn = o.reportPowerOn;
    options.device.restartSilenceMs = o.restartSilenceMs;
    options.device.seed = o.seed;
    // --any-baud style option: when set, the simulator does not check the line speed.
    options.checkBaud = !o.anyBaud;
    tarsel_sim::CompassSimulator sim(options);
    sim.setMotion(o.motion);
    sim.setEarthField(o.field);
    sim.setHardIron(o.unit.hardIron);
    sim.setSoftIron(o.unit.softIron);
    sim.setNoise(o.noise);
    sim.setFaults(o.faults);
    // Zero means the factory setting, so only a nonzero index is written.
    if (o.baudIndex)
        sim.setParameter(tarsel_sim::ID_cBaudIndex, o.baudIndex);
    sim.protectFactoryRows(o.protectFactory);
    if (o.verbose)
        sim.setLineObserver([](const std::string& line) { say(timeStamp() + " received: " + line); });

    if (const platform::Status s = sim.start(o.port); !s) {
        std::fprintf(stderr, "tarsel-sim: cannot create port %d: %s\n", o.port, s.message().c_str());
        return 1;
    }
    // After start(): its power-on reset starts the status byte afresh.
    if (o.alertBits)
        sim.raiseAlert(o.alertBits);
    char banner[512];
    std::snprintf(banner, sizeof banner,
                  "tarsel-sim: %s compass on %s, registered as port %d, %d baud; %s. Ctrl+C stops it.",
                  o.identity.name.c_str(), sim.devicePath().c_str(), sim.portNumber(), sim.lineBaud(),
                  o.motion.describe().c_str());
    say(banner);

    const auto started = std::chrono::steady_clock::now();
    // -1 disables restarts; otherwise the first comes one period after start.
    double nextRestart = o.restartEverySeconds > 0 ? o.restartEverySeconds : -1;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The wait ends at the earlier of the next restart and the hang-up time, or never when
        // neither is set. Example: restarts every 10 s with hang-up at 25 s wake at 10, 20, then
        // 25.
        double deadline = -1;
        if (nextRestart > 0)
            deadline = nextRestart;
        if (o.hangUpAfterSeconds > 0 && (deadline < 0 || o.hangUpAfterSeconds < deadline))
            deadline = o.hangUpAfterSeconds;
        // True means a stop signal arrived. The remaining time is rounded up so the wake is not
        // before the deadline, and is clamped at 0 when already overdue.
        if (stopSignals.wait(deadline < 0 ? std::chrono::milliseconds(-1)
                                           : std::chrono::milliseconds(static_cast<long>(
                                                 std::ceil(std::max(0.0, deadline - elapsed) * 1000)))))
            break;
        // Elapsed time is read again because the earlier value predates the wait.
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Hang-up is checked first, so when both are due the line is hung up and no restart
        // happens.
        if (o.hangUpAfterSeconds > 0 && now >= o.hangUpAfterSeconds) {
            sim.hangUp();
            say(timeStamp() + " hung up the line");
            break;
        }
        if (nextRestart > 0 && now >= nextRestart) {
            sim.restart(tarsel_sim::ResetCause::Timer);
            say(timeStamp() + " restarted the compass");
            // Adding the period keeps restarts on a fixed schedule from start; a loop that fell
            // behind catches up one restart per pass.
            nextRestart += o.restartEverySeconds;
        }
    }
    sim.stop();
    say("tarsel-sim: stopped, port " + std::to_string(o.port) + " removed.");
    return 0;
}
