/*
 * Reads the start-up settings from the configuration file into one StartupSettings, applying
 * defaults and bounds. It derives two values: the access level, from TuneKey and a stored salted
 * SHA-256 digest, and the raw tilt limit, from the limit in degrees. readStartupSettings calls
 * accessLevelFor and maxTiltRawFor once each, and nothing is kept between calls.
 */
#include "core/config/startup_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QByteArray>
#include <QCryptographicHash>

#include "core/config/config_file.h"
#include "core/config/text_util.h"

namespace vantor {

int accessLevelFor(const std::string& tuneKey, const std::string& accessWordHash)
{
    const std::string key = trimmed(tuneKey);
    if (key == "1")
        return 1;
    // No word is built in: level 3 exists only where whoever set up the
    // machine stored the word's salted digest.
    const std::string stored = trimmed(accessWordHash);
    const std::string scheme = "sha256:";
    // A blank key, or a stored text that does not start with "sha256:", gives 0 before any
    // hashing.
    if (key.empty() || stored.rfind(scheme, 0) != 0)
        return 0;
    const std::size_t colon = stored.find(':', scheme.size());
    if (colon == std::string::npos)
        return 0;
    // Everything between the scheme and the next colon is the salt; the rest is the hex digest.
    // The digest is lowered because toHex produces lower-case hex.
    const std::string salt = stored.substr(scheme.size(), colon - scheme.size());
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(salt + upperAscii(key)), QCryptographicHash::Sha256)
            .toHex();
    const QByteArray expected = QByteArray::fromStdString(stored.substr(colon + 1)).toLower();
    return digest == expected ? 3 : 0;
}

long maxTiltRawFor(double degrees)
{
    const double degToRad = std::numbers::pi / 180.0;
    // For 5 degrees: 5 × π/180 = 0.08727, atan gives 0.08705, and × 32767 = 2852.2, which rounds
    // to 2852.
    return std::lround(32767.0 * std::atan(degrees * degToRad));
}

StartupSettings readStartupSettings(const ConfigFile& config, bool altNameMode)
{
    StartupSettings s;
    s.logFlags = static_cast<int>(config.readNumber("Application", "LogCode", 0));
    s.tuneLogLimit = config.readNumber("Application", "TuneLogSize", 100000000);
    s.tuneLogFlags = static_cast<int>(config.readNumber("Application", "TuneLogCode", 0));
    // A 16-bit count in the original; bounded so a stray value cannot size the unit tables beyond reason.
    s.unitCount = static_cast<int>(std::clamp(config.readNumber("Calibrate", "MaxUnitCount", 1), 1L, 32767L));
    // A negative retry count reads as 0.
    s.retries = static_cast<int>(std::max(0L, config.readNumber("Application", "Retries", 0)));
    s.accessLevel = accessLevelFor(config.read("Application", "TuneKey"), config.read("Application", "AccessWordHash"));
    s.propTab = static_cast<int>(config.readNumber("Application", "PropTab", 0));
    s.extCategory = static_cast<int>(config.readNumber("Application", "Category", 0));
    if (!altNameMode)
        s.calDelay = static_cast<int>(config.readNumber("CalMag", "Delay", 0));
    const std::string maxTilt = config.read("CalMag", "MaxTilt");
    s.maxTiltDeg = maxTilt.empty() ? 5.0 : leadingDouble(maxTilt);
    s.maxTiltRaw = maxTiltRawFor(s.maxTiltDeg);
    return s;
}

}  // namespace vantor
