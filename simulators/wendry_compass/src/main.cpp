// wendry-sim: a Wendry or Corvane compass on a virtual serial port.

#include <cstdio>
#include <string>

#include "sim_common/sensor_options.h"
#include "wendry_sim/simulator.h"

namespace {

// The shared sensor-option help is built from a default Config, so the defaults it shows match the
// code's.
std::string usage()
{
    return std::string(R"(Usage: wendry-sim [options]
A Wendry (or Corvane) compass on a virtual serial port, until Ctrl+C.

  --model wendry|corvane   which compass (default wendry)
  --port N                 port number to register (default 1)
  --baud B                 the compass's line speed (default 19200)
  --rate HZ                lines per second (default 10, Corvane 5)
  --boot-ms MS             restart time before the identification (default 1200)
  --firmware TEXT          firmware version shown in the identification
)") + sim_common::SensorOptionsHelp(wendry_sim::Config{}) +
           R"(  --mounting level|upright how the compass is fitted (default level)
Faults:
  --fault none|silent|garbage|no-model|bad-lines
  --id-text TEXT           first identification line instead of the model's
  --stall-after N          go quiet after N data lines
Other:
  --verbose                print every command received
  --help                   this text
)";
}

}  // namespace

int main(int argc, char** argv)
{
    using wendry_sim::Fault;
    using wendry_sim::Model;
    using wendry_sim::Mounting;
    wendry_sim::Config config;
    sim_common::SensorProgram program;
    sim_common::CommandLine cl("wendry-sim", argc, argv);
    while (cl.next()) {
        // Shared sensor options are tried first; only options it does not take reach the checks
        // below.
        if (sim_common::TakeSensorOption(cl, config, program, "lines"))
            continue;
        if (cl.is("--help") || cl.is("-h")) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        } else if (cl.is("--model")) {
            // Choice maps each listed word to its enum value.
            config.model = sim_common::Choice<Model>(cl, {{"wendry", Model::Wendry}, {"corvane", Model::Corvane}});
        } else if (cl.is("--boot-ms")) {
            config.bootMs = static_cast<int>(cl.number());
        } else if (cl.is("--firmware")) {
            config.firmware = cl.value();
        } else if (cl.is("--mounting")) {
            config.mounting = sim_common::Choice<Mounting>(cl, {{"level", Mounting::Level}, {"upright", Mounting::Upright}});
        } else if (cl.is("--fault")) {
            config.fault = sim_common::Choice<Fault>(cl, {{"none", Fault::None},
                                                   {"silent", Fault::Silent},
                                                   {"garbage", Fault::Garbage},
                                                   {"no-model", Fault::NoModelName},
                                                   {"bad-lines", Fault::BadLines}});
        } else if (cl.is("--id-text")) {
            config.idText = cl.value();
        } else {
            // Any option not matched by either set is rejected through the command line's failure
            // path.
            cl.fail("unknown option " + std::string(cl.option()));
        }
    }

    // Before the simulator's thread starts, so that only this thread hears Ctrl+C and kill.
    sim_common::StopSignals stopSignals;

    const int port = program.port;
    // Only a warning: the simulator still tries to start on that port.
    sim_common::WarnIfPortTaken("wendry-sim", port);
    wendry_sim::Simulator sim(config);
    if (platform::Status st = sim.start(port); !st) {
        std::fprintf(stderr, "wendry-sim: %s\n", st.message().c_str());
        return 1;
    }
    std::printf("wendry-sim: %s on port %d (%s) at %d baud, fault %s. Ctrl+C ends.\n",
                wendry_sim::modelName(config.model), port, sim.devicePath().c_str(), config.baud,
                wendry_sim::faultName(config.fault));
    std::fflush(stdout);

    // Counts commands already printed, so each callback pass prints only those received since the
    // last one.
    std::size_t shown = 0;
    sim_common::RunUntilStopped(stopSignals, program.verbose, [&] {
        // commands() returns a vector by value, so the loop works on a snapshot.
        const auto commands = sim.commands();
        for (; shown < commands.size(); ++shown)
            std::printf("%8.3f s  %s\n", commands[shown].atMs / 1000.0, commands[shown].text.c_str());
    });
    // Reached only after RunUntilStopped returns on a stop signal.
    sim.stop();
    std::printf("wendry-sim: stopped; port %d released.\n", port);
    return 0;
}
