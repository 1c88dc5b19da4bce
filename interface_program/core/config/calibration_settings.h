#pragma once
// The four calibration settings the program shares with the control through
// the registry key HKEY_LOCAL_MACHINE "Software\Tarsel\Control": read by the
// calibration window when it loads, edited in the options window.
//
//   MagCalVectors  readings of a 3D Continuous calibration   default 800
//   CalRotateTime  minutes per rotation                      default 1
//   CalMaxNoise    largest noise level accepted              default 100
//   CalSampleNum   readings per Multi-Step sample            default 50

#include <string_view>

namespace platform {
class Registry;
}

namespace vantor {

inline constexpr const char* kCalibrationKey = "Software\\Tarsel\\Control";

struct CalibrationSettings {
    long readings = 800;      // MagCalVectors
    long rotateMinutes = 1;   // CalRotateTime
    long maxNoise = 100;      // CalMaxNoise
    long sampleNum = 50;      // CalSampleNum
};

// ReadCalibrationSettings: reads the four values in the order above. A value
// present and not blank is taken as a whole number; a missing or blank one
// is written into the key with its default (a 32-bit number). False when the
// key itself does not exist: reading stops and the rest keep their defaults.
bool readCalibrationSettings(platform::Registry& registry, CalibrationSettings& out);

// Writes one of the four values (by its registry name) as a 32-bit number.
bool writeCalibrationSetting(platform::Registry& registry, std::string_view name, long value);

}  // namespace vantor
