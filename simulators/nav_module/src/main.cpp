// nav-module-sim: a navigation module on a virtual serial port, for trying
// Orbisk (or anything that speaks the module's protocol) without hardware.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nav_sim/simulator.h"
#include "sim_common/options.h"
#include "sim_common/stop_signals.h"

using namespace nav_sim;

namespace {

const char* const kUsage = R"(Usage: nav-module-sim [options]

A navigation module on a virtual serial line. It answers the host's
requests, streams orientation messages and NMEA heading sentences, runs the
compensation routine and computes the declination from the World Magnetic
Model. Runs until Ctrl+C; the port is unregistered when it ends.

Line:
  --port N              register the line as serial port N (default 1; 0: do not register)
  --baud RATE           the module's speed: 4800, 9600, 19200 or 38400 (default 9600);
                        0 follows whatever the host sets
  --wmm-file PATH       World Magnetic Model coefficients
                        (default: the WMM2025.COF shipped with it)

Identity:
  --firmware MAJ.MIN    version the module reports (default 2.14)
  --options BITS        build option bits, e.g. 0x0100 (default 0x0100; bit 8:
                        the module reports its compensation parameters)
  --serial N            serial number (default 1042)
  --up AXIS             mounting: X, Y, Z, -X, -Y, -Z (default Z)
  --forward AXIS        (default X)

Motion of the vehicle:
  --heading DEG         magnetic heading at start (default 0)
  --turn-rate DEG/S     steady turn, positive to starboard (default 0)
  --pitch DEG, --roll DEG              mean attitude (default 0)
  --pitch-sway DEG, --roll-sway DEG    sway around it (default 0)
  --sway-period S       (default 6)
  --lat DEG, --lon DEG  position, north and east positive (default 44.98, -93.27)
  --alt M               altitude (default 260)
  --speed M/S           speed along the heading (default 0)
  --temperature C       (default 21.5)
  --deviation SIN,COS   heading error of the uncompensated sensor, degrees (default 3,-2)

Output:
  --orient-interval MS  orientation messages at power-up (default 100; 0: none)
  --orient-raw          orientation messages carry accelerometer and magnetometer vectors
  --nmea-interval MS    NMEA heading sentences (default 1000; 0: none)
  --every NAME:MS       send a message on its own every MS, repeatable
                        (e.g. --every rmc:1000 --every stat:5000)
  --power-text TEXT     what DPOWER says
  --reset-silence MS    quiet time after a reset request (default 400)

Start-up defaults in flash:
  --decl DEG, --azimuth-offset DEG, --roll-offset DEG, --pitch-offset DEG

Compensation:
  --comp-sample-hz N    heading samples per second (default 10)
  --comp-report-ms MS   progress messages (default 250)
  --comp-compute-ms MS  length of the computation (default 1500)
  --comp-time-limit S   collection time limit, then "timeout" (default 180)
  --comp-quality Q      quality of a new fit (default 88; 0: computation failure)
  --stored-quality Q    quality of the calibration in flash (default 0); a new fit
                        of lower quality ends in "old better"

Faults:
  --silent              answer nothing and send nothing
  --bad-sum-every N     every N-th frame has its checksum off by one
  --oversize-every N    every N-th frame follows a frame with a length byte over 80
  --burst N[:MS]        N frames back to back every MS (default 2000)
  --flash-fail          writes to flash fail
  --self-test BITS      self-test result bits (default 0: all passed)

  -h, --help            this text

While it runs, type on standard input: a message name (vrsn, orient, rmc,
gpvt, posn, stat, rawd, ped, bug, baud, zdr, obsr, gpsct, fctry, cctbl,
svcal, inip, inia, power, wmm, nmea, ...) to send one now; "burst N";
"silent on" or "silent off"; "state"; "quit".
)";

// Thrown by every parsing helper and caught only in main, which prints the text and exits with
// status 2.
struct UsageError {
    std::string text;
};

