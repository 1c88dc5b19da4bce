#pragma once
// Framing of the module line, both directions.
//
// A frame is CR LF '~' ID LENGTH PAYLOAD... SUM, where SUM is the 8-bit sum
// of every byte before it, CR included. The host sends at most 66 payload
// bytes; the module at most 80. On the same line the module sends NMEA
// sentences "$...*hh", whose check digits are the XOR of every character
// between '$' and '*'.
//
// The recognisers are plain state machines over single bytes: no allocation,
// no clock of their own (the caller says when each byte arrived), so they
// can be fed from the receive thread, from a test table or from a fuzzer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "orbisk/module_message.h"

namespace orbisk {

inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kFrameMark = '~';
inline constexpr std::size_t kMaxRequestPayload = 66;
inline constexpr std::size_t kMaxFramePayload = 80;
inline constexpr std::size_t kFrameOverhead = 6;  // CR LF '~' ID LENGTH ... SUM
inline constexpr std::size_t kMaxSentenceBody = 80;  // characters kept from '$' up to '*'

// A frame as the host sends it.
struct RequestFrame {
    std::array<std::uint8_t, kMaxRequestPayload + kFrameOverhead> bytes{};
    std::size_t size = 0;  // 0 when the payload was too long
    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// Builds the frame for a request; an empty frame when the payload exceeds 66 bytes.
RequestFrame encodeRequest(std::uint8_t id, std::span<const std::uint8_t> payload);

// Module frames: CR LF '~' ID LENGTH (<= 80) PAYLOAD SUM.
class FrameRecogniser {
public:
    // Takes one byte that arrived at `tick`; true when it completed a frame
    // whose sum matched, which message() then holds until the next feed.
    bool feed(std::uint8_t byte, std::uint32_t tick);
    const ModuleMessage& message() const { return m_message; }

private:
    enum class Step { Cr, Lf, Mark, Id, Length, Payload, Sum };
    // Drops whatever was under way; a CR starts the next frame at once.
    void startOver(std::uint8_t byte, std::uint32_t tick);

    Step m_step = Step::Cr;
    std::uint8_t m_sum = 0;
    std::size_t m_have = 0;
    ModuleMessage m_message;
};

// NMEA sentences: '$' ... '*' H H, delivered as message ID 32 holding the
// text from '$' through the check digits.
class NmeaRecogniser {
public:
    bool feed(std::uint8_t byte, std::uint32_t tick);
    const ModuleMessage& message() const { return m_message; }

private:
    enum class Step { Idle, Body, High, Low };
    void append(std::uint8_t byte);

    Step m_step = Step::Idle;
    std::uint8_t m_xor = 0;
    std::size_t m_body = 0;  // characters seen from '$' up to '*', stored or not
    ModuleMessage m_message;
};

}  // namespace orbisk
