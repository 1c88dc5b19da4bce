/*
 * Splits a captured stream into frames, sentences and junk the way a host would. Frame gives
 * little-endian accessors over a payload, including angle scaling where 65536 counts span 360
 * degrees. request, le16, f32 and operator+ build host-side frames and payloads for the tests.
 */
#pragma once
// Reads what the module sent, for the simulator's tests: its frames (with
// whether each sum was right) and its sentences, in order.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

struct Frame {
    std::uint8_t id = 0;
    Bytes payload;
    bool sumGood = false;

    int u8(std::size_t at) const { return payload.at(at); }
    // i16 sign-extends the little-endian pair and u16 does not. Example: bytes 0x18, 0xFC give i16
    // -1000 and u16 64536.
    int i16(std::size_t at) const { return static_cast<std::int16_t>(payload.at(at) | payload.at(at + 1) << 8); }
    int u16(std::size_t at) const { return payload.at(at) | payload.at(at + 1) << 8; }
    std::int32_t i32(std::size_t at) const
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(u16(at)) |
                                         static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    float f32(std::size_t at) const
    {
        const auto bits = static_cast<std::uint32_t>(i32(at));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // degrees is signed, for pitch and roll; heading is unsigned, from 0 up to just under 360.
    // Example: 1820 counts give 9.998 degrees.
    double degrees(std::size_t at) const { return i16(at) * 360.0 / 65536.0; }
    double heading(std::size_t at) const { return u16(at) * 360.0 / 65536.0; }
};

struct Output {
    std::vector<Frame> frames;
    std::vector<std::string> sentences;
    std::vector<int> oversizeLengths;  // length bytes over 80 seen where a frame began
    std::size_t junk = 0;              // bytes that belonged to nothing
};

inline Output parse(const Bytes& b)
{
    Output out;
    std::size_t i = 0;
    while (i < b.size()) {
        // A frame start needs the three lead bytes plus ID and length present. Otherwise the CR
        // falls through and counts as junk.
        if (b[i] == 13 && i + 4 < b.size() && b[i + 1] == 10 && b[i + 2] == '~') {
            const std::size_t length = b[i + 4];
            // Only the five header bytes are skipped, so the bytes after an oversize length are
            // scanned again and usually end up as junk.
            if (length > 80) {
                out.oversizeLengths.push_back(static_cast<int>(length));
                i += 5;
                continue;
            }
            // A frame whose check byte has not arrived ends parsing, leaving the tail unread
            // rather than counted as junk.
            if (i + 5 + length >= b.size())
                break;
            Frame f;
            f.id = b[i + 3];
            f.payload.assign(b.begin() + static_cast<std::ptrdiff_t>(i + 5),
                             b.begin() + static_cast<std::ptrdiff_t>(i + 5 + length));
            unsigned sum = 0;
            for (std::size_t k = i; k < i + 5 + length; ++k)
                sum += b[k];
            // Only the low 8 bits of the sum are compared, matching the single check byte.
            f.sumGood = (sum & 0xFF) == b[i + 5 + length];
            out.frames.push_back(std::move(f));
            i += 6 + length;
        } else if (b[i] == '$') {
            // The rest of the stream is copied into a string to find CR LF. end is measured from
            // '$', and the kept sentence excludes CR LF.
            const std::size_t end = std::string(b.begin() + static_cast<std::ptrdiff_t>(i), b.end()).find("\r\n");
            if (end == std::string::npos)
                break;
            out.sentences.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(i),
                                       b.begin() + static_cast<std::ptrdiff_t>(i + end));
            i += end + 2;
        } else {
            ++out.junk;
            ++i;
        }
    }
    return out;
}

// Whether a sentence's check digits are the XOR of its body.
inline bool sentenceChecks(const std::string& s)
{
    const auto star = s.find('*');
    // Exactly two characters must follow '*'.
    if (s.empty() || s[0] != '$' || star == std::string::npos || star + 3 != s.size())
        return false;
    unsigned x = 0;
    for (std::size_t i = 1; i < star; ++i)
        x ^= static_cast<unsigned char>(s[i]);
    return std::stoul(s.substr(star + 1), nullptr, 16) == x;
}

// A request as the host frames it.
inline Bytes request(std::uint8_t id, const Bytes& payload = {})
{
    Bytes f = {13, 10, '~', id, static_cast<std::uint8_t>(payload.size())};
    for (std::uint8_t b : payload)
        f.push_back(b);
    unsigned sum = 0;
    for (std::uint8_t x : f)
        sum += x;
    // Only the low byte of the sum goes into the frame.
    f.push_back(static_cast<std::uint8_t>(sum));
    return f;
}

inline Bytes le16(int v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)}; }

inline Bytes f32(float v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace simtest
