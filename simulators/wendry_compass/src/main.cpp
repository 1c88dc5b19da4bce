// wendry-sim: a Wendry or Corvane compass on a virtual serial port.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/port_map.h"
#include "sim_common/command_line.h"
#include "sim_common/stop_signals.h"
#include "wendry_sim/simulator.h"

namespace {

const char* kUsage = R"(Usage: wendry-sim [options]
A Wendry (or Corvane) compass on a virtual serial port, until Ctrl+C.

  --model wendry|corvane   which compass (default wendry)
  --port N                 port number to register (default 1)
  --baud B                 the compass's line speed (default 19200)
  --rate HZ                lines per second (default 10, Corvane 5)
  --boot-ms MS             restart time before the identification (default 1200)
  --firmware TEXT          firmware version shown in the identification
Motion and field:
  --heading DEG            heading at start (default 30)
  --turn-rate DEG/S        turning rate, clockwise (default 6)
  --pitch-amp DEG          pitch swing (default 8)   --pitch-period S (default 11)
  --roll-amp DEG           roll swing (default 12)   --roll-period S  (default 7)
  --still                  no turning and no swinging
  --mounting level|upright how the compass is fitted (default level)
  --field H,V              horizontal and vertical earth field, counts (default 1800,4200)
  --hard-iron X,Y,Z        hard-iron offset, counts (default 120,-85,40)
  --noise COUNTS           magnetometer noise (default 3)
  --seed N                 noise seed (default 1)
Faults:
  --fault none|silent|garbage|no-model
  --id-text TEXT           first identification line instead of the model's
  --stall-after N          go quiet after N data lines
Other:
  --verbose                print every command received
  --help                   this text
)";

}  // namespace

int main(int argc, char** argv)
{
    wendry_sim::Config config;
    int port = 1;
    bool verbose = false;
    sim_common::CommandLine cl("wendry-sim", argc, argv);
    while (cl.next()) {
        const std::string_view opt = cl.option();
        auto value = [&] { return cl.value(); };
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (opt == "--model") {
            const std::string_view m = value();
            if (m == "wendry")
                config.model = wendry_sim::Model::Wendry;
            else if (m == "corvane")
                config.model = wendry_sim::Model::Corvane;
            else
                cl.fail("--model is wendry or corvane");
        } else if (opt == "--port") {
            port = static_cast<int>(cl.number());
            if (port < 1)
                cl.fail("--port needs a number of 1 or more");
        } else if (opt == "--baud") {
            config.baud = static_cast<int>(cl.number());
            if (!platform::isSupportedBaud(config.baud))
                cl.fail("unsupported baud rate");
        } else if (opt == "--rate") {
            config.rateHz = cl.number();
            if (config.rateHz <= 0 || config.rateHz > 100)
                cl.fail("--rate is between 0 and 100 lines per second");
        } else if (opt == "--boot-ms") {
            config.bootMs = static_cast<int>(cl.number());
        } else if (opt == "--firmware") {
            config.firmware = value();
        } else if (opt == "--heading") {
            config.motion.startHeading = cl.number();
        } else if (opt == "--turn-rate") {
            config.motion.turnRate = cl.number();
        } else if (opt == "--pitch-amp") {
            config.motion.pitchAmplitude = cl.number();
        } else if (opt == "--roll-amp") {
            config.motion.rollAmplitude = cl.number();
        } else if (opt == "--pitch-period") {
            config.motion.pitchPeriod = cl.number();
        } else if (opt == "--roll-period") {
            config.motion.rollPeriod = cl.number();
        } else if (opt == "--still") {
            config.motion.turnRate = config.motion.pitchAmplitude = config.motion.rollAmplitude = 0;
        } else if (opt == "--mounting") {
            const std::string_view m = value();
            if (m == "level")
                config.mounting = wendry_sim::Mounting::Level;
            else if (m == "upright")
                config.mounting = wendry_sim::Mounting::Upright;
            else
                cl.fail("--mounting is level or upright");
        } else if (opt == "--field") {
            const auto f = cl.numbers<2>();
            config.field.horizontal = f[0];
            config.field.vertical = f[1];
        } else if (opt == "--hard-iron") {
            config.field.hardIron = cl.numbers<3>();
        } else if (opt == "--noise") {
            config.field.noise = cl.number();
        } else if (opt == "--seed") {
            config.seed = static_cast<unsigned>(cl.number());
        } else if (opt == "--fault") {
            const std::string_view f = value();
            if (f == "none")
                config.fault = wendry_sim::Fault::None;
            else if (f == "silent")
                config.fault = wendry_sim::Fault::Silent;
            else if (f == "garbage")
                config.fault = wendry_sim::Fault::Garbage;
            else if (f == "no-model")
                config.fault = wendry_sim::Fault::NoModelName;
            else
                cl.fail("--fault is none, silent, garbage or no-model");
        } else if (opt == "--id-text") {
            config.idText = value();
        } else if (opt == "--stall-after") {
            config.stallAfter = static_cast<long>(cl.number());
        } else if (opt == "--verbose") {
            verbose = true;
        } else {
            cl.fail("unknown option " + std::string(opt));
        }
    }

    // Before the simulator's thread starts, so that only this thread hears Ctrl+C and kill.
    sim_common::StopSignals stopSignals;

    const platform::PortInfo taken = platform::PortMap::describe(port);
    if (taken.source == platform::PortSource::Virtual)
        std::fprintf(stderr, "wendry-sim: port %d was registered to another simulator (%s); this one takes it over\n",
                     port, taken.devicePath.c_str());
    wendry_sim::Simulator sim(config);
    if (platform::Status st = sim.start(port); !st) {
        std::fprintf(stderr, "wendry-sim: %s\n", st.message().c_str());
        return 1;
    }
    std::printf("wendry-sim: %s on port %d (%s) at %d baud, fault %s. Ctrl+C ends.\n",
                wendry_sim::modelName(config.model), port, sim.devicePath().c_str(), config.baud,
                wendry_sim::faultName(config.fault));
    std::fflush(stdout);

    std::size_t shown = 0;
    for (;;) {
        const bool stop = stopSignals.wait(std::chrono::milliseconds(200));
        if (verbose) {
            const auto commands = sim.commands();
            for (; shown < commands.size(); ++shown)
                std::printf("%8.3f s  %s\n", commands[shown].atMs / 1000.0, commands[shown].text.c_str());
            std::fflush(stdout);
        }
        if (stop)
            break;
    }
    sim.stop();
    std::printf("wendry-sim: stopped; port %d released.\n", port);
    return 0;
}
