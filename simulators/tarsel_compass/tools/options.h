#pragma once
// The command line of tarsel-sim.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tarsel_sim/motion.h"
#include "tarsel_sim/types.h"

namespace tarsel_sim::cli {

struct Options {
    int port = 1;
    MotionScript motion;
    std::string motionName = "still";
    EarthField field;
    UnitMagnetics unit;
    NoiseLevels noise;
    std::uint32_t seed = 1;
    Identity identity;
    int baudIndex = 0;  // 0: the factory setting
    bool anyBaud = false;
    bool protectFactory = false;
    bool reportPowerOn = true;
    int restartSilenceMs = 500;
    Faults faults;
    std::uint8_t alertBits = 0;
    double restartEverySeconds = 0;
    double hangUpAfterSeconds = 0;
    bool verbose = false;
    bool help = false;
};

// The options, or a message saying what is wrong with the command line.
std::variant<Options, std::string> parse(const std::vector<std::string>& args);
std::string helpText();

}  // namespace tarsel_sim::cli
