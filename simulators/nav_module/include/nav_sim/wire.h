#pragma once
// The module's side of the line: the frames it sends, the requests it reads,
// and its NMEA sentences. Written apart from the host's codec on purpose, so
// that each checks the other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nav_sim {

using Bytes = std::vector<std::uint8_t>;

// Appends CR LF '~' ID LENGTH PAYLOAD SUM; `sumError` is added to the sum
// (a fault). Payloads over 80 bytes are the caller's fault and are cut.
void appendFrame(Bytes& out, std::uint8_t id, const Bytes& payload, int sumError = 0);

// Appends "$" body "*" HH CR LF.
void appendSentence(Bytes& out, const std::string& body);

// Little-endian payload building.
class PayloadWriter {
public:
    PayloadWriter& u8(std::uint8_t v);
    PayloadWriter& i8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
    PayloadWriter& u16(std::uint16_t v);
    PayloadWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    PayloadWriter& i32(std::int32_t v);
    PayloadWriter& f32(float v);
    // The text and its NUL.
    PayloadWriter& text(const std::string& s);
    Bytes take() { return std::move(m_bytes); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Little-endian payload reading; the caller checks the length first.
struct PayloadReader {
    const Bytes& bytes;
    std::uint8_t u8(std::size_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    float f32(std::size_t at) const;
};

struct Request {
    std::uint8_t id = 0;
    Bytes payload;
};

// Cuts the host's request frames out of the byte stream.
class RequestReader {
public:
    static constexpr std::size_t kMaxPayload = 66;

    // True when `byte` completed a frame with a good sum, then in request().
    bool feed(std::uint8_t byte);
    const Request& request() const { return m_request; }
    // Frames abandoned for a bad length or sum.
    std::uint64_t rejected() const { return m_rejected; }

private:
    void restart(std::uint8_t byte);

    int m_step = 0;  // 0 CR, 1 LF, 2 '~', 3 ID, 4 length, 5 payload, 6 sum
    std::size_t m_length = 0;
    std::uint8_t m_sum = 0;
    Request m_request;
    std::uint64_t m_rejected = 0;
};

}  // namespace nav_sim
