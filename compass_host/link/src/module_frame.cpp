/*
 * Builds outgoing request frames and recognises two kinds of incoming stream one byte at a time:
 * binary module frames and NMEA text sentences. encodeRequest lays out CR, LF, the frame mark, id,
 * length and payload, then one byte holding the 8-bit sum of everything before it. FrameRecogniser
 * walks the same layout as a state machine, keeping a running sum from the CR on and comparing it
 * with the last byte. NmeaRecogniser restarts on every '$', XORs the body characters and checks
 * the two hex digits after '*'. Each feed returns true only for the byte that completes a checked
 * message, which the recogniser keeps in its message field.
 */
#include "orbisk/module_frame.h"

namespace orbisk {

RequestFrame encodeRequest(std::uint8_t id, std::span<const std::uint8_t> payload)
{
    RequestFrame frame;
    // An oversized payload returns the frame without filling it; Send reads a size of 0 as
    // refusal.
    if (payload.size() > kMaxRequestPayload)
        return frame;
    auto& b = frame.bytes;
    std::size_t n = 0;
    b[n++] = kCr;
    b[n++] = kLf;
    b[n++] = kFrameMark;
    b[n++] = id;
    b[n++] = static_cast<std::uint8_t>(payload.size());
    for (std::uint8_t byte : payload)
        b[n++] = byte;
    // The sum runs modulo 256 over CR through the last payload byte; CR 0x0D plus LF 0x0A already
    // gives 0x17 before the mark.
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum = static_cast<std::uint8_t>(sum + b[i]);
    b[n++] = sum;
    frame.size = n;
    return frame;
}

// --- module frames ---------------------------------------------------------

void FrameRecogniser::startOver(std::uint8_t byte, std::uint32_t tick)
{
    m_step = Step::Cr;
    if (byte == kCr) {
        m_step = Step::Lf;
        // The sum starts at the CR's own value because feed returns before its closing addition
        // for any byte handed to startOver.
        m_sum = kCr;
        m_message.tick = tick;
    }
}

bool FrameRecogniser::feed(std::uint8_t byte, std::uint32_t tick)
{
    switch (m_step) {
    case Step::Cr:
        startOver(byte, tick);
        return false;
    case Step::Lf:
    case Step::Mark:
        // A wrong LF or mark byte is tried again as a CR, so CR CR LF still synchronises on the
        // second CR.
        if (byte != (m_step == Step::Lf ? kLf : kFrameMark)) {
            startOver(byte, tick);
            return false;
        }
        m_step = m_step == Step::Lf ? Step::Mark : Step::Id;
        break;
    case Step::Id:
        m_message.id = byte;
        m_step = Step::Length;
        break;
    case Step::Length:
        // A length that the payload buffer cannot take means the stream is out of step, so hunting
        // for a CR starts again from this byte.
        if (byte > kMaxFramePayload) {
            startOver(byte, tick);
            return false;
        }
        m_message.length = byte;
        m_have = 0;
        // A zero length goes straight from the length byte to the sum byte.
        m_step = byte == 0 ? Step::Sum : Step::Payload;
        break;
    case Step::Payload:
        m_message.payload[m_have++] = byte;
        if (m_have == m_message.length)
            m_step = Step::Sum;
        break;
    case Step::Sum: {
        // The sum byte itself is never added to the sum.
        const bool good = byte == m_sum;
        // The sum byte may itself be a CR, which then starts the next frame.
        startOver(byte, tick);
        return good;
    }
    }
    // Only bytes that advance the header, id, length or payload reach this addition;
    // resynchronising bytes and the sum byte return earlier.
    m_sum = static_cast<std::uint8_t>(m_sum + byte);
    return false;
}

// --- NMEA sentences --------------------------------------------------------

namespace {
int hexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}  // namespace

void NmeaRecogniser::append(std::uint8_t byte)
{
    // Bytes beyond the capacity are dropped, but the sentence is still parsed and checked to its
    // end.
    if (m_message.length < ModuleMessage::kCapacity)
        m_message.payload[m_message.length++] = byte;
}

bool NmeaRecogniser::feed(std::uint8_t byte, std::uint32_t tick)
{
    // A '$' restarts the sentence from any step, even inside the checksum; it is kept in the
    // payload but not XORed, and m_body counts it.
    if (byte == '$') {
        m_step = Step::Body;
        m_xor = 0;
        m_body = 1;
        m_message.id = msg::NMEA;
        m_message.tick = tick;
        m_message.length = 0;
        append(byte);
        return false;
    }
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Body:
        // The '*' is kept but, like the '$', left out of the XOR.
        if (byte == '*') {
            append(byte);
            m_step = Step::High;
        } else if (byte < 32 || byte >= 128) {
            m_step = Step::Idle;
        } else {
            m_xor ^= byte;
            // Past the limit characters still count in the check but are not kept.
            if (m_body++ < kMaxSentenceBody)
                append(byte);
        }
        return false;
    case Step::High:
        // The first hex digit must equal the XOR's upper nibble; hexValue's -1 for a non-hex byte
        // never matches. For the body "AB", 0x41 XOR 0x42 is 0x03, so "*03" passes.
        if (hexValue(byte) != (m_xor >> 4)) {
            m_step = Step::Idle;
            return false;
        }
        append(byte);
        m_step = Step::Low;
        return false;
    case Step::Low:
        // Idle is set before the test, so a sentence ends here whether its low digit matches or
        // not.
        m_step = Step::Idle;
        if (hexValue(byte) != (m_xor & 0x0F))
            return false;
        append(byte);
        return true;
    }
    return false;
}

}  // namespace orbisk
