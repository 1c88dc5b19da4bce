#pragma once
// One message received from the navigation module, and the message IDs the
// module and the host speak.
//
// Payload offsets count from the first payload byte; numbers are
// little-endian; angles are 16-bit counts, 65536 to the circle.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orbisk {

// Message IDs. A request and the module's answer to it share one ID.
namespace msg {
inline constexpr std::uint16_t NMEA = 32;  // not a frame: a checked NMEA sentence
inline constexpr std::uint16_t RESET = 66;  // request only; the module restarts and sends DPOWER
inline constexpr std::uint16_t DPOWER = 68;
inline constexpr std::uint16_t DBAUD = 71;
inline constexpr std::uint16_t DTEST = 72;
inline constexpr std::uint16_t DSTAT = 73;
inline constexpr std::uint16_t DFCTRY = 74;
inline constexpr std::uint16_t DPED = 78;
inline constexpr std::uint16_t DINICAL = 80;
inline constexpr std::uint16_t DINIP = 82;
inline constexpr std::uint16_t DINIA = 83;
inline constexpr std::uint16_t DIMVAR = 84;
inline constexpr std::uint16_t DWMM = 85;
inline constexpr std::uint16_t DZDR = 86;
inline constexpr std::uint16_t DPOSN = 87;
inline constexpr std::uint16_t DOBSR = 89;
inline constexpr std::uint16_t DGPSCT = 94;
inline constexpr std::uint16_t DGPVT = 95;
inline constexpr std::uint16_t DRAWD = 100;
inline constexpr std::uint16_t DCCTBL = 101;
inline constexpr std::uint16_t DSDFLT = 102;
inline constexpr std::uint16_t DMCALP = 103;
inline constexpr std::uint16_t DSVCAL = 105;
inline constexpr std::uint16_t DORIENT = 112;
inline constexpr std::uint16_t DRMC = 113;
inline constexpr std::uint16_t DMCAL = 114;
inline constexpr std::uint16_t DBUG = 126;
inline constexpr std::uint16_t DORRATE = 127;
inline constexpr std::uint16_t DVRSN = 195;
}  // namespace msg

struct ModuleMessage {
    static constexpr std::size_t kCapacity = 88;

    std::uint16_t id = 0;      // frame ID, or msg::NMEA for a sentence
    std::uint16_t length = 0;  // payload bytes in use
    std::uint32_t tick = 0;    // clock (ms) when the first byte arrived
    std::array<std::uint8_t, kCapacity> payload{};

    // The payload in use; never longer than the buffer, whatever `length` says.
    std::span<const std::uint8_t> bytes() const
    {
        return {payload.data(), std::min<std::size_t>(length, kCapacity)};
    }
};

// Angle counts and degrees. One count is 45/8192 of a degree.
inline double countsToDegrees(std::int16_t counts) { return counts * 45.0 / 8192.0; }
inline double countsToDegrees(std::uint16_t counts) { return counts * 45.0 / 8192.0; }

// Degrees typed by a person become counts by this factor, truncated toward
// zero; the result wraps like any angle (180 degrees is the count 0x8000).
inline std::uint16_t degreesToCounts(double degrees)
{
    const double scaled = degrees * 182.04445;
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(scaled));
}

// The same for signed angles (offsets, declination, roll, pitch).
inline std::int16_t degreesToSignedCounts(double degrees)
{
    return static_cast<std::int16_t>(degreesToCounts(degrees));
}

}  // namespace orbisk
