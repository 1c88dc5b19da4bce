#pragma once
// The calibration settings: values under HKEY_LOCAL_MACHINE
// "Software\Tarsel\Control" in the registry stand-in, shared with Vantor32,
// which edits some of them in its options window.
//
// A value is taken only when it exists with the expected type (text for the
// file names, DWORD for the rest); numbers keep their low 16 bits. Anything
// else leaves the default. The settings are read once, when an engine is
// made.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
class Registry;
}

namespace tarsel::cal {

inline constexpr const char* kCalSettingsKey = "Software\\Tarsel\\Control";

struct CalSettings {
    std::string matrixFile;            // CalMatrixFile: each fit appends a line; empty: none
    std::string resultsFile;           // CalResultsFile: written by offline processing; empty: none
    std::uint16_t maxMagDev = 50;      // CalMaxMagDev, per mille
    std::uint16_t tiltAvgNum = 0;      // CalTiltAvgNum
    std::uint16_t sampleNum = 50;      // CalSampleNum
    std::uint16_t magTC = 16;          // CalMagTC
    std::uint16_t isMagCal = 0;        // IsMagCal: 0, 2 (X-Z plane), 3 (Z-Y plane); non-zero: raw vectors
    std::uint16_t magCalVectors = 800; // MagCalVectors
    std::uint16_t maxTiltForVx10 = 15; // MaxTiltForVx10, tenths of a degree
    std::uint16_t varMinDiff = 3;      // CalVarMinDiff (kept, unused)
    std::uint16_t fastSlowMax = 200;   // CalFastSlowMax
    std::uint16_t rotateTime = 1;      // CalRotateTime: 1, 2 or 4
    std::uint16_t maxNoise = 10;       // CalMaxNoise, counts
    std::uint16_t min3DzVar = 100;     // CalMin3DzVar
    // CalRawDataFile: the raw data of offline processing (mode 3).
    std::filesystem::path rawDataFile;
};

// Names the raw-data file for this process, over the registry value.
inline constexpr const char* kRawDataEnv = "VANTOR_CAL_RAW_DATA";

// The default raw-data file: <user data directory>/Calibration/RawCalData.txt.
std::filesystem::path defaultRawDataFile();

// Reads the settings; missing or mistyped values keep their defaults.
CalSettings readCalSettings(const platform::Registry& registry);
CalSettings readCalSettings();  // the user's registry

}  // namespace tarsel::cal
