#include "core/config/calibration_settings.h"

#include <string>

#include "core/config/text_util.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace vantor {

using platform::Hive;
using platform::RegResult;

namespace {

// One value: false when the key is missing.
bool readOne(platform::Registry& registry, const char* name, long& value)
{
    if (!registry.keyExists(Hive::LocalMachine, kCalibrationKey))
        return false;
    platform::RegValue v;
    const RegResult r = registry.read(Hive::LocalMachine, kCalibrationKey, name, v);
    if (r == RegResult::Ok) {
        if (v.type == platform::RegValue::Type::Dword) {
            value = static_cast<long>(static_cast<std::int32_t>(v.number));
            return true;
        }
        if (!trimView(v.text).empty()) {
            value = static_cast<long>(leadingDouble(v.text));
            return true;
        }
    }
    registry.writeDword(Hive::LocalMachine, kCalibrationKey, name, static_cast<std::uint32_t>(value));
    return true;
}

}  // namespace

bool readCalibrationSettings(platform::Registry& registry, CalibrationSettings& out)
{
    return readOne(registry, "MagCalVectors", out.readings) && readOne(registry, "CalRotateTime", out.rotateMinutes) &&
           readOne(registry, "CalMaxNoise", out.maxNoise) && readOne(registry, "CalSampleNum", out.sampleNum);
}

bool writeCalibrationSetting(platform::Registry& registry, std::string_view name, long value)
{
    return registry.writeDword(Hive::LocalMachine, kCalibrationKey, name, static_cast<std::uint32_t>(value)) ==
           RegResult::Ok;
}

}  // namespace vantor
