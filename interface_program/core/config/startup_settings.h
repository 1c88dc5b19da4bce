#pragma once
// The settings read once at start-up from [Application], [Calibrate] and
// [CalMag], with their defaults.

#include <string>

namespace vantor {

class ConfigFile;

// LogFlags / TuneLogFlags bits.
inline constexpr int kLogAllSentences = 1;
inline constexpr int kLogShowLatest = 2;
inline constexpr int kLogEnlargeFonts = 4;

struct StartupSettings {
    int logFlags = 0;           // [Application] LogCode
    int tuneLogFlags = 0;       // [Application] TuneLogCode
    long tuneLogLimit = 100000000;  // [Application] TuneLogSize
    int unitCount = 1;          // [Calibrate] MaxUnitCount, at least 1
    int retries = 0;            // [Application] Retries
    int accessLevel = 0;        // from [Application] TuneKey: 0, 1 or 3
    int propTab = 0;            // [Application] PropTab
    int extCategory = 0;        // [Application] Category
    int calDelay = 0;           // [CalMag] Delay (not read in the alternative-name mode)
    double maxTiltDeg = 5.0;    // [CalMag] MaxTilt
    long maxTiltRaw = 0;        // the tilt limit in the compass's tangent units
};

// 1 for "1"; 3 when the key (trimmed, any letter case) is the access word
// whose digest [Application] AccessWordHash holds as "sha256:SALT:HEX", HEX
// being the SHA-256 of SALT followed by the upper-cased word; else 0.
int accessLevelFor(const std::string& tuneKey, const std::string& accessWordHash);

// The tilt limit in tangent units × 32767, rounded to the nearest integer.
long maxTiltRawFor(double degrees);

StartupSettings readStartupSettings(const ConfigFile& config, bool altNameMode);

}  // namespace vantor
