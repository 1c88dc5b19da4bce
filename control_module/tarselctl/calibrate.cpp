/*
 * Runs the calibrate subcommand: it picks a mode from the first argument, starts calibration on
 * the control and streams progress records, then the coefficient and fit records, to the output.
 * Offline mode names a raw-data file through the environment and needs its results to have arrived
 * by the time StartCalibrate returns. The live modes then loop, pumping the dispatcher, watching
 * for the end of the serial session, a time limit, a record count and the stop flag, and passing
 * lines typed on standard input as calibration commands. The event callbacks capture this
 * function's locals, so every return after they are set clears them.
 */
#include "calibrate.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "command.h"

namespace tarselctl {

using namespace tarsel;

namespace {

// count caps the progress records printed in every mode; only in vref does reaching it also end
// the run.
struct CalibrateRequest {
    std::vector<std::string> args;   // the words after "calibrate"
    std::optional<double> seconds;   // time limit
    std::optional<long> count;       // vref: progress records to print
};

struct StateText {
    int state;
    const char* name;
    const char* help;
};

// The type library's names and help strings.
constexpr StateText kStates[] = {
    {0, "CAL_SETUP_ERR", "Problem putting compass into Calibrate mode"},
    {1, "CAL_RESTORE", "Restoring compass operation from Calibrate to Normal mode"},
    {2, "CAL_BAD_COMMAND", "Unknown or unexpected command passed in CalibrateCmd() method"},
    {3, "CAL_DESTROYING_OBJECT", "Processing CAL_ABORT_CMD passed in CalibrateCmd() method"},
    {4, "CAL_COMMAND_ASSERTED", "Processing command passed in CalibrateCmd() method"},
    {10, "CAL_NO_IO_OBJECT", "StartCalibrate() method not invoked or failed"},
    {11, "CAL_CONTINUE", "In process of changing operation to or from Calibrate mode"},
    {12, "CAL_SAMPLE_DIRECTION_RESET", "Change of rotation direction detected in Auto Sample mode (not used)"},
    {13, "CAL_COLLECT_DIRECTION_RESET", "Change of rotation direction detected in Continuous rotation mode"},
    {14, "CAL_COLLECT_OVERFLOW_RESET", "Too many vectors collected - out of memory"},
    {15, "CAL_COLLECT_SLOW_RESET", "Calculated rotation rate too slow"},
    {16, "CAL_COLLECT_FAST_RESET", "Calculated rotation rate too fast"},
    {17, "CAL_COLLECT_COUNT_RESET", "Not used"},
    {18, "CAL_COLLECT_TIME_RESET", "Too much time between samples (possible intermittent connection)"},
    {19, "CAL_COLLECT_MAG_RESET", "Change in X-Y magnetic field strength greater than specified threshold"},
    {20, "CAL_SAMPLE_IGNORE", "Currently ignoring and discarding readings in Manual Sample mode"},
    {21, "CAL_SAMPLE_ROTATE", "Rotate to next sample position in Auto Sample mode (not used)"},
    {22, "CAL_SAMPLE_STOP", "Waiting for stopped condition in Auto Sample mode (not used)"},
    {23, "CAL_COLLECT_OK", "Collecting calibration data in Continuous rotation mode"},
    {24, "CAL_COLLECT_SLOWER", "Rotating too fast in Continuous rotation mode"},
    {25, "CAL_COLLECT_FASTER", "Rotating too slow in Continuous rotation mode"},
    {26, "CAL_COLLECT_START", "Initializing for data collection in Continuous rotation mode"},
    {27, "CAL_SAMPLE_COLLECT", "Currently capturing and averaging readings in Manual Sample mode"},
    {28, "CAL_CALCULATE", "Calculating compensation coefficients and quality metrics"},
    {29, "CAL_RESULTS_READY", "Calibration results ready, completion event triggered"},
    {30, "CAL_SAMPLE_ERROR", "Inadequate sample spacing in Sample mode"},
};

const StateText* stateText(int state)
{
    for (const StateText& s : kStates)
        if (s.state == state)
            return &s;
    return nullptr;
}

// Prints the state's name and help text, or its number and "unexpected state" when it is not in
// kStates (for example "7: StartCalibrate: unexpected state"); it always returns kExitCalibration.
int calibrationFailed(int state, const std::string& what)
{
    const StateText* s = stateText(state);
    std::fprintf(stderr, "%s: %s: %s\n", s ? s->name : std::to_string(state).c_str(), what.c_str(),
                 s ? s->help : "unexpected state");
    return kExitCalibration;
}

// Up to 10 significant digits in general notation, so 0.1 prints as "0.1" and very large or small
// values switch to exponent form.
Field real(std::string name, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return {std::move(name), std::string(buf, r.ptr), false};
}

// Lines typed on standard input, read without blocking.
class CommandInput {
public:
    // The next complete line, if one is waiting.
    std::optional<std::string> poll()
    {
        // A complete buffered line is returned before standard input is polled again, and the zero
        // timeout means the call never waits. POLLHUP counts as readable so that end of input is
        // seen; a poll error or nothing waiting just returns nullopt.
        while (m_open) {
            if (auto line = takeLine())
                return line;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)))
                return std::nullopt;
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            // At end of input or a read error the reader closes for good; a last line without '\n'
            // is returned once, untrimmed, and every later call returns nullopt.
            if (n <= 0) {
                m_open = false;  // end of input: the run goes on by itself
                if (!m_pending.empty())
                    return std::exchange(m_pending, {});
                return std::nullopt;
            }
            m_pending.append(buf, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

private:
    // Splits at the first '\n' and trims trailing CR and spaces, so "finish" followed by a space,
    // CR and LF gives "finish"; leading spaces stay.
    std::optional<std::string> takeLine()
    {
        const auto nl = m_pending.find('\n');
        if (nl == std::string::npos)
            return std::nullopt;
        std::string line = m_pending.substr(0, nl);
        m_pending.erase(0, nl + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        return line;
    }
    bool m_open = true;
    std::string m_pending;
};

struct ModeInfo {
    const char* word;
    int mode;
    int startState;  // what StartCalibrate answers when the compass is ready
};

// offline is mode 3, which calibrate tests for in order to read a file instead of running a live
// session; its startState is never checked.
constexpr ModeInfo kModes[] = {
    {"continuous", CAL_MODE_CONTINUOUS, CAL_COLLECT_START},
    {"manual", CAL_MODE_SAMPLE_MANUAL, CAL_SAMPLE_IGNORE},
    {"3d", CAL_MODE_3D_MOVING, CAL_COLLECT_OK},
    {"vref", CAL_MODE_VREF, CAL_CALCULATE},
    {"offline", 3, CAL_SAMPLE_IGNORE},
};

}  // namespace

const char* calibrateStateName(int state)
{
    const StateText* s = stateText(state);
    return s ? s->name : nullptr;
}

namespace {

// Throws UsageError for bad usage.
int calibrate(ITarselControl& c, const CalibrateRequest& request, Output& out, QueueDispatcher& dispatcher,
                     CalibrateEvents& events, const volatile std::sig_atomic_t& stop)
{
    const auto& args = request.args;
    const ModeInfo* info = nullptr;
    for (const ModeInfo& m : kModes)
        if (!args.empty() && args[0] == m.word)
            info = &m;
    // Offline needs exactly one file argument and every other mode needs none: "calibrate manual
    // x" and a bare "calibrate offline" both fail the size test, and an unknown or missing word
    // leaves info null.
    if (!info || (info->mode == 3) != (args.size() == 2) || args.size() > 2)
        throw UsageError("usage: tarselctl calibrate continuous|manual|3d|vref | calibrate offline FILE");

    if (info->mode == 3) {
        std::error_code ec;
        // The path must name a regular file, and it is made absolute before being exported; on
        // failure the run exits with kExitInternal before the control is called.
        const auto file = std::filesystem::absolute(args[1], ec);
        if (ec || !std::filesystem::is_regular_file(file, ec)) {
            std::fprintf(stderr, "tarselctl: calibrate offline: cannot read %s\n", args[1].c_str());
            return kExitInternal;
        }
        // The control reads the raw data from the file this process names.
        ::setenv("VANTOR_CAL_RAW_DATA", file.c_str(), 1);
    }

    // Taken before StartCalibrate; it is the origin of each record's ms field and of the deadline.
    const auto start = Clock::now();
    const bool vref = info->mode == CAL_MODE_VREF;
    long printed = 0;
    bool gotResults = false;
    std::vector<std::int16_t> comp;
    std::vector<double> fit;
    // Records past request.count are dropped without being counted. vref records add tan_p, tan_r,
    // x, y and z; the other modes add readings, rotation, graph_x, graph_y and mag_h.
    events.progress = [&](std::int32_t state, std::int16_t a, std::int32_t b, std::int16_t x, std::int16_t y,
                          std::int16_t m) {
        if (request.count && printed >= *request.count)
            return;
        const char* name = calibrateStateName(state);
        std::vector<Field> f = {Field::number("ms", std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        Clock::now() - start).count()),
                                Field::number("state", state), Field::string("state_name", name ? name : "")};
        if (vref)
            f.insert(f.end(), {Field::number("tan_p", a), Field::number("tan_r", b), Field::number("x", x),
                               Field::number("y", y), Field::number("z", m)});
        else
            f.insert(f.end(), {Field::number("readings", a), Field::number("rotation", b),
                               Field::number("graph_x", x), Field::number("graph_y", y), Field::number("mag_h", m)});
        out.streamRecord("progress", f);
        ++printed;
    };
    // The spans are copied, since a span does not own its elements; gotResults then ends the loop
    // below.
    events.results = [&](std::span<const std::int16_t> cd, std::span<const double> fd) {
        comp.assign(cd.begin(), cd.end());
        fit.assign(fd.begin(), fd.end());
        gotResults = true;
    };
    const auto printResults = [&] {
        std::vector<Field> cf, ff;
        for (std::size_t i = 0; i < comp.size(); ++i)
            cf.push_back(Field::number("c" + std::to_string(i), comp[i]));
        for (std::size_t i = 0; i < fit.size(); ++i)
            ff.push_back(real("f" + std::to_string(i), fit[i]));
        out.streamRecord("comp_data", cf);
        out.streamRecord("fit_data", ff);
    };