// Any text sim_common::parseNumber rejects becomes a UsageError naming both the option and the
// text.
double number(const std::string& option, const std::string& text)
{
    const auto v = sim_common::parseNumber(text);
    if (!v)
        throw UsageError{option + ": not a number: '" + text + "'"};
    return *v;
}

// Checks the inclusive range low..high, so --port 256 fails with "--port: 256 is outside 0 to
// 255"; callers pick the range so the cast to the field's narrower type loses nothing.
long integer(const std::string& option, const std::string& text, long low, long high)
{
    const auto parsed = sim_common::parseInteger(text, 0);
    if (!parsed)
        throw UsageError{option + ": not a whole number: '" + text + "'"};
    const long v = *parsed;
    if (v < low || v > high)
        throw UsageError{option + ": " + text + " is outside " + std::to_string(low) + " to " + std::to_string(high)};
    return v;
}

// X, Y and Z in either case map to 1, 2 and 3, negated for the minus forms; any other text must be
// a number from -128 to 127 so it still fits the int8 field.
std::int8_t axis(const std::string& option, const std::string& text)
{
    static const std::map<std::string, int> names = {{"X", 1}, {"Y", 2}, {"Z", 3}, {"-X", -1}, {"-Y", -2},
                                                     {"-Z", -3}, {"x", 1}, {"y", 2}, {"z", 3}, {"-x", -1},
                                                     {"-y", -2}, {"-z", -3}};
    if (auto it = names.find(text); it != names.end())
        return static_cast<std::int8_t>(it->second);
    return static_cast<std::int8_t>(integer(option, text, -128, 127));
}

// Degrees to counts, 65536 to a turn: 90 gives 16384 and -45 gives -8192. Both ends are excluded
// because 180 would give 32768, one past the int16 maximum.
std::int16_t angle(const std::string& option, const std::string& text)
{
    const double deg = number(option, text);
    if (deg <= -180 || deg >= 180)
        throw UsageError{option + ": an angle must lie between -180 and 180 degrees"};
    return static_cast<std::int16_t>(std::lround(deg * 65536.0 / 360.0));
}

// The config goes to the Simulator as it stands; port and help are read only by main.
struct Options {
    ModuleConfig config;
    int port = 1;
    bool help = false;
};

