#pragma once
// The requests the host sends, as typed builders, and the module's answers
// to them read back into plain values.
//
// Every builder gives the message ID and the exact payload the module
// expects; CModuleLink::Send(request) frames and sends it. The module
// answers a request with the message of the same ID (except reset, 66, and
// compensation parameters, 103, which the host does not wait for).
//
// Angles are 16-bit counts, 65536 to the circle (degreesToCounts); numbers
// are little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "orbisk/module_message.h"

namespace orbisk {

struct Request {
    static constexpr std::size_t kCapacity = 15;  // the largest request the host builds (WMM)

    std::uint8_t id = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, kCapacity> payload{};

    std::span<const std::uint8_t> bytes() const { return {payload.data(), length}; }
    bool operator==(const Request&) const = default;
};

// Which offsets a write loads (the flag byte of request 80).
struct OffsetFlags {
    bool azimuth = false;  // bit 0: body (azimuth) offset
    bool roll = false;     // bit 1
    bool pitch = false;    // bit 2
    std::uint8_t bits() const;
};

// Which start-up defaults a write stores in flash (the flag word of request 102).
struct DefaultsFlags {
    bool declination = false;  // bit 0
    bool azimuth = false;      // bit 1: azimuth offset
    bool roll = false;         // bit 2
    bool pitch = false;        // bit 3
    bool interval = false;     // bit 4: orientation message interval
    std::uint16_t bits() const;
    bool any() const { return bits() != 0; }
};

// The five values of the module's start-up defaults, as the request and
// DSDFLT carry them (angles in counts, the interval in ms).
struct StartupValues {
    std::int16_t declination = 0;
    std::int16_t azimuthOffset = 0;
    std::int16_t pitchOffset = 0;
    std::int16_t rollOffset = 0;
    std::int16_t intervalMs = 0;
    bool operator==(const StartupValues&) const = default;
};

enum class CompensationCommand : std::uint8_t { Start = 1, Status = 2, Abort = 3, Revert = 4 };

// A declination request for the world magnetic model.
struct WmmQuery {
    int day = 1;          // 1-31
    int month = 1;        // 1-12
    int year = 2000;      // sent as year - 2000 (0 for earlier years)
    double latitudeDeg = 0;   // south negative
    double longitudeDeg = 0;  // west negative
    double altitudeM = 0;
};

namespace request {
Request version();               // 195
Request resetModule();           // 66, no answer but a restart (DPOWER)
Request selfTest();              // 72
Request readOffsets();           // 80, 7 zero bytes
Request writeOffsets(OffsetFlags flags, std::int16_t azimuth, std::int16_t roll, std::int16_t pitch);
Request readDeclination();       // 84, 3 zero bytes
Request writeDeclination(std::int16_t declination);  // east positive
Request readOrientInterval();    // 127, 0xFFFF
Request writeOrientInterval(std::uint16_t intervalMs);  // 0: no orientation messages
Request readStartupDefaults();   // 102, flag word 0
// Only the fields whose flag is set are filled in; the others stay 0.
Request writeStartupDefaults(DefaultsFlags flags, const StartupValues& values);
Request compensation(CompensationCommand command);  // 114
Request compensationParameters();                    // 103, no answer awaited
Request worldMagneticModel(const WmmQuery& query);   // 85
}  // namespace request

// ---- answers read into values; nothing when the payload is too short.

// 195 DVRSN.
struct VersionRecord {
    std::int16_t major = 0;
    std::int16_t minor = 0;
    std::uint16_t options = 0;  // build option bits
    std::int32_t serialNumber = 0;
    std::int8_t upAxis = 0;     // 1, 2, 3 = X, Y, Z; negative for the opposite way
    std::int8_t forwardAxis = 0;
    bool operator==(const VersionRecord&) const = default;
};
std::optional<VersionRecord> readVersion(const ModuleMessage& m);

// 80 DINICAL: the offsets in force.
struct Offsets {
    std::int16_t azimuth = 0;  // body offset
    std::int16_t roll = 0;
    std::int16_t pitch = 0;
};
std::optional<Offsets> readOffsets(const ModuleMessage& m);

// 84 DIMVAR: the declination in force (counts).
std::optional<std::int16_t> readDeclination(const ModuleMessage& m);

// 127 DORRATE: the orientation interval in force (ms).
std::optional<std::int16_t> readOrientInterval(const ModuleMessage& m);

// 102 DSDFLT: the result byte (0 = the flash write failed) and the values.
struct StartupDefaultsReply {
    std::uint8_t result = 0;
    StartupValues values;
};
std::optional<StartupDefaultsReply> readStartupDefaults(const ModuleMessage& m);

// 112 DORIENT: roll and pitch signed, azimuth 0-360.
struct Orientation {
    std::int16_t roll = 0;
    std::int16_t pitch = 0;
    std::uint16_t azimuth = 0;
};
std::optional<Orientation> readOrientation(const ModuleMessage& m);

// 114 DMCAL: the state of the compensation routine.
struct CompensationProgress {
    std::uint8_t state = 0;   // 0 off, 1 get data, 2 compute, 3 abort
    std::uint8_t status = 0;  // 0 while running; the outcome once it ended
    std::array<std::uint8_t, 8> bins{};
    std::uint8_t computation = 0;  // 0-100
    std::int16_t quality = 0;
};
std::optional<CompensationProgress> readCompensation(const ModuleMessage& m);

// 85 DWMM: state 1 when the declination was computed and taken into use.
struct WmmReply {
    std::uint8_t state = 0;
    std::int16_t declination = 0;  // counts, east positive
    std::string source;            // the model's name, or why it refused
};
std::optional<WmmReply> readWmm(const ModuleMessage& m);

}  // namespace orbisk
