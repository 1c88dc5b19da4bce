/*
 * Turns the simulator's command-line arguments into an Options value or an error message, and
 * supplies the usage text that describes them. parse walks the arguments once, left to right, and
 * each option takes at most the one argument after it. Motion settings are gathered on the side
 * and turned into a MotionScript only after the loop, so --pitch, --roll, --rate, --steps and
 * --dwell work wherever they stand relative to --motion. The identity is adjusted by --firmware
 * and validated once all arguments are read, and the first rejected value ends parsing with a
 * message naming its option.
 */
#include "options.h"

#include "sim_common/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace tarsel_sim::cli {

namespace {

using sim_common::parseInteger;
using sim_common::parseNumber;
using sim_common::parseNumberList;

}  // namespace

// The text states each option's range and default, and parse enforces the same ones, such as the
// baud rates, motion names, the 1-8 error digit and the default rates of 6 and 30, so a change to
// one belongs in both.
std::string helpText()
{
    return R"HELP(Usage: tarsel-sim [options]

Simulates a Tarsel digital compass on a virtual serial line (a
pseudo-terminal) and registers it as a numbered port, so that Vantor32 and
the other programs of the suite open it like a real port. Prints the device
path and port number, then runs until Ctrl+C or SIGTERM, when it removes the
port again.

Line:
  --port N              register as port N (default 1)
  --baud RATE           the compass's baud rate: 2400, 4800, 9600 or 19200
                        (default 19200, its factory setting); a host at
                        another rate receives garbage, as on a real line
  --any-baud            accept the host at any baud rate
  --verbose             print every line the compass receives

Motion (angles in degrees; heading clockwise from magnetic north, pitch nose
up, roll right side down):
  --motion KIND         still | rotate | steps | tumble | tilted (default still)
                          still   held at --heading/--pitch/--roll
                          rotate  turning about the vertical at --rate
                          steps   held at each of --steps for --dwell seconds,
                                  turning clockwise at --rate in between
                          tumble  free 3D motion, upside down included
                          tilted  held out of level (pitch 10, roll 5 unless
                                  given), turning at --rate when given
  --heading DEG         starting heading (default 0)
  --pitch DEG           pitch (default 0)
  --roll DEG            roll (default 0)
  --rate DEG_PER_S      turn rate (rotate 6, steps 30, tumble 30)
  --steps H1,H2,...     headings of the steps motion (default every 45°)
  --dwell SECONDS       time at each step (default 5)

Magnetics:
  --field-strength UT   total Earth field in microtesla (default 50; the
                        compass counts 200 per microtesla)
  --inclination DEG     dip of the field below the horizon (default 60)
  --hard-iron X,Y,Z     the unit's own magnetism in counts, along the card's
                        forward, left and down axes (default 0,0,0)
  --soft-iron M11,M12,M13,M21,M22,M23,M31,M32,M33
                        soft-iron distortion matrix (default identity)
  --noise COUNTS        magnetometer noise, standard deviation (default 2)
  --tilt-noise DEG      tilt sensor noise, standard deviation (default 0.03)
  --seed N              seed of the noise (default 1)

Identity:
  --name TEXT           name in the version line (default Tarsel)
  --version TEXT        version text: "Rev x.yy", free text and a date with
                        '/' (default "Rev 2.05 SC 11/20/01")
  --firmware N          revision number 0-999 put into the version text
                        (705 gives "Rev 7.05 ..."; 700 or more counts as new
                        firmware)

Settings:
  --protect-factory     write-protect the "(P)" factory rows (error 6)
  --no-power-on-flag    do not report a power-on reset in the first status
  --restart-time MS     silence of a restart (default 500)

Faults (N: every Nth line the compass sends):
  --garbage N           junk bytes after every Nth line
  --bad-checksum N      a wrong checksum on every Nth line
  --missing-lf N        every Nth line ends with CR only
  --unknown N           an unknown sentence ($HCHDM) after every Nth line
  --no-replies          answer no query or command
  --slow-replies MS     answer everything MS milliseconds late
  --error-replies D     refuse every '#' command with error digit D (1-8)
  --eeprom-error        restarts find the stored settings unreadable
  --alert BITS          set status alert bits (0x01-0x3F) at start
  --restart-every SEC   restart (timer reset) every SEC seconds
  --hang-up-after SEC   pull the cable after SEC seconds and exit

  --help                this text
)HELP";
}