// Arguments are read left to right, so a repeated option keeps its last value, except --every,
// which adds another entry; the first bad option throws before anything starts.
Options parse(int argc, char** argv)
{
    Options o;
    ModuleConfig& c = o.config;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value so the loop does not read it again as an option; an option last
        // on the line throws "needs a value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError{a + " needs a value"};
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--port") {
            o.port = static_cast<int>(integer(a, value(), 0, 255));
        } else if (a == "--baud") {
            // 0 passes both the range and the list of rates, meaning the module follows the host.
            c.baud = static_cast<int>(integer(a, value(), 0, 38400));
            if (c.baud != 0 && c.baud != 4800 && c.baud != 9600 && c.baud != 19200 && c.baud != 38400)
                throw UsageError{"--baud: the module runs at 4800, 9600, 19200 or 38400 (or 0 to follow the host)"};
        } else if (a == "--wmm-file") {
            c.magneticModelFile = value();
        } else if (a == "--firmware") {
            // Split at the first dot: "2.14" gives 2 and 14, "2" gives minor 0, and "2.5" gives
            // minor 5, which the start-up line prints as 2.05.
            const std::string v = value();
            const auto dot = v.find('.');
            c.identity.major = static_cast<std::int16_t>(integer(a, v.substr(0, dot), 0, 32767));
            c.identity.minor = dot == std::string::npos ? 0 : static_cast<std::int16_t>(integer(a, v.substr(dot + 1), 0, 99));
        } else if (a == "--options") {
            c.identity.options = static_cast<std::uint16_t>(integer(a, value(), 0, 0xFFFF));
        } else if (a == "--serial") {
            c.identity.serialNumber = static_cast<std::int32_t>(integer(a, value(), -2147483647L - 1, 2147483647L));
        } else if (a == "--up") {
            c.identity.upAxis = axis(a, value());
        } else if (a == "--forward") {
            c.identity.forwardAxis = axis(a, value());
        } else if (a == "--heading") {
            c.vehicle.headingDeg = number(a, value());
        } else if (a == "--turn-rate") {
            c.vehicle.turnRateDegPerS = number(a, value());
        } else if (a == "--pitch") {
            c.vehicle.pitchDeg = number(a, value());
        } else if (a == "--roll") {
            c.vehicle.rollDeg = number(a, value());
        } else if (a == "--pitch-sway") {
            c.vehicle.pitchSwayDeg = number(a, value());
        } else if (a == "--roll-sway") {
            c.vehicle.rollSwayDeg = number(a, value());
        } else if (a == "--sway-period") {
            c.vehicle.swayPeriodS = number(a, value());
        } else if (a == "--lat") {
            c.vehicle.latitudeDeg = number(a, value());
            if (std::abs(c.vehicle.latitudeDeg) > 90)
                throw UsageError{"--lat: a latitude lies between -90 and 90"};
        } else if (a == "--lon") {
            c.vehicle.longitudeDeg = number(a, value());
            if (std::abs(c.vehicle.longitudeDeg) > 180)
                throw UsageError{"--lon: a longitude lies between -180 and 180"};
        } else if (a == "--alt") {
            c.vehicle.altitudeM = number(a, value());
        } else if (a == "--speed") {
            c.vehicle.speedMps = number(a, value());
        } else if (a == "--temperature") {
            c.vehicle.temperatureC = number(a, value());
        } else if (a == "--deviation") {
            const std::string v = value();
            const auto comma = v.find(',');
            if (comma == std::string::npos)
                throw UsageError{"--deviation takes SIN,COS in degrees"};
            c.vehicle.deviationSinDeg = number(a, v.substr(0, comma));
            c.vehicle.deviationCosDeg = number(a, v.substr(comma + 1));
        } else if (a == "--orient-interval") {
            c.defaults.orientIntervalMs = static_cast<std::int16_t>(integer(a, value(), 0, 30000));
        } else if (a == "--orient-raw") {
            c.orientRaw = true;
        } else if (a == "--nmea-interval") {
            c.nmeaIntervalMs = static_cast<int>(integer(a, value(), 0, 3600000));
        } else if (a == "--every") {
            const std::string v = value();
            const auto colon = v.find(':');
            // Without a colon the whole text is taken as the name and the colon check then rejects
            // it; 66, the reset request, is refused because emit cannot send it.
            const std::uint16_t id = messageIdByName(v.substr(0, colon));
            if (id == 0 || id == 66 || colon == std::string::npos)
                throw UsageError{"--every takes NAME:MS with the name of a message the module sends, e.g. rmc:1000"};
            c.periodic.push_back({id, static_cast<int>(integer(a, v.substr(colon + 1), 10, 3600000))});
        } else if (a == "--power-text") {
            c.powerText = value();
            if (c.powerText.size() > 79)
                throw UsageError{"--power-text: at most 79 characters"};
        } else if (a == "--reset-silence") {
            c.resetSilenceMs = static_cast<int>(integer(a, value(), 0, 60000));
        } else if (a == "--decl") {
            c.defaults.declination = angle(a, value());
        } else if (a == "--azimuth-offset") {
            c.defaults.azimuthOffset = angle(a, value());
        } else if (a == "--roll-offset") {
            c.defaults.rollOffset = angle(a, value());
        } else if (a == "--pitch-offset") {
            c.defaults.pitchOffset = angle(a, value());
        } else if (a == "--comp-sample-hz") {
            c.compensation.sampleHz = static_cast<int>(integer(a, value(), 1, 1000));
        } else if (a == "--comp-report-ms") {
            c.compensation.reportMs = static_cast<int>(integer(a, value(), 10, 60000));
        } else if (a == "--comp-compute-ms") {
            c.compensation.computeMs = static_cast<int>(integer(a, value(), 1, 600000));
        } else if (a == "--comp-time-limit") {
            // Seconds with a fraction, stored in milliseconds: 0.5 gives 500 and the default 180
            // is 180000.
            const double seconds = number(a, value());
            if (seconds <= 0 || seconds > 86400)
                throw UsageError{"--comp-time-limit: seconds between 0 and 86400"};
            c.compensation.timeLimitMs = static_cast<int>(seconds * 1000);
        } else if (a == "--comp-quality") {
            c.compensation.quality = static_cast<int>(integer(a, value(), -32768, 32767));
        } else if (a == "--stored-quality") {
            c.compensation.storedQuality = static_cast<int>(integer(a, value(), 0, 32767));
        } else if (a == "--silent") {
            c.faults.silent = true;
        } else if (a == "--bad-sum-every") {
            c.faults.badSumEvery = static_cast<int>(integer(a, value(), 0, 1000000));
        } else if (a == "--oversize-every") {
            c.faults.oversizeEvery = static_cast<int>(integer(a, value(), 0, 1000000));
        } else if (a == "--burst") {
            // "N" alone keeps 2000 ms; "5:250" sends five frames every 250 ms.
            const std::string v = value();
            const auto colon = v.find(':');
            c.faults.burstSize = static_cast<int>(integer(a, v.substr(0, colon), 1, 1000));
            c.faults.burstIntervalMs =
                colon == std::string::npos ? 2000 : static_cast<int>(integer(a, v.substr(colon + 1), 10, 3600000));
        } else if (a == "--flash-fail") {
            c.faults.flashFailure = true;
        } else if (a == "--self-test") {
            c.faults.selfTestBits = static_cast<std::uint16_t>(integer(a, value(), 0, 0xFFFF));
        } else {
            throw UsageError{"unknown option " + a};
        }
    }
    return o;
}

