// mirrak-sim: a Mirrak magnetometer on a virtual serial port.

#include <cstdio>
#include <string>

#include "mirrak_sim/simulator.h"
#include "sim_common/sensor_options.h"

namespace {

std::string usage()
{
    // The shared motion and field help comes from a default Config, so the defaults it shows
    // follow the struct's initialisers.
    return std::string(R"(Usage: mirrak-sim [options]
A Mirrak three-axis magnetometer on a virtual serial port, until Ctrl+C.

  --port N                 port number to register (default 1)
  --baud B                 the magnetometer's line speed (default 9600)
  --rate HZ                records per second (default 10)
  --firmware TEXT          four-character firmware version (default 1.14)
)") + sim_common::SensorOptionsHelp(mirrak_sim::Config{}) +
           R"(Faults:
  --fault none|silent|garbage|no-colon|bad-records
  --stall-after N          go quiet after N records
Other:
  --verbose                print every command received
  --help                   this text
)";
}

}  // namespace

int main(int argc, char** argv)
{
    using mirrak_sim::Fault;
    mirrak_sim::Config config;
    sim_common::SensorProgram program;
    sim_common::CommandLine cl("mirrak-sim", argc, argv);
    while (cl.next()) {
        // Shared options are tried first, so an option of this program cannot reuse one of their
        // names.
        if (sim_common::TakeSensorOption(cl, config, program, "records"))
            continue;
        if (cl.is("--help") || cl.is("-h")) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        } else if (cl.is("--firmware")) {
            // The value is copied into a std::string, so argv need not outlive the config.
            config.firmware = cl.value();
        } else if (cl.is("--fault")) {
            config.fault = sim_common::Choice<Fault>(cl, {{"none", Fault::None},
                                                   {"silent", Fault::Silent},
                                                   {"garbage", Fault::Garbage},
                                                   {"no-colon", Fault::NoColon},
                                                   {"bad-records", Fault::BadRecords}});
        } else {
            // fail exits with status 2, so an unknown option ends the program before any port is
            // registered.
            cl.fail("unknown option " + std::string(cl.option()));
        }
    }

    // Before the simulator's thread starts, so that only this thread hears Ctrl+C and kill.
    sim_common::StopSignals stopSignals;

    const int port = program.port;
    // Only warns; the simulator below still registers the port.
    sim_common::WarnIfPortTaken("mirrak-sim", port);
    mirrak_sim::Simulator sim(config);
    // On failure the status message goes to stderr and the program exits with 1, apart from the
    // usage exit of 2.
    if (platform::Status st = sim.start(port); !st) {
        std::fprintf(stderr, "mirrak-sim: %s\n", st.message().c_str());
        return 1;
    }
    std::printf("mirrak-sim: Mirrak on port %d (%s) at %d baud, fault %s. Ctrl+C ends.\n", port,
                sim.devicePath().c_str(), config.baud, mirrak_sim::faultName(config.fault));
    std::fflush(stdout);

    // `shown` persists across calls, so each 200 ms tick prints only the commands added since the
    // last tick; sim.commands() returns a copy taken under the simulator's lock.
    std::size_t shown = 0;
    sim_common::RunUntilStopped(stopSignals, program.verbose, [&] {
        const auto commands = sim.commands();
        for (; shown < commands.size(); ++shown)
            std::printf("%s\n", commands[shown].c_str());
    });
    // Stopping joins the device thread and destroys the line, so the port is released before the
    // final message.
    sim.stop();
    std::printf("mirrak-sim: stopped; port %d released.\n", port);
    return 0;
}