// A later copy of an option overrides an earlier one; --help only sets a flag, so arguments after
// it are still checked and can still fail.
std::variant<Options, std::string> parse(const std::vector<std::string>& args)
{
    Options o;
    Attitude start;
    // These are optional so that tilted can tell an absent --pitch or --roll from 0 and use 10 and
    // 5 instead, and each motion can choose its own default rate.
    std::optional<double> rate, pitch, roll;
    std::vector<double> steps {0, 45, 90, 135, 180, 225, 270, 315};
    double dwell = 5;
    std::optional<int> firmware;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument by advancing i, so the loop skips past it; an option given
        // last gets nullopt and fails as a bad value.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // Writes out only when the text parses; a failure returns an error at once, so the
        // untouched value is never used.
        const auto needNumber = [&](double& out) -> bool {
            const auto v = value();
            const auto n = v ? parseNumber(*v) : std::nullopt;
            if (n)
                out = *n;
            return n.has_value();
        };
        // An out-of-range value counts as a failure just like unparsable text, and out is written
        // only when both checks pass.
        const auto needInt = [&](long min, long max, long& out) -> bool {
            const auto v = value();
            const auto n = v ? parseInteger(*v, 0) : std::nullopt;
            if (n && *n >= min && *n <= max)
                out = *n;
            return n && *n >= min && *n <= max;
        };
        // Rebuilt for each argument so that every error names the option as it was typed.
        const std::string bad = "invalid value for " + a;
        long n = 0;
        double d = 0;

        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--port") {
            if (!needInt(1, 999, n))
                return bad + " (a port number from 1)";
            o.port = static_cast<int>(n);
        } else if (a == "--baud") {
            // The wide range lets any plausible integer reach the switch, so an unsupported rate
            // gets the message listing the four rates; 2400 to 19200 become indices 1 to 4.
            if (!needInt(0, 1000000, n))
                return bad;
            switch (n) {
            case 2400: o.baudIndex = 1; break;
            case 4800: o.baudIndex = 2; break;
            case 9600: o.baudIndex = 3; break;
            case 19200: o.baudIndex = 4; break;
            default: return bad + " (2400, 4800, 9600 or 19200)";
            }
        } else if (a == "--any-baud") {
            o.anyBaud = true;
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--motion") {
            const auto v = value();
            // Only the name is stored here; the script is built after the loop, once all motion
            // options are known.
            if (!v || (*v != "still" && *v != "rotate" && *v != "steps" && *v != "tumble" && *v != "tilted"))
                return bad + " (still, rotate, steps, tumble or tilted)";
            o.motionName = *v;
        } else if (a == "--heading") {
            if (!needNumber(start.heading))
                return bad;
        } else if (a == "--pitch") {
            // The limits match the help text: pitch within ±90°, roll within ±180°, while heading
            // accepts any number.
            if (!needNumber(d) || std::fabs(d) > 90)
                return bad + " (-90 to 90)";
            pitch = d;
        } else if (a == "--roll") {
            if (!needNumber(d) || std::fabs(d) > 180)
                return bad + " (-180 to 180)";
            roll = d;
        } else if (a == "--rate") {
            if (!needNumber(d))
                return bad;
            rate = d;
        } else if (a == "--steps") {
            const auto v = value();
            const auto list = v ? parseNumberList(*v, 0) : std::nullopt;
            if (!list)
                return bad + " (headings separated by commas)";
            steps = *list;
        } else if (a == "--dwell") {
            if (!needNumber(dwell) || dwell < 0)
                return bad;
        } else if (a == "--field-strength") {
            if (!needNumber(d) || d <= 0 || d > 150)
                return bad + " (microtesla, above 0 and at most 150)";
            // Stored in sensor counts: at the help text's 200 counts per microtesla, the default
            // of 50 µT is 10000 counts.
            o.field.strength = d * kCountsPerMicrotesla;
        } else if (a == "--inclination") {
            // The value is written into the field before the range check, but an out-of-range
            // value still ends parsing.
            if (!needNumber(o.field.inclination) || std::fabs(o.field.inclination) > 90)
                return bad + " (-90 to 90)";
        } else if (a == "--hard-iron") {
            const auto v = value();
            const auto list = v ? parseNumberList(*v, 3) : std::nullopt;
            if (!list)
                return bad + " (three numbers: X,Y,Z)";
            o.unit.hardIron = {(*list)[0], (*list)[1], (*list)[2]};
        } else if (a == "--soft-iron") {
            const auto v = value();
            const auto list = v ? parseNumberList(*v, 9) : std::nullopt;
            if (!list)
                return bad + " (nine numbers, row by row)";
            // Fills the matrix row by row: k = 5 goes to m[1][2], the third entry of the second
            // row.
            for (std::size_t k = 0; k < 9; ++k)
                o.unit.softIron.m[k / 3][k % 3] = (*list)[k];
        } else if (a == "--noise") {
            if (!needNumber(o.noise.magCounts) || o.noise.magCounts < 0)
                return bad;
        } else if (a == "--tilt-noise") {
            if (!needNumber(o.noise.tiltDegrees) || o.noise.tiltDegrees < 0)
                return bad;
        } else if (a == "--seed") {
            // Accepts the full unsigned 32-bit range before narrowing.
            if (!needInt(0, 0xFFFFFFFFL, n))
                return bad;
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--name") {
            const auto v = value();
            if (!v)
                return bad;
            o.identity.name = *v;
        } else if (a == "--version") {
            const auto v = value();
            if (!v)
                return bad;
            o.identity.version = *v;
        } else if (a == "--firmware") {
            if (!needInt(0, 999, n))
                return bad + " (0-999)";
            // Held until after the loop, so the revision goes into whichever --version came last,
            // whatever the order.
            firmware = static_cast<int>(n);
        } else if (a == "--protect-factory") {
            o.protectFactory = true;
        } else if (a == "--no-power-on-flag") {
            o.reportPowerOn = false;
        } else if (a == "--restart-time") {
            if (!needInt(0, 60000, n))
                return bad;
            o.restartSilenceMs = static_cast<int>(n);
        } else if (a == "--garbage") {
            if (!needInt(1, 1000000, n))
                return bad;
            // Each every-Nth-line fault needs N of at least 1, and 1 hits every line.
            o.faults.garbageEvery = static_cast<int>(n);
        } else if (a == "--bad-checksum") {
            if (!needInt(1, 1000000, n))
                return bad;
            o.faults.badChecksumEvery = static_cast<int>(n);
        } else if (a == "--missing-lf") {
            if (!needInt(1, 1000000, n))
                return bad;
            o.faults.missingLfEvery = static_cast<int>(n);
        } else if (a == "--unknown") {
            if (!needInt(1, 1000000, n))
                return bad;
            o.faults.unknownSentenceEvery = static_cast<int>(n);
        } else if (a == "--no-replies") {
            o.faults.noReplies = true;
        } else if (a == "--slow-replies") {
            if (!needInt(0, 60000, n))
                return bad;
            o.faults.replyDelayMs = static_cast<int>(n);
        } else if (a == "--error-replies") {
            if (!needInt(1, 8, n))
                return bad + " (1-8)";
            o.faults.errorDigit = static_cast<int>(n);
        } else if (a == "--eeprom-error") {
            o.faults.eepromReadError = true;
        } else if (a == "--alert") {
            // 0 is refused, so --alert sets at least one of the six bits.
            if (!needInt(1, 0x3F, n))
                return bad + " (1-0x3F)";
            o.alertBits = static_cast<std::uint8_t>(n);
        } else if (a == "--restart-every") {
            // Both times must be positive; zero or a negative value is an error rather than a way
            // to turn the fault off.
            if (!needNumber(o.restartEverySeconds) || o.restartEverySeconds <= 0)
                return bad;
        } else if (a == "--hang-up-after") {
            if (!needNumber(o.hangUpAfterSeconds) || o.hangUpAfterSeconds <= 0)
                return bad;
        } else {
            // Any unrecognised argument, plain text included, ends parsing.
            return "unknown option " + a + " (see --help)";
        }
    }

    // The revision is applied before validation, so identityProblem checks the rewritten version
    // text.
    if (firmware)
        o.identity = withFirmwareRev(o.identity, *firmware);
    if (const std::string problem = identityProblem(o.identity); !problem.empty())
        return "invalid identity: " + problem;

    start.pitch = pitch.value_or(0);
    start.roll = roll.value_or(0);
    // Pitch and roll default to 0 except for tilted, and the default rate depends on the motion: 6
    // for rotate, 30 for steps and tumble.
    if (o.motionName == "still") {
        o.motion = MotionScript::still(start);
    } else if (o.motionName == "rotate") {
        o.motion = MotionScript::rotate(rate.value_or(6), start);
    } else if (o.motionName == "steps") {
        // steps takes only pitch and roll from the start attitude, so --heading has no effect on
        // it.
        o.motion = MotionScript::steps(steps, dwell, rate.value_or(30), start.pitch, start.roll);
    } else if (o.motionName == "tumble") {
        o.motion = MotionScript::tumble(rate.value_or(30), start);
    } else {
        start.pitch = pitch.value_or(10);
        start.roll = roll.value_or(5);
        o.motion = rate ? MotionScript::rotate(*rate, start) : MotionScript::still(start);
    }
    return o;
}

}  // namespace tarsel_sim::cli
