#pragma once
// Offline processing: a calibration computed from a raw data file instead
// of a live compass, for checking the fits on recorded data.
//
// The file holds records of five integers (tanP tanR magX magY magZ)
// separated by white space, as a CCD capture gives them. Both fits run on
// it: the sphere fit on all records, then the ellipse fit on the
// continuous-rotation points. The results file then gets, for each point,
// the raw record, the point, a point of the fitted ellipse traced at the
// same place and mapped through the soft-iron matrix (which should lie on a
// circle), and the point itself mapped the same way.

#include <array>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cal_types.h"

namespace tarsel::cal {

// Reads up to kMaxRecords records; stops at the first incomplete record, a
// token that is not an integer, or a value outside 16 bits. Returns the
// number read, or -1 when the file cannot be opened.
int readRawDataFile(const std::filesystem::path& path, std::span<RawRecord> out);

struct OfflineInput {
    std::span<const RawRecord> records;
    int tiltAvgNum = 0;  // h of the continuous points
    SetupValues setup;   // serialNumber: for the 3D line; the 2D line uses 1111
    std::uint16_t maxTiltX10 = 15;
    std::uint16_t minZVariation = 100;
    std::chrono::system_clock::time_point now;
};

struct OfflineOutput {
    std::vector<std::string> matrixLines;
    std::vector<std::string> resultLines;
    bool fit3D = false, fit2D = false;
};

inline constexpr std::uint16_t kOfflineSerialNumber = 1111;

// Runs both fits, updating `comp` and `fit` where they succeed.
OfflineOutput processOffline(const OfflineInput& in, CompData& comp, FitData& fit);

}  // namespace tarsel::cal
