// The demo sensor simulators' shared options, read into both sensors' configurations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirrak_sim/simulator.h"
#include "sim_common/sensor_options.h"
#include "wendry_sim/simulator.h"

namespace {

// Runs the option loop a simulator's main() runs, over `args`.
template <class Config>
std::vector<std::string> parse(std::vector<std::string> args, Config& config, sim_common::SensorProgram& program)
{
    // next() pre-increments from index 0, so it skips argv[0]; a program name is inserted to fill
    // that slot.
    args.insert(args.begin(), "sim");
    std::vector<char*> argv;
    // argv points into the strings of `args`, which lives until parse returns, longer than cl.
    for (std::string& a : args)
        argv.push_back(a.data());
    std::vector<std::string> leftOver;
    sim_common::CommandLine cl("sim", static_cast<int>(argv.size()), argv.data());
    // An unclaimed option is recorded without taking its value, so the value is then visited as an
    // option of its own; for "--model corvane" both words come back.
    while (cl.next())
        if (!sim_common::TakeSensorOption(cl, config, program, "lines"))
            leftOver.emplace_back(cl.option());
    return leftOver;
}

enum class Colour { Red, Green, Blue };

// Builds a one-option command line and reads its value through Choice. A name that is not listed
// ends the process, which only EXPECT_EXIT can observe.
Colour pick(std::vector<std::string> args)
{
    args.insert(args.begin(), "sim");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    sim_common::CommandLine cl("sim", static_cast<int>(argv.size()), argv.data());
    // Moves onto the option itself, so Choice reads the argument after it as the value.
    cl.next();
    return sim_common::Choice<Colour>(cl, {{"red", Colour::Red}, {"green", Colour::Green}, {"blue", Colour::Blue}});
}

}  // namespace

TEST(SensorOptions, BothSensorsTakeTheSharedOptions)
{
    // Covers every shared option once, plus a sensor-only option with its value, so both the
    // claimed and the unclaimed paths run.
    const std::vector<std::string> args = {"--port", "4", "--baud", "4800", "--rate", "2.5", "--heading", "90",
                                           "--turn-rate", "-3", "--pitch-amp", "1", "--roll-amp", "2",
                                           "--pitch-period", "5", "--roll-period", "6", "--field", "100,200",
                                           "--hard-iron", "1,-2,3", "--noise", "0", "--seed", "7",
                                           "--stall-after", "12", "--verbose", "--model", "corvane"};
    wendry_sim::Config wendry;
    sim_common::SensorProgram wendryProgram;
    // Options of one sensor alone are left to its program (here with their value).
    EXPECT_EQ(parse(args, wendry, wendryProgram), (std::vector<std::string>{"--model", "corvane"}));
    mirrak_sim::Config mirrak;
    sim_common::SensorProgram mirrakProgram;
    // The same arguments go into the other sensor's Config type, showing that the template fits
    // both layouts.
    parse(args, mirrak, mirrakProgram);

    EXPECT_EQ(wendryProgram.port, 4);
    EXPECT_TRUE(wendryProgram.verbose);
    EXPECT_EQ(wendry.baud, 4800);
    EXPECT_EQ(wendry.rateHz, 2.5);
    EXPECT_EQ(wendry.motion.startHeading, 90);
    EXPECT_EQ(wendry.motion.turnRate, -3);
    EXPECT_EQ(wendry.motion.pitchAmplitude, 1);
    EXPECT_EQ(wendry.motion.rollAmplitude, 2);
    EXPECT_EQ(wendry.motion.pitchPeriod, 5);
    EXPECT_EQ(wendry.motion.rollPeriod, 6);
    EXPECT_EQ(wendry.field.horizontal, 100);
    EXPECT_EQ(wendry.field.vertical, 200);
    EXPECT_EQ(wendry.field.hardIron, (wendry_sim::Vec3{1, -2, 3}));
    EXPECT_EQ(wendry.field.noise, 0);
    EXPECT_EQ(wendry.seed, 7u);
    EXPECT_EQ(wendry.stallAfter, 12);

    EXPECT_EQ(mirrakProgram.port, 4);
    EXPECT_EQ(mirrak.baud, 4800);
    EXPECT_EQ(mirrak.motion.startHeading, 90);
    EXPECT_EQ(mirrak.field.hardIron, (mirrak_sim::Vec3{1, -2, 3}));
    EXPECT_EQ(mirrak.stallAfter, 12);
}

TEST(SensorOptions, StillStopsEveryMotion)
{
    mirrak_sim::Config config;
    sim_common::SensorProgram program;
    // --still zeroes all three motion fields in one chained assignment and leaves the periods as
    // they were.
    parse({"--still"}, config, program);
    EXPECT_EQ(config.motion.turnRate, 0);
    EXPECT_EQ(config.motion.pitchAmplitude, 0);
    EXPECT_EQ(config.motion.rollAmplitude, 0);
}

TEST(SensorOptions, BadValuesEndTheProgramWithUsage)
{
    // Each case pairs arguments with text expected on stderr. EXPECT_EXIT runs parse in a child
    // process, so exit(2) does not end the test, and it matches the text as a regular expression.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--port", "0"}, "--port needs a number of 1 or more"},
        {{"--baud", "1234"}, "unsupported baud rate"},
        {{"--rate", "0"}, "--rate is between 0 and 100 lines per second"},
        {{"--rate", "fast"}, "--rate needs a number"},
        {{"--field", "1"}, "--field needs 2 numbers"},
        {{"--seed"}, "--seed needs a value"},
    };
    for (const auto& c : cases) {
        wendry_sim::Config config;
        sim_common::SensorProgram program;
        // The expected texts are partial: "--rate needs a number" is found inside the fuller
        // message about "fast", and "lines" comes from the unit that parse() passes.
        EXPECT_EXIT(parse(c.args, config, program), ::testing::ExitedWithCode(2), c.message) << c.args[0];
    }
}

TEST(SensorOptions, ChoiceTakesOnlyItsNames)
{
    EXPECT_EQ(pick({"--colour", "green"}), Colour::Green);
    // Matching is exact and case-sensitive, so "Green" fails, and the message lists the names in
    // the order given.
    EXPECT_EXIT(pick({"--colour", "Green"}), ::testing::ExitedWithCode(2), "--colour is red, green or blue");
}

TEST(SensorOptions, HelpShowsEachSensorsDefaults)
{
    // Built from default Configs, so the expected numbers are each sensor's member defaults
    // printed by FormatNumber.
    const std::string wendry = sim_common::SensorOptionsHelp(wendry_sim::Config{});
    EXPECT_NE(wendry.find("heading at start (default 30)"), std::string::npos) << wendry;
    EXPECT_NE(wendry.find("(default 1800,4200)"), std::string::npos) << wendry;
    EXPECT_NE(wendry.find("(default 120,-85,40)"), std::string::npos) << wendry;
    const std::string mirrak = sim_common::SensorOptionsHelp(mirrak_sim::Config{});
    EXPECT_NE(mirrak.find("heading at start (default 20)"), std::string::npos) << mirrak;
    // 3000 and 6750 print without decimals because FormatNumber uses %g.
    EXPECT_NE(mirrak.find("(default 3000,6750)"), std::string::npos) << mirrak;
}