// The attitude printed is what the module reports, with deviation, declination and offsets
// applied, and angles kept as counts are turned back to degrees, so 16384 prints as 90.0.
void printState(const Simulator& sim)
{
    const ModuleState s = sim.state();
    const LineState l = sim.line();
    const Attitude a = sim.reportedAttitude();
    auto deg = [](std::int16_t counts) { return counts * 360.0 / 65536.0; };
    std::printf("azimuth %.1f  pitch %.1f  roll %.1f | decl %.1f  offsets az %.1f roll %.1f pitch %.1f  "
                "orient %d ms | compensation state %d status %d quality %d%s | requests %llu answered, "
                "%llu ignored, %llu bad frames | sent %llu frames, %llu sentences | host at %d baud%s\n",
                a.headingDeg, a.pitchDeg, a.rollDeg, deg(s.declination), deg(s.azimuthOffset), deg(s.rollOffset),
                deg(s.pitchOffset), s.orientIntervalMs, s.compensationState, s.compensationStatus, s.storedQuality,
                s.compensated ? " (in use)" : "", static_cast<unsigned long long>(s.requestsAnswered),
                static_cast<unsigned long long>(s.requestsIgnored), static_cast<unsigned long long>(s.framesRejected),
                static_cast<unsigned long long>(s.framesSent), static_cast<unsigned long long>(s.sentencesSent),
                l.hostBaud, l.baudMatches ? "" : " (wrong rate: nothing gets through)");
    // Flushed at once so the line shows even when standard output is a pipe and not a terminal.
    std::fflush(stdout);
}

