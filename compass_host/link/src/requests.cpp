/*
 * Builds the request for each module command and decodes each typed answer. Builder appends
 * little-endian fields to a Request whose id is fixed at construction, and every request function
 * chains the fields of one command and returns the result. The read requests for offsets,
 * declination and startup defaults send zero bytes of the same length as their write forms. Each
 * reader wraps a received message in Payload, checks the id and a minimum length, then reads
 * fields at fixed offsets; a wrong id or a short payload gives nullopt.
 */
#include "orbisk/requests.h"

#include <cstring>

#include "payload_reader.h"

namespace orbisk {

namespace {

// Little-endian payload building into a request.
class Builder {
public:
    explicit Builder(std::uint8_t id) { m_request.id = id; }

    Builder& u8(std::uint8_t v)
    {
        m_request.payload[m_request.length++] = v;
        return *this;
    }
    // Low byte first: 0x1234 goes out as 0x34 then 0x12.
    Builder& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v & 0xFF)).u8(static_cast<std::uint8_t>(v >> 8)); }
    Builder& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    Builder& f32(float v)
    {
        std::uint32_t bits;
        // memcpy takes the float's bit pattern without a cast, and the two halves go out low half
        // first.
        std::memcpy(&bits, &v, sizeof bits);
        return u16(static_cast<std::uint16_t>(bits & 0xFFFF)).u16(static_cast<std::uint16_t>(bits >> 16));
    }
    Builder& zeros(int n)
    {
        for (int i = 0; i < n; ++i)
            u8(0);
        return *this;
    }
    Request take() const { return m_request; }

private:
    Request m_request;
};

// Out-of-range values saturate: year 2300 gives 300, sent as 255, and -5 is sent as 0.
std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

std::uint8_t OffsetFlags::bits() const
{
    // Bit 0 azimuth, bit 1 roll, bit 2 pitch; azimuth with pitch gives 5.
    return static_cast<std::uint8_t>((azimuth ? 1 : 0) | (roll ? 2 : 0) | (pitch ? 4 : 0));
}

std::uint16_t DefaultsFlags::bits() const
{
    // Declination with interval gives 1 | 16 = 17.
    return static_cast<std::uint16_t>((declination ? 1 : 0) | (azimuth ? 2 : 0) | (roll ? 4 : 0) | (pitch ? 8 : 0) |
                                      (interval ? 16 : 0));
}

namespace request {

Request version() { return Builder(msg::DVRSN).take(); }
Request resetModule() { return Builder(msg::RESET).take(); }
Request selfTest() { return Builder(msg::DTEST).take(); }
// Seven zero bytes match writeOffsets' flag byte plus three offsets, with a flag byte of 0 that
// asks the module to load none of them.
Request readOffsets() { return Builder(msg::DINICAL).zeros(7).take(); }

// 80: flags, then all three offsets; the flags say which the module loads.
Request writeOffsets(OffsetFlags flags, std::int16_t azimuth, std::int16_t roll, std::int16_t pitch)
{
    return Builder(msg::DINICAL).u8(flags.bits()).i16(azimuth).i16(roll).i16(pitch).take();
}

Request readDeclination() { return Builder(msg::DIMVAR).zeros(3).take(); }
Request writeDeclination(std::int16_t declination) { return Builder(msg::DIMVAR).u8(1).i16(declination).take(); }
// The read form sends 0xFFFF where the write form sends the interval.
Request readOrientInterval() { return Builder(msg::DORRATE).u16(0xFFFF).take(); }
Request writeOrientInterval(std::uint16_t intervalMs) { return Builder(msg::DORRATE).u16(intervalMs).take(); }
Request readStartupDefaults() { return Builder(msg::DSDFLT).zeros(12).take(); }

// 102: flag word, declination, azimuth, pitch, roll offsets, interval.
Request writeStartupDefaults(DefaultsFlags flags, const StartupValues& v)
{
    // Pitch comes before roll here, unlike writeOffsets, and a value whose flag is clear is sent
    // as 0.
    return Builder(msg::DSDFLT)
        .u16(flags.bits())
        .i16(flags.declination ? v.declination : 0)
        .i16(flags.azimuth ? v.azimuthOffset : 0)
        .i16(flags.pitch ? v.pitchOffset : 0)
        .i16(flags.roll ? v.rollOffset : 0)
        .i16(flags.interval ? v.intervalMs : 0)
        .take();
}

Request compensation(CompensationCommand command)
{
    return Builder(msg::DMCAL).u8(static_cast<std::uint8_t>(command)).take();
}

Request compensationParameters() { return Builder(msg::DMCALP).take(); }

// 85: day, month, year - 2000, latitude, longitude, altitude (m) as floats.
Request worldMagneticModel(const WmmQuery& q)
{
    // The year goes as an offset: 2024 is sent as 24.
    return Builder(msg::DWMM)
        .u8(clampByte(q.day))
        .u8(clampByte(q.month))
        .u8(clampByte(q.year - 2000))
        .f32(static_cast<float>(q.latitudeDeg))
        .f32(static_cast<float>(q.longitudeDeg))
        .f32(static_cast<float>(q.altitudeM))
        .take();
}

}  // namespace request

std::optional<VersionRecord> readVersion(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DVRSN || p.size() < 12)
        return std::nullopt;
    return VersionRecord{p.i16(0), p.i16(2), p.u16(4), p.i32(6), p.i8(10), p.i8(11)};
}

std::optional<Offsets> readOffsets(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DINICAL || p.size() < 7)
        return std::nullopt;
    // The offsets start at byte 1, after the byte at 0 in the place where the request puts its
    // flags.
    return Offsets{p.i16(1), p.i16(3), p.i16(5)};
}

std::optional<std::int16_t> readDeclination(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DIMVAR || p.size() < 3)
        return std::nullopt;
    return p.i16(1);
}

std::optional<std::int16_t> readOrientInterval(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DORRATE || p.size() < 2)
        return std::nullopt;
    // Read as signed, so a reply of 0xFFFF gives -1.
    return p.i16(0);
}

std::optional<StartupDefaultsReply> readStartupDefaults(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DSDFLT || p.size() < 12)
        return std::nullopt;
    // Only the low byte of the flag word is kept, which holds all five flag bits; the values
    // follow in the order writeStartupDefaults sends them.
    return StartupDefaultsReply{p.u8(0), {p.i16(2), p.i16(4), p.i16(6), p.i16(8), p.i16(10)}};
}

std::optional<Orientation> readOrientation(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DORIENT || p.size() < 6)
        return std::nullopt;
    return Orientation{p.i16(0), p.i16(2), p.u16(4)};
}

std::optional<CompensationProgress> readCompensation(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DMCAL || p.size() < 13)
        return std::nullopt;
    CompensationProgress c;
    c.state = p.u8(0);
    c.status = p.u8(1);
    // Each bin is one byte from offset 2 on; the 13-byte check covers the quality at bytes 11 and
    // 12.
    for (std::size_t i = 0; i < c.bins.size(); ++i)
        c.bins[i] = p.u8(2 + i);
    c.computation = p.u8(10);
    c.quality = p.i16(11);
    return c;
}

std::optional<WmmReply> readWmm(const ModuleMessage& m)
{
    const Payload p(m);
    if (m.id != msg::DWMM || p.size() < 3)
        return std::nullopt;
    // The text runs from byte 3 to its NUL or to the end of the payload.
    return WmmReply{p.u8(0), p.i16(1), p.text(3)};
}

}  // namespace orbisk
