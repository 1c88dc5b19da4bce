// mirrak-sim: a Mirrak magnetometer on a virtual serial port.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/port_map.h"
#include "sim_common/command_line.h"
#include "sim_common/stop_signals.h"
#include "mirrak_sim/simulator.h"

namespace {

const char* kUsage = R"(Usage: mirrak-sim [options]
A Mirrak three-axis magnetometer on a virtual serial port, until Ctrl+C.

  --port N                 port number to register (default 1)
  --baud B                 the magnetometer's line speed (default 9600)
  --rate HZ                records per second (default 10)
  --firmware TEXT          four-character firmware version (default 1.14)
Motion and field:
  --heading DEG            heading at start (default 20)
  --turn-rate DEG/S        turning rate, clockwise (default 5)
  --pitch-amp DEG          pitch swing (default 6)   --pitch-period S (default 13)
  --roll-amp DEG           roll swing (default 9)    --roll-period S  (default 8)
  --still                  no turning and no swinging
  --field H,V              horizontal and vertical earth field, counts (default 3000,6750)
  --hard-iron X,Y,Z        hard-iron offset, counts (default 450,-300,150)
  --noise COUNTS           noise per axis (default 2)
  --seed N                 noise seed (default 1)
Faults:
  --fault none|silent|garbage|no-colon
  --stall-after N          go quiet after N records
Other:
  --verbose                print every command received
  --help                   this text
)";

}  // namespace

int main(int argc, char** argv)
{
    mirrak_sim::Config config;
    int port = 1;
    bool verbose = false;
    sim_common::CommandLine cl("mirrak-sim", argc, argv);
    while (cl.next()) {
        const std::string_view opt = cl.option();
        auto value = [&] { return cl.value(); };
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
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
                cl.fail("--rate is between 0 and 100 records per second");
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
                config.fault = mirrak_sim::Fault::None;
            else if (f == "silent")
                config.fault = mirrak_sim::Fault::Silent;
            else if (f == "garbage")
                config.fault = mirrak_sim::Fault::Garbage;
            else if (f == "no-colon")
                config.fault = mirrak_sim::Fault::NoColon;
            else
                cl.fail("--fault is none, silent, garbage or no-colon");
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
        std::fprintf(stderr, "mirrak-sim: port %d was registered to another simulator (%s); this one takes it over\n",
                     port, taken.devicePath.c_str());
    mirrak_sim::Simulator sim(config);
    if (platform::Status st = sim.start(port); !st) {
        std::fprintf(stderr, "mirrak-sim: %s\n", st.message().c_str());
        return 1;
    }
    std::printf("mirrak-sim: Mirrak on port %d (%s) at %d baud, fault %s. Ctrl+C ends.\n", port,
                sim.devicePath().c_str(), config.baud, mirrak_sim::faultName(config.fault));
    std::fflush(stdout);

    std::size_t shown = 0;
    for (;;) {
        const bool stop = stopSignals.wait(std::chrono::milliseconds(200));
        if (verbose) {
            const auto commands = sim.commands();
            for (; shown < commands.size(); ++shown)
                std::printf("%s\n", commands[shown].c_str());
            std::fflush(stdout);
        }
        if (stop)
            break;
    }
    sim.stop();
    std::printf("mirrak-sim: stopped; port %d released.\n", port);
    return 0;
}
