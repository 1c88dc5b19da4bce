#pragma once
// The options the demo sensor simulators share (port, line speed, rate,
// motion, field, noise, seed, stalling, verbosity), their help text, and
// the loop that keeps such a program alive until Ctrl+C.
//
// The sensors' configurations name these settings alike (baud, rateHz,
// motion.*, field.*, seed, stallAfter), so one template reads them all:
//
//   sim_common::SensorProgram program;
//   while (cl.next()) {
//       if (sim_common::TakeSensorOption(cl, config, program, "records")) continue;
//       if (cl.is("--fault")) config.fault = sim_common::Choice<Fault>(cl, {{"none", Fault::None}, …});
//       …
//   }

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "sim_common/command_line.h"
#include "sim_common/stop_signals.h"

namespace sim_common {

bool IsSupportedBaud(int baud);

struct SensorProgram {
    int port = 1;
    bool verbose = false;
};

// Takes the option `cl` stands on when it is one of the shared ones; false
// when it is not. A malformed value ends the program with its usage message.
// `unit` names what the sensor sends ("lines", "records") in messages.
template <class Config>
bool TakeSensorOption(CommandLine& cl, Config& config, SensorProgram& program, const char* unit)
{
    auto& motion = config.motion;
    if (cl.is("--port")) {
        program.port = static_cast<int>(cl.number());
        if (program.port < 1)
            cl.fail("--port needs a number of 1 or more");
    } else if (cl.is("--baud")) {
        config.baud = static_cast<int>(cl.number());
        if (!IsSupportedBaud(config.baud))
            cl.fail("unsupported baud rate");
    } else if (cl.is("--rate")) {
        config.rateHz = cl.number();
        if (config.rateHz <= 0 || config.rateHz > 100)
            cl.fail(std::string("--rate is between 0 and 100 ") + unit + " per second");
    } else if (cl.is("--heading")) {
        motion.startHeading = cl.number();
    } else if (cl.is("--turn-rate")) {
        motion.turnRate = cl.number();
    } else if (cl.is("--pitch-amp")) {
        motion.pitchAmplitude = cl.number();
    } else if (cl.is("--roll-amp")) {
        motion.rollAmplitude = cl.number();
    } else if (cl.is("--pitch-period")) {
        motion.pitchPeriod = cl.number();
    } else if (cl.is("--roll-period")) {
        motion.rollPeriod = cl.number();
    } else if (cl.is("--still")) {
        motion.turnRate = motion.pitchAmplitude = motion.rollAmplitude = 0;
    } else if (cl.is("--field")) {
        const auto f = cl.numbers<2>();
        config.field.horizontal = f[0];
        config.field.vertical = f[1];
    } else if (cl.is("--hard-iron")) {
        config.field.hardIron = cl.numbers<3>();
    } else if (cl.is("--noise")) {
        config.field.noise = cl.number();
    } else if (cl.is("--seed")) {
        config.seed = static_cast<unsigned>(cl.number());
    } else if (cl.is("--stall-after")) {
        config.stallAfter = static_cast<long>(cl.number());
    } else if (cl.is("--verbose")) {
        program.verbose = true;
    } else {
        return false;
    }
    return true;
}

// The value of the option `cl` stands on, which must be one of `names`.
template <class E>
E Choice(CommandLine& cl, std::initializer_list<std::pair<const char*, E>> names)
{
    const std::string option(cl.option());
    const std::string_view given = cl.value();
    std::string list;
    std::size_t i = 0;
    for (const auto& [name, value] : names) {
        if (given == name)
            return value;
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(name);
        ++i;
    }
    cl.fail(option + " is " + list);
}

std::string FormatNumber(double value);

// The help lines of the shared motion and field options, with the defaults
// of `config`.
template <class Config>
std::string SensorOptionsHelp(const Config& config)
{
    const auto& m = config.motion;
    const auto& f = config.field;
    auto n = FormatNumber;
    auto pad = [](std::string text, std::size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    return "Motion and field:\n"
           "  --heading DEG            heading at start (default " + n(m.startHeading) + ")\n"
           "  --turn-rate DEG/S        turning rate, clockwise (default " + n(m.turnRate) + ")\n" +
           pad("  --pitch-amp DEG          pitch swing (default " + n(m.pitchAmplitude) + ")", 52) +
           "--pitch-period S (default " + n(m.pitchPeriod) + ")\n" +
           pad("  --roll-amp DEG           roll swing (default " + n(m.rollAmplitude) + ")", 52) +
           "--roll-period S  (default " + n(m.rollPeriod) + ")\n"
           "  --still                  no turning and no swinging\n"
           "  --field H,V              horizontal and vertical earth field, counts (default " +
           n(f.horizontal) + "," + n(f.vertical) + ")\n"
           "  --hard-iron X,Y,Z        hard-iron offset, counts (default " + n(f.hardIron[0]) + "," +
           n(f.hardIron[1]) + "," + n(f.hardIron[2]) + ")\n"
           "  --noise COUNTS           noise per axis (default " + n(f.noise) + ")\n"
           "  --seed N                 noise seed (default " + std::to_string(config.seed) + ")\n";
}

// Warns when `port` is registered to another simulator, which this one takes over.
void WarnIfPortTaken(const char* program, int port);

// Returns once Ctrl+C, kill or a closed terminal arrives; every 200 ms, and
// once more at the end, calls `showNew` when `verbose`.
void RunUntilStopped(StopSignals& stop, bool verbose, const std::function<void()>& showNew);

}  // namespace sim_common