    const int state = c.StartCalibrate(static_cast<std::int16_t>(info->mode));
    // Offline checks for results right after StartCalibrate, without pumping the dispatcher, and
    // ignores the returned state. Results that come with an error are still printed and then fail
    // the run; no results prints the error, or that the file gave none.
    if (info->mode == 3) {
        const std::string error = c.CalibrationError();
        if (!gotResults) {
            std::fprintf(stderr, "tarselctl: calibrate offline: %s\n",
                         error.empty() ? (args[1] + " gave no results").c_str() : error.c_str());
            return kExitCalibration;
        }
        if (const std::string note = c.CalibrationNote(); !note.empty())
            std::fprintf(stderr, "tarselctl: calibrate offline: %s\n", note.c_str());
        printResults();
        if (!error.empty()) {
            std::fprintf(stderr, "tarselctl: calibrate offline: %s\n", error.c_str());
            return kExitCalibration;
        }
        return kExitOk;
    }
    // A live mode must answer its own startState, for example CAL_COLLECT_START for continuous;
    // any other answer sends CAL_ABORT and reports that state.
    if (state != info->startState) {
        c.CalibrateCmd(CAL_ABORT);
        return calibrationFailed(state, "StartCalibrate");
    }

    // seconds is rounded to whole milliseconds after start: 2.5 gives a deadline 2500 ms after
    // start.
    std::optional<Clock::time_point> deadline;
    if (request.seconds)
        deadline = start + std::chrono::milliseconds(std::llround(*request.seconds * 1000));
    CommandInput input;
    bool aborted = false;
    int exitCode = kExitOk;
    auto nextCheck = Clock::now() + std::chrono::milliseconds(200);
    while (!gotResults && !aborted && !stop) {
        // A port that went away ends the run at once, and says so.
        if (Clock::now() >= nextCheck) {
            // This check runs at most every 200 ms. This return clears the callbacks but sends no
            // CAL_ABORT, and it uses TUNE_THREAD_EXIT_ERROR as the exit code.
            nextCheck = Clock::now() + std::chrono::milliseconds(200);
            if (c.GetCommLog() == kLogThreadTerminated) {
                std::fprintf(stderr, "TUNE_THREAD_EXIT_ERROR: calibrate: the serial session has ended (the port went away)\n");
                events = {};
                return TUNE_THREAD_EXIT_ERROR;
            }
        }
        if (vref && request.count && printed >= *request.count)
            break;
        // The deadline is an error only outside vref, where results were expected; in vref,
        // reaching the deadline or the record count is a normal end.
        if (deadline && Clock::now() >= *deadline) {
            if (!vref) {
                std::fprintf(stderr, "tarselctl: calibrate: no results within %g s\n", *request.seconds);
                exitCode = kExitCalibration;
            }
            break;
        }
        // Each round pumps the dispatcher for 50 ms and then takes every typed line that is
        // waiting.
        dispatcher.pumpFor(std::chrono::milliseconds(50));
        while (auto line = input.poll()) {
            int cmd = 0;
            // An empty line triggers a sample just as "sample" does. "abort" sends nothing here;
            // it ends the loop, and CAL_ABORT goes out after it. Lines that follow "abort" in the
            // same batch are still handled.
            if (line->empty() || *line == "sample")
                cmd = CAL_TRIGGER_SAMPLE;
            else if (*line == "remove")
                cmd = CAL_REMOVE_LAST_SAMPLE;
            else if (*line == "finish")
                cmd = CAL_FINISH;
            else if (*line == "abort")
                aborted = true;
            else
                std::fprintf(stderr, "tarselctl: unknown calibration command \"%s\" (sample, remove, finish, abort)\n",
                             line->c_str());
            if (cmd) {
                const int r = c.CalibrateCmd(static_cast<std::int16_t>(cmd));
                // A refused command is reported but does not end the run.
                if (r != CAL_COMMAND_ASSERTED)
                    calibrationFailed(r, "CalibrateCmd " + *line);
            }
        }
    }
    // With results, a CalibrationError still fails the run. Without results, a vref run, or one
    // already failed by the deadline, keeps its code; otherwise the message tells an abort apart
    // from a stop signal.
    if (gotResults) {
        printResults();
        // The results are good, but a file that should hold them is not.
        if (const std::string error = c.CalibrationError(); !error.empty()) {
            std::fprintf(stderr, "tarselctl: calibrate: %s\n", error.c_str());
            exitCode = kExitCalibration;
        }
    } else if (!vref && exitCode == kExitOk) {
        std::fprintf(stderr, "tarselctl: calibrate: %s\n", aborted ? "aborted" : "interrupted");
        exitCode = kExitCalibration;
    }
    // Puts the compass back into normal operation.
    c.CalibrateCmd(CAL_ABORT);
    // The callbacks reference this function's locals, so they are dropped before it returns.
    events = {};
    return exitCode;
}

}  // namespace

int commandCalibrate(Context& x)
{
    const Options& o = x.options;
    // Offline processing reads a file, not the compass.
    const bool offline = !o.args.empty() && o.args[0] == "offline";
    // Offline never opens the port; for a live mode, any openPort status other than kExitOk
    // becomes the exit code.
    if (!offline)
        if (const int status = x.session->openPort(o); status != kExitOk)
            return status;
    return calibrate(x.control(), {o.args, o.seconds, o.count}, x.out, x.dispatcher(), x.host().calibration,
                     stopFlag());
}

}  // namespace tarselctl
