#pragma once
// The calibration settings the program shares with the Tarsel control, and
// the calibration workflow's program-wide state.
//
// Four of the control's calibration settings live under
// HKEY_LOCAL_MACHINE\Software\Tarsel\Control, where the control reads them
// at each calibration start. The calibration window reads them when it
// opens; the options window shows and edits them. A value that is missing
// or blank is written back with its default, so the control and the
// program agree on it afterwards. A missing key is not created: the
// settings then keep their defaults and the options window refuses edits.

#include <cstdint>
#include <string_view>

namespace platform {
class Registry;
}

namespace vantor {

inline constexpr const char* kCalibrationKey = "Software\\Tarsel\\Control";

struct CalibrationSettings {
    long readings = 800;     // MagCalVectors: readings of a 3D Continuous run
    long rotateMinutes = 1;  // CalRotateTime: minutes per turn, 1, 2 or 4 (the CCD rate of a run)
    long maxNoise = 100;     // CalMaxNoise: 3D, a reading this close to the previous one is dropped
    long sampleNum = 50;     // CalSampleNum: readings averaged into one Multi-Step sample

    bool operator==(const CalibrationSettings&) const = default;
};

// ReadCalibrationSettings: the four values in this order; a value present
// and not blank is taken as a whole number (a DWORD as it is, a text by its
// leading number); a missing or blank one is written back as a DWORD with
// its default. False, and the values not yet read left as they are, when
// the key does not exist.
bool readCalibrationSettings(platform::Registry& registry, CalibrationSettings& settings);

// Writes one value as a DWORD, as the options window stores an edit.
bool writeCalibrationSetting(platform::Registry& registry, std::string_view name, long value);

// The two methods the calibration window offers, by the numbers it has always used.
enum class CalMethod { Continuous3D = 0, MultiStep = 2 };

// What the calibration and Z-reference windows share while the program
// runs. Start-up clears it (the counters, and the Multi-Step sample size
// back to 50); the chosen method is kept from one opening of the window to
// the next.
struct CalibrationShared {
    CalMethod method = CalMethod::Continuous3D;
    CalibrationSettings settings;
    bool keyPresent = false;  // the registry key existed when the settings were last read
    int sampleCount = 0;      // Multi-Step samples kept
    int sampleReadings = 0;   // readings of the sample being taken
    bool calStopped = false;  // no run since the last finish (read by the Z-reference window too)
    bool countdownCancelled = false;

    void resetCounters()
    {
        sampleCount = 0;
        sampleReadings = 0;
        settings.sampleNum = CalibrationSettings{}.sampleNum;
    }
};

}  // namespace vantor
