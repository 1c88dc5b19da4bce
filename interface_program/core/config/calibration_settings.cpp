/*
 * Reads the four calibration values from the machine-wide registry key and writes single values
 * back as DWORDs. readCalibrationSettings first checks that the key exists. It then calls readOne
 * once per value, in a fixed order. readOne either takes the stored value or stores the default in
 * its place.
 */
#include "core/config/calibration_settings.h"

#include <cmath>

#include "core/config/text_util.h"
#include "platform/registry.h"

namespace vantor {

namespace {

using platform::Hive;
using platform::RegResult;

// One value: taken when present and not blank, else written back with its default.
void readOne(platform::Registry& registry, const char* name, long& value, long defaultValue)
{
    platform::RegValue v;
    if (registry.read(Hive::LocalMachine, kCalibrationKey, name, v) == RegResult::Ok) {
        if (v.type == platform::RegValue::Type::Dword) {
            // A DWORD is narrowed to a signed 32-bit value before it is widened to long.
            value = static_cast<std::int32_t>(v.number);
            return;
        }
        if (!trimView(v.text).empty()) {
            // A text value such as " 4 " gives 4, and a fractional text such as "2.7" is truncated
            // toward zero to 2.
            value = static_cast<long>(std::trunc(leadingDouble(v.text)));
            return;
        }
    }
    // Reached when the read fails, or when a value that is not a DWORD is blank.
    value = defaultValue;
    registry.writeDword(Hive::LocalMachine, kCalibrationKey, name, static_cast<std::uint32_t>(defaultValue));
}

}  // namespace

bool readCalibrationSettings(platform::Registry& registry, CalibrationSettings& settings)
{
    if (!registry.keyExists(Hive::LocalMachine, kCalibrationKey))
        return false;
    const CalibrationSettings defaults;
    readOne(registry, "MagCalVectors", settings.readings, defaults.readings);
    readOne(registry, "CalRotateTime", settings.rotateMinutes, defaults.rotateMinutes);
    readOne(registry, "CalMaxNoise", settings.maxNoise, defaults.maxNoise);
    readOne(registry, "CalSampleNum", settings.sampleNum, defaults.sampleNum);
    return true;
}

bool writeCalibrationSetting(platform::Registry& registry, std::string_view name, long value)
{
    return registry.writeDword(Hive::LocalMachine, kCalibrationKey, name, static_cast<std::uint32_t>(value)) ==
           RegResult::Ok;
}

}  // namespace vantor
