#pragma once
// Little-endian reads from a received payload, shared by the display texts
// and the typed answers. Reads past the payload give 0; callers check the
// layout's length first.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "orbisk/module_message.h"

namespace orbisk {

class Payload {
public:
    explicit Payload(const ModuleMessage& m) : m_bytes(m.bytes()) {}

    std::size_t size() const { return m_bytes.size(); }
    std::uint8_t u8(std::size_t at) const { return at < m_bytes.size() ? m_bytes[at] : 0; }
    std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(u8(at)); }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const
    {
        const std::uint32_t bits = u32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Signed angles (offsets, declination, roll, pitch) and unsigned ones (headings).
    double angle(std::size_t at) const { return countsToDegrees(i16(at)); }
    double heading(std::size_t at) const { return countsToDegrees(u16(at)); }
    // Text from `at` up to its NUL, the end of the payload or `max` characters.
    std::string text(std::size_t at, std::size_t max = ModuleMessage::kCapacity) const
    {
        std::string out;
        for (std::size_t i = at; i < m_bytes.size() && out.size() < max && m_bytes[i] != 0; ++i)
            out.push_back(static_cast<char>(m_bytes[i]));
        return out;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

}  // namespace orbisk
