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

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cal_types.h"

namespace tarsel::cal {

// What reading a raw data file found.
struct RawDataRead {
    bool opened = false;
    int used = 0;        // records stored in `out`
    long total = 0;      // valid records in the file (more than `used` when `out` was too small)
    // A malformed record: its line (from 1) and what is wrong with it; 0 and
    // empty when every record was good.
    long badLine = 0;
    std::string problem;
};

// Reads every record of the file, keeping the first out.size() of them. A
// record is five whole numbers from -32768 to 32767 separated by white space
// (usually one record a line). Reading stops at the first thing that is not
// such a number, or at a record cut short by the end of the file, and says
// where: a header line, commas, "nan" or a huge value are reported, never
// taken as the end of the data.
RawDataRead readRawDataFile(const std::filesystem::path& path, std::span<RawRecord> out);

// Records the fits need at least: the ellipse fit wants six points, and
// each point levels its record with the tilt of `tiltAvgNum` records on
// either side.
inline int minimumOfflineRecords(int tiltAvgNum) { return 2 * std::max(0, tiltAvgNum) + 6; }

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
