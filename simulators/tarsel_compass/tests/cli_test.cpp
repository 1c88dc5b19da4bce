// The command line of tarsel-sim.

#include <gtest/gtest.h>

#include "options.h"

using namespace tarsel_sim;

namespace {

// cli::parse yields either Options or an error string. An error is recorded as a non-fatal
// failure, and default Options are returned so the test can go on.
cli::Options parseOk(std::vector<std::string> args)
{
    auto r = cli::parse(args);
    if (auto* error = std::get_if<std::string>(&r))
        ADD_FAILURE() << *error;
    return std::holds_alternative<cli::Options>(r) ? std::get<cli::Options>(r) : cli::Options {};
}

// One turn a minute is 6° per second, so at 10 s the heading is 60. The baud index and verbose
// keep their defaults.
TEST(CommandLine, ReadmeCommandRotatesOnPortOne)
{
    const cli::Options o = parseOk({"--port", "1", "--motion", "rotate"});
    EXPECT_EQ(o.port, 1);
    EXPECT_EQ(o.motion.kind(), MotionScript::Kind::Rotate);
    EXPECT_DOUBLE_EQ(o.motion.at(10).heading, 60) << "one turn a minute";
    EXPECT_EQ(o.baudIndex, 0);
    EXPECT_FALSE(o.verbose);
}

TEST(CommandLine, ValuesReachTheirSettings)
{
    // Every option gets a value that differs from its default, so a value that fails to reach its
    // setting shows up as a mismatch.
    const cli::Options o = parseOk({"--field-strength", "40", "--inclination", "-30", "--hard-iron", "100,-50,25",
                                    "--soft-iron", "1.1,0.1,0,0.1,0.9,0,0,0,1", "--seed", "7", "--baud", "9600",
                                    "--firmware", "705", "--name", "Tarsel X", "--garbage", "5", "--slow-replies",
                                    "900", "--error-replies", "6", "--alert", "0x11", "--no-replies", "--verbose",
                                    "--motion", "tilted", "--heading", "45"});
    // --field-strength 40 arrives as 8000, so the option's figure is scaled by 200 before it
    // reaches field.strength.
    EXPECT_DOUBLE_EQ(o.field.strength, 8000);
    EXPECT_DOUBLE_EQ(o.field.inclination, -30);
    EXPECT_EQ(o.unit.hardIron, (Vec3 {100, -50, 25}));
    EXPECT_DOUBLE_EQ(o.unit.softIron.m[1][1], 0.9);
    EXPECT_EQ(o.seed, 7u);
    // --baud 9600 selects index 3, the index later tests read as 9600 on the line.
    EXPECT_EQ(o.baudIndex, 3);
    // --firmware 705 is written into the version as "7.05".
    EXPECT_EQ(o.identity.version, "Rev 7.05 SC 11/20/01");
    EXPECT_EQ(o.identity.name, "Tarsel X");
    EXPECT_EQ(o.faults.garbageEvery, 5);
    EXPECT_EQ(o.faults.replyDelayMs, 900);
    EXPECT_EQ(o.faults.errorDigit, 6);
    EXPECT_TRUE(o.faults.noReplies);
    EXPECT_EQ(o.alertBits, 0x11);
    EXPECT_TRUE(o.verbose);
    // --heading sets the start heading of the tilted script, which otherwise has pitch 10 and roll
    // 5.
    EXPECT_EQ(o.motion.at(3), (Attitude {45, 10, 5})) << "tilted and still unless a rate is given";
    // With --rate 10 the heading has turned 10° after one second, so the rate is in degrees per
    // second.
    EXPECT_EQ(parseOk({"--motion", "tilted", "--rate", "10"}).motion.at(1), (Attitude {10, 10, 5}));
    // The step to 90 begins at 2 s; with --rate 45 the heading at 3 s is only 45, so the rate also
    // limits how fast a step is reached.
    EXPECT_EQ(parseOk({"--motion", "steps", "--steps", "0,90", "--dwell", "2", "--rate", "45"}).motion.at(3),
              (Attitude {45, 0, 0}));
}

TEST(CommandLine, MistakesAreNamed)
{
    // Each list holds one kind of mistake: an unknown option, a missing or out-of-range value, a
    // wrong count of numbers or a name holding " Rev". The firmware bound of 999 is the one
    // withFirmwareRev uses.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},          {"--port"},           {"--port", "0"},          {"--port", "x"},
        {"--baud", "1200"},   {"--motion", "spin"}, {"--pitch", "95"},        {"--hard-iron", "1,2"},
        {"--soft-iron", "1"}, {"--firmware", "1000"}, {"--version", "2.05"},  {"--error-replies", "0"},
        {"--alert", "0x40"},  {"--field-strength", "0"}, {"--steps", "a,b"}, {"--name", "A Rev B"},
    };
    for (const auto& args : bad) {
        const auto r = cli::parse(args);
        // ASSERT stops at the first list that parses, and args[0] names it.
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << args[0];
        EXPECT_FALSE(std::get<std::string>(r).empty());
    }
}

TEST(CommandLine, HelpNamesEveryOptionItAccepts)
{
    // A substring search only proves that each name appears somewhere in the help text.
    const std::string help = cli::helpText();
    for (const char* option : {"--port", "--baud", "--any-baud", "--verbose", "--motion", "--heading", "--pitch",
                               "--roll", "--rate", "--steps", "--dwell", "--field-strength", "--inclination",
                               "--hard-iron", "--soft-iron", "--noise", "--tilt-noise", "--seed", "--name",
                               "--version", "--firmware", "--protect-factory", "--no-power-on-flag",
                               "--restart-time", "--garbage", "--bad-checksum", "--missing-lf", "--unknown",
                               "--no-replies", "--slow-replies", "--error-replies", "--eeprom-error", "--alert",
                               "--restart-every", "--hang-up-after", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
