#pragma once
// tarselctl calibrate: a magnetic calibration from the command line.
//
//   calibrate continuous|manual|3d|vref   against the connected compass
//   calibrate offline FILE                a raw data file (mode 3), no compass
//
// Progress events become "progress" records, the results "comp_data" and
// "fit_data" records; commands come from standard input, one per line:
// "sample" (or an empty line), "remove", "finish", "abort".

#include <csignal>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output.h"
#include "tarsel/dispatcher.h"
#include "tarsel/tarsel_control.h"

namespace tarselctl {

struct CalibrateRequest {
    std::vector<std::string> args;   // the words after "calibrate"
    std::optional<double> seconds;   // time limit
    std::optional<long> count;       // vref: progress records to print
};

// The control's two calibration events, as the host receives them.
struct CalibrateEvents {
    std::function<void(std::int32_t, std::int16_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t)> progress;
    std::function<void(std::span<const std::int16_t>, std::span<const double>)> results;
};

// Whether the command needs no serial port (offline processing).
bool calibrateNeedsNoPort(const std::vector<std::string>& args);

// Runs the command; `events` is filled in for the host to call. `stop` is
// the host's interrupt flag. Returns the exit status; throws
// std::invalid_argument for bad usage.
int commandCalibrate(tarsel::ITarselControl& control, const CalibrateRequest& request, Output& out,
                     tarsel::QueueDispatcher& dispatcher, CalibrateEvents& events, const volatile std::sig_atomic_t& stop);

// "CAL_COLLECT_OK" for 23; nullptr outside the enumeration.
const char* calibrateStateName(int state);

}  // namespace tarselctl
