/*
 * Encodes and decodes the module's serial traffic. Binary frames are CR, LF, '~', an ID, a length
 * byte, the payload and one byte holding the 8-bit sum of everything before it. Text sentences are
 * '$', a body, '*', two hex digits of the body's XOR, then CR LF. PayloadWriter builds
 * little-endian payloads with chained calls, and PayloadReader reads floats back the same way.
 * RequestReader is a byte-at-a-time state machine that spots host frames and counts the ones it
 * rejects.
 */
#include "nav_sim/wire.h"

#include <cstdio>
#include <cstring>

namespace nav_sim {

void appendFrame(Bytes& out, std::uint8_t id, const Bytes& payload, int sumError)
{
    // Payloads over 80 bytes are cut to 80, so the length byte always fits and agrees with what
    // follows.
    const std::size_t length = std::min<std::size_t>(payload.size(), 80);
    const std::size_t start = out.size();
    out.push_back(13);
    out.push_back(10);
    out.push_back('~');
    out.push_back(id);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(length));
    unsigned sum = 0;
    for (std::size_t i = start; i < out.size(); ++i)
        sum += out[i];
    // sumError is added after summing, so any nonzero value puts the check byte off by that
    // amount; 0 gives the true sum modulo 256.
    out.push_back(static_cast<std::uint8_t>(sum + static_cast<unsigned>(sumError)));
}

void appendSentence(Bytes& out, const std::string& body)
{
    // The XOR covers only the body, not '$' or '*'. Example: body "AB" gives 0x41 ^ 0x42 = 0x03,
    // so the tail is "*03" plus CR LF.
    std::uint8_t check = 0;
    for (char c : body)
        check ^= static_cast<std::uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", check);
    out.push_back('$');
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), tail, tail + std::strlen(tail));
}

PayloadWriter& PayloadWriter::u8(std::uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

PayloadWriter& PayloadWriter::u16(std::uint16_t v)
{
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

PayloadWriter& PayloadWriter::i32(std::int32_t v)
{
    // The low half goes first, so the whole 32-bit value is little-endian.
    const auto u = static_cast<std::uint32_t>(v);
    u16(static_cast<std::uint16_t>(u));
    return u16(static_cast<std::uint16_t>(u >> 16));
}

PayloadWriter& PayloadWriter::f32(float v)
{
    std::uint32_t bits;
    // memcpy takes the float's bit pattern without breaking aliasing rules, and it is then sent as
    // a little-endian 32-bit value.
    std::memcpy(&bits, &v, sizeof bits);
    return i32(static_cast<std::int32_t>(bits));
}

PayloadWriter& PayloadWriter::text(const std::string& s)
{
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    // Strings end with a NUL inside the payload.
    m_bytes.push_back(0);
    return *this;
}

float PayloadReader::f32(std::size_t at) const
{
    const std::uint32_t bits = static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void RequestReader::restart(std::uint8_t byte)
{
    // A byte that breaks a frame may be the CR of the next one, so it starts step 1 and seeds the
    // sum instead of being dropped.
    m_step = byte == 13 ? 1 : 0;
    m_sum = byte;
}

// Returns true only on the check byte of a well-formed frame, with the finished request left in
// m_request.
bool RequestReader::feed(std::uint8_t byte)
{
    switch (m_step) {
    case 0:
        restart(byte);
        return false;
    case 1:
    case 2:
        if (byte != (m_step == 1 ? 10 : '~')) {
            restart(byte);
            return false;
        }
        ++m_step;
        break;
    case 3:
        m_request.id = byte;
        m_step = 4;
        break;
    case 4:
        // A length over kMaxPayload is refused at once and counted as rejected.
        if (byte > kMaxPayload) {
            ++m_rejected;
            restart(byte);
            return false;
        }
        m_length = byte;
        m_request.payload.clear();
        // A zero length goes straight to the check byte.
        m_step = m_length ? 5 : 6;
        break;
    case 5:
        m_request.payload.push_back(byte);
        if (m_request.payload.size() == m_length)
            m_step = 6;
        break;
    default: {
        // m_sum holds the 8-bit sum of every byte from CR through the payload, because each
        // earlier step adds its byte at the bottom of feed.
        const bool good = byte == m_sum;
        if (!good)
            ++m_rejected;
        restart(byte);
        return good;
    }
    }
    m_sum = static_cast<std::uint8_t>(m_sum + byte);
    return false;
}

}  // namespace nav_sim
