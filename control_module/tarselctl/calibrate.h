#pragma once
// tarselctl calibrate: a magnetic calibration from the command line.
//
//   calibrate continuous|manual|3d|vref   against the connected compass
//   calibrate offline FILE                a raw data file (mode 3), no compass
//
// Progress events become "progress" records, the results "comp_data" and
// "fit_data" records; commands come from standard input, one per line:
// "sample" (or an empty line), "remove", "finish", "abort". The command
// itself is commandCalibrate() (command.h).

#include <cstdint>
#include <functional>
#include <span>

namespace tarselctl {

// The control's two calibration events, as the host receives them.
struct CalibrateEvents {
    std::function<void(std::int32_t, std::int16_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t)> progress;
    std::function<void(std::span<const std::int16_t>, std::span<const double>)> results;
};

// "CAL_COLLECT_OK" for 23; nullptr outside the enumeration.
const char* calibrateStateName(int state);

}  // namespace tarselctl
