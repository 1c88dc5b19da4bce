/*
 * Builds CalSettings from the calibration registry key under the local-machine hive. It starts
 * from the struct's defaults and overwrites a field only when its read succeeds. The raw-data file
 * is resolved in three tiers: first the default path under the user data directory, then the
 * non-empty CalRawDataFile text, and finally the environment variable when it is set, non-empty
 * and short enough. The overload without parameters makes its own Registry; the other reads
 * whichever one it is given.
 */
#include "cal_settings.h"

#include <cstdlib>
#include <cstring>

#include "platform/locations.h"
#include "platform/registry.h"

namespace tarsel::cal {

namespace {

using platform::Hive;
using platform::RegResult;

// Longer text is not a file name this system can open.
constexpr std::size_t kMaxPathBytes = 4095;

void readNumber(const platform::Registry& reg, const char* name, std::uint16_t& value)
{
    std::uint32_t v = 0;
    // Keeps only the low 16 bits: 0x00010032 is stored as 50.
    if (reg.readDword(Hive::LocalMachine, kCalSettingsKey, name, v) == RegResult::Ok)
        value = static_cast<std::uint16_t>(v & 0xFFFF);
}

// Text longer than kMaxPathBytes is ignored. T only needs to be assignable from std::string, which
// covers both std::string and filesystem::path.
template <typename T>
void readText(const platform::Registry& reg, const char* name, T& value)
{
    std::string v;
    if (reg.readString(Hive::LocalMachine, kCalSettingsKey, name, v) == RegResult::Ok && v.size() <= kMaxPathBytes)
        value = v;
}

}  // namespace

std::filesystem::path defaultRawDataFile() { return platform::userDataDir() / "Calibration" / "RawCalData.txt"; }

CalSettings readCalSettings(const platform::Registry& reg)
{
    CalSettings s;
    s.rawDataFile = defaultRawDataFile();
    readText(reg, "CalMatrixFile", s.matrixFile);
    readText(reg, "CalResultsFile", s.resultsFile);
    readNumber(reg, "CalMaxMagDev", s.maxMagDev);
    readNumber(reg, "CalTiltAvgNum", s.tiltAvgNum);
    readNumber(reg, "CalSampleNum", s.sampleNum);
    readNumber(reg, "CalMagTC", s.magTC);
    readNumber(reg, "IsMagCal", s.isMagCal);
    readNumber(reg, "MagCalVectors", s.magCalVectors);
    readNumber(reg, "MaxTiltForVx10", s.maxTiltForVx10);
    readNumber(reg, "CalVarMinDiff", s.varMinDiff);
    readNumber(reg, "CalFastSlowMax", s.fastSlowMax);
    readNumber(reg, "CalRotateTime", s.rotateTime);
    readNumber(reg, "CalMaxNoise", s.maxNoise);
    readNumber(reg, "CalMin3DzVar", s.min3DzVar);
    std::string raw;
    readText(reg, "CalRawDataFile", raw);
    // An empty registry value keeps the default path.
    if (!raw.empty())
        s.rawDataFile = raw;
    // A process may name its own raw data (tarselctl calibrate offline FILE)
    // without touching the settings other programs share.
    if (const char* env = std::getenv(kRawDataEnv); env && *env && std::strlen(env) <= kMaxPathBytes)
        s.rawDataFile = env;
    return s;
}

CalSettings readCalSettings()
{
    platform::Registry reg;
    return readCalSettings(reg);
}

}  // namespace tarsel::cal
