#pragma once
// Value types of the simulated compass: the physical set-up (attitude, Earth
// field, the unit's own magnetism, noise), its identity, the faults it can
// be told to commit, and one computed reading.
//
// Axes. The compass reports its magnetometer along the lengthwise axis of its
// card (X, positive forward), the lateral axis (Y, positive to the left) and
// the axis perpendicular to the card (Z, positive downward), in counts. Its
// tilt travels as tangents × 32768: tanP = tan of the forward axis above the
// horizon (nose up positive, strictly: up_x / up_z of the up vector in the
// card's frame) and tanR = −up_y / up_z (right side down gives negative
// tanR). These are the conventions the host's levelling formula expects.
// Attitude angles are Euler angles in the usual order: heading clockwise from
// magnetic north, pitch nose up positive, roll right side down positive.

#include <array>
#include <cstdint>
#include <string>

namespace tarsel_sim {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct Mat3 {
    std::array<std::array<double, 3>, 3> m {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static Mat3 identity() { return {}; }
    bool operator==(const Mat3&) const = default;
};

// Degrees.
struct Attitude {
    double heading = 0;  // clockwise from magnetic north, 0 ≤ h < 360
    double pitch = 0;    // nose up positive
    double roll = 0;     // right side down positive
    bool operator==(const Attitude&) const = default;
};

// The local Earth field in the compass's counts.
struct EarthField {
    double strength = 10000;  // total field, counts (200 counts per microtesla)
    double inclination = 60;  // degrees below the horizon (positive: northern hemisphere)
    bool operator==(const EarthField&) const = default;
};

inline constexpr double kCountsPerMicrotesla = 200.0;

// The unit's own magnetism as its sensor sees it, in the compass's axes:
// raw = softIron × field + hardIron.
struct UnitMagnetics {
    Vec3 hardIron;  // counts
    Mat3 softIron;  // identity: none
    bool operator==(const UnitMagnetics&) const = default;
};

// Standard deviations of the sensor noise.
struct NoiseLevels {
    double magCounts = 2.0;     // per magnetometer axis
    double tiltDegrees = 0.03;  // per tilt axis
    bool operator==(const NoiseLevels&) const = default;
};

// What the version query reports: "#!<name> <version>,<status>".
// The version must read "Rev x.yy", a free text, and a date with '/', e.g.
// "Rev 2.05 SC 11/20/01": the host takes the 11 characters from "Rev", the
// 8 characters of the date, and FirmwareRev from the digits x, y, y.
struct Identity {
    std::string name = "Tarsel";
    std::string version = "Rev 2.05 SC 11/20/01";
    bool operator==(const Identity&) const = default;
};

// The same identity with the revision digits of its version set to
// `firmwareRev` (0-999): 705 gives "Rev 7.05 …".
Identity withFirmwareRev(Identity identity, int firmwareRev);
// Empty when the identity makes a version line the host decodes; otherwise
// what is wrong with it.
std::string identityProblem(const Identity& identity);

// Faults on demand. Counts are "every Nth line" (0: never); lines are the
// framed sentences and replies the compass sends, counted together (the
// heading-only output is not counted).
struct Faults {
    int garbageEvery = 0;          // junk bytes after every Nth line
    int badChecksumEvery = 0;      // a wrong checksum on every Nth line
    int missingLfEvery = 0;        // every Nth line ends with CR only
    int unknownSentenceEvery = 0;  // an unknown ($HCHDM) sentence after every Nth line
    bool noReplies = false;        // queries and commands go unanswered
    int replyDelayMs = 0;          // every answer comes this much later
    int errorDigit = 0;            // 1-8: every '#' command is refused with this digit
    bool eepromReadError = false;  // restarts find the stored settings unreadable
    bool operator==(const Faults&) const = default;
};

// Why the compass restarted: the status bit it reports afterwards.
enum class ResetCause {
    PowerOn,  // status bit 6 (0x40)
    Timer,    // status bit 7 (0x80): watchdog, as after ID_fForceReset
};

// Status byte bits.
inline constexpr std::uint8_t kStatusReceiveOverrun = 0x01;
inline constexpr std::uint8_t kStatusFramingError = 0x02;
inline constexpr std::uint8_t kStatusBufferOverrun = 0x04;
inline constexpr std::uint8_t kStatusChecksumError = 0x08;
inline constexpr std::uint8_t kStatusUnknownSentence = 0x10;
inline constexpr std::uint8_t kStatusEepromError = 0x20;
inline constexpr std::uint8_t kStatusPowerOnReset = 0x40;
inline constexpr std::uint8_t kStatusTimerReset = 0x80;

// Sentence types, numbered as the host numbers them.
enum class SentenceType { HDG = 0, HDT = 1, XDR = 2, HPR = 3, CCD = 4, ASCII = 5, RCD = 6 };
inline constexpr int kSentenceTypeCount = 7;
const char* sentenceTypeName(SentenceType type);
// The rate-index parameter of a sentence type.
int rateParameter(SentenceType type);

// One reading as the compass computed it, before formatting.
struct Reading {
    bool headingValid = true;
    double sensorHeading = 0;  // degrees, magnetic sensor heading (HDG)
    double heading = 0;        // degrees, deviation and variation applied
    double pitch = 0;          // degrees, output pitch (offset applied)
    double roll = 0;           // degrees, output roll (offset applied)
    bool pitchValid = true;
    bool rollValid = true;
    char headingStatus = 'N';  // 'N' normal, 'M' field beyond a warn level, 'L' heading blanked
    char pitchStatus = 'N';    // 'N' normal, 'O' above the tilt warn level, 'P' above the alarm level (blanked)
    char rollStatus = 'N';
    int magX = 0, magY = 0, magZ = 0, magT = 0;  // corrected counts
    int tanP = 0, tanR = 0;                      // tangents × 32768
    std::array<int, 4> tilt {};                  // raw tilt electrodes Ap, Am, Bp, Bm
    std::array<int, 3> magSet {};                // raw bridges after a set pulse
    std::array<int, 3> magReset {};              // raw bridges after a reset pulse
};

}  // namespace tarsel_sim