// One line typed while running; false to stop.
bool command(Simulator& sim, const std::string& line)
{
    // Only the first word picks the command; a blank line does nothing and keeps the program
    // running.
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return true;
    if (word == "quit" || word == "exit")
        return false;
    if (word == "help") {
        std::printf("message names send one now; burst N; silent on|off; state; quit\n");
    } else if (word == "state") {
        printState(sim);
    } else if (word == "burst") {
        // "burst" alone sends 10 frames; a given count is held to 1..1000.
        int n = 10;
        in >> n;
        sim.burst(std::clamp(n, 1, 1000));
    } else if (word == "silent") {
        // Any word but "off", or no word at all, makes the module silent.
        std::string how;
        in >> how;
        // The whole fault set is copied, one flag changed and the set written back, so the other
        // faults keep their values.
        Faults f = sim.faults();
        f.silent = how != "off";
        sim.setFaults(f);
        std::printf("module %s\n", f.silent ? "silent" : "talking");
    } else if (const std::uint16_t id = messageIdByName(word); id != 0 && sim.emit(id)) {
        std::printf("sent %s\n", messageNameById(id));
    } else {
        std::printf("unknown command '%s' (type help)\n", word.c_str());
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

// Exit status is 2 for a bad command line, 1 when signals cannot be watched or the simulator
// cannot start, and 0 after a normal stop.
int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "nav-module-sim: %s\n(nav-module-sim --help lists the options)\n", e.text.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Ctrl+C and friends arrive on a descriptor, beside standard input.
    sim_common::StopSignals stopSignals;
    // Checked before the simulator exists, so a failure here leaves no port registered.
    if (!stopSignals.valid()) {
        std::fprintf(stderr, "nav-module-sim: cannot watch for signals: %s\n", std::strerror(errno));
        return 1;
    }

    Simulator sim(options.config);
    std::string modelError;
    // A missing or unreadable model file is not fatal; the simulator starts all the same.
    const bool haveModel = sim.loadMagneticModel(modelError);
    if (!haveModel)
        std::fprintf(stderr, "nav-module-sim: %s; WMM requests will be refused\n", modelError.c_str());
    // The Status tests false on failure and carries the message printed.
    if (platform::Status s = sim.start(options.port); !s) {
        std::fprintf(stderr, "nav-module-sim: %s\n", s.message().c_str());
        return 1;
    }
    const ModuleConfig& c = options.config;
    // With port 0 the port part is left out and only the device path is printed, and baud 0 prints
    // as "any". The c_str pointers of the temporary strings stay valid until printf returns.
    std::printf("nav-module-sim: navigation module %d.%02d, serial %d, on %s%s at %s baud\n", c.identity.major,
                c.identity.minor, c.identity.serialNumber,
                options.port > 0 ? ("port " + std::to_string(options.port) + " (").c_str() : "",
                (sim.devicePath() + (options.port > 0 ? ")" : "")).c_str(),
                c.baud ? std::to_string(c.baud).c_str() : "any");
    std::printf("Ctrl+C stops it; type help for commands.\n");
    std::fflush(stdout);

    // pending keeps typed bytes after the last newline until the rest of the line arrives.
    bool stdinOpen = true;
    std::string pending;
    for (;;) {
        // Waits with no timeout on the signal descriptor and standard input; once input has ended,
        // its slot holds -1, which poll skips, so only a signal can end the program.
        pollfd fds[2] = {{stopSignals.fd(), POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The signal is checked first, so a stop wins even when input arrived at the same moment.
        if (fds[0].revents & POLLIN)
            break;
        // POLLHUP and POLLERR also lead to a read, whose 0 or -1 result marks the input closed.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) {
                stdinOpen = false;  // keep running until a signal
                continue;
            }
            // A command split across two reads runs only once its newline arrives; a last line
            // with no newline never runs.
            pending.append(buffer, static_cast<std::size_t>(n));
            bool keepGoing = true;
            // Complete lines run in order; after quit the loop ends and any lines still pending
            // are dropped.
            for (std::size_t eol; keepGoing && (eol = pending.find('\n')) != std::string::npos;) {
                keepGoing = command(sim, pending.substr(0, eol));
                pending.erase(0, eol + 1);
            }
            if (!keepGoing)
                break;
        }
    }
    // Reached after a signal, a quit command or a poll failure other than EINTR.
    sim.stop();
    std::printf("nav-module-sim: stopped; port %d unregistered\n", options.port);
    return 0;
}
