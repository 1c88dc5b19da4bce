/*
 * Builds the text of each sentence the compass sends from a Reading and an OutputStyle read from
 * the parameter memory. Per-sentence helpers join fields formatted by the number helpers, which
 * follow the chosen radix and angle unit; sentenceBody picks the helper by type. Bodies come back
 * without a tail, so a caller builds a body first and then passes it to frame.
 */
#include "nmea.h"

#include <cmath>
#include <cstdio>

namespace tarsel_sim {

namespace {

// Masks to one byte and pads to two uppercase digits: 10 gives "0A".
std::string twoHex(unsigned value)
{
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    return buf;
}

// In hex an integer is four digits of 16-bit two's complement: -1 gives "FFFF".
std::string integer(int value, const OutputStyle& style) { return formatInteger(value, style.numbers.decimal, 4); }

std::string angle(double degrees, const OutputStyle& style)
{
    return formatAngleUnits(angleUnits(degrees, style.numbers.degrees), style.numbers);
}

// An invalid heading gives an empty field; a valid one is wrapped into one turn, so -1 degree
// prints "359.0" in decimal degrees.
std::string heading(const Reading& r, double degrees, const OutputStyle& style)
{
    if (!r.headingValid)
        return {};
    return formatAngleUnits(headingUnits(degrees, style.numbers.degrees), style.numbers);
}

// A correction in mils as magnitude and direction: positive is west.
std::string correction(int mils, const OutputStyle& style)
{
    // Example in degrees: +88 mils gives 49.5, which rounds to 50 tenths and prints "5.0,W"; zero
    // is reported as E.
    const int magnitude = mils < 0 ? -mils : mils;
    const int units = style.numbers.degrees ? milsToTenths(magnitude) : magnitude;
    return formatAngleUnits(units, style.numbers) + (mils > 0 ? ",W" : ",E");
}

std::string hdg(const Reading& r, const OutputStyle& s)
{
    return "$HCHDG," + heading(r, r.sensorHeading, s) + "," + correction(s.deviationMils, s) + "," +
           correction(s.variationMils, s);
}

std::string hdt(const Reading& r, const OutputStyle& s) { return "$HCHDT," + heading(r, r.heading, s) + ",T"; }

std::string xdr(const Reading& r, const OutputStyle& s)
{
    std::string out = "$HCXDR";
    // Raw counts are scaled by magUnits / 16384, rounded and clamped to 16 bits: with magUnits
    // 8192, 2402 becomes 1201.
    const auto mag = [&](int counts) { return integer(clampToInt16(counts * (s.magUnits / 16384.0)), s); };
    // Bits 0x01 to 0x20 add pitch, roll, X, Y, Z and total in that order; an invalid pitch or roll
    // leaves its value field empty.
    if (s.xdrContent & 0x01)
        out += ",A," + (r.pitchValid ? angle(r.pitch, s) : std::string()) + ",D,PITCH";
    if (s.xdrContent & 0x02)
        out += ",A," + (r.rollValid ? angle(r.roll, s) : std::string()) + ",D,ROLL";
    if (s.xdrContent & 0x04)
        out += ",G," + mag(r.magX) + ",,MAGX";
    if (s.xdrContent & 0x08)
        out += ",G," + mag(r.magY) + ",,MAGY";
    if (s.xdrContent & 0x10)
        out += ",G," + mag(r.magZ) + ",,MAGZ";
    if (s.xdrContent & 0x20)
        out += ",G," + mag(r.magT) + ",,MAGT";
    // No quantity chosen: an empty transducer list, still an XDR sentence.
    if (out.size() == 6)
        out += ",";
    return out;
}

std::string hpr(const Reading& r, const OutputStyle& s)
{
    // The status fields are copied from the Reading as they are; only the values depend on
    // validity.
    return "$PKVXHPR," + heading(r, r.heading, s) + "," + r.headingStatus + "," +
           (r.pitchValid ? angle(r.pitch, s) : std::string()) + "," + r.pitchStatus + "," +
           (r.rollValid ? angle(r.roll, s) : std::string()) + "," + r.rollStatus;
}

std::string ccd(const Reading& r, const OutputStyle& s)
{
    return "$PKVXCCD," + integer(r.tanP, s) + "," + integer(r.tanR, s) + "," + integer(r.magX, s) + "," +
           integer(r.magY, s) + "," + integer(r.magZ, s) + "," + integer(r.magT, s) + "," +
           heading(r, r.heading, s);
}

std::string rcd(const Reading& r, const OutputStyle& s)
{
    std::string out = "$PKVXRCD";
    // All tilt values come first, then either the extended tilt block or the magnetometer set and
    // reset values, as sendTiltRef chooses.
    for (int v : r.tilt)
        out += "," + integer(v, s);
    if (s.sendTiltRef) {
        // Extended tilt data: the two axes' differences and reference sums, and the tangents.
        const int a = r.tilt[0] - r.tilt[1], b = r.tilt[2] - r.tilt[3];
        const int refA = r.tilt[0] + r.tilt[1], refB = r.tilt[2] + r.tilt[3];
        // Sums of two counts can leave the 16-bit range, so each derived value is clamped before
        // formatting.
        for (int v : {a, b, refA, refB, r.tanP, r.tanR})
            out += "," + integer(clampToInt16(v), s);
    } else {
        for (int v : r.magSet)
            out += "," + integer(v, s);
        for (int v : r.magReset)
            out += "," + integer(v, s);
    }
    return out;
}

std::string ascii(const Reading& r)
{
    if (!r.headingValid)
        return "---.-";
    // Always decimal tenths, whatever the style: 359.96 rounds to 3600, wraps to 0 and prints
    // "0.0".
    const int tenths = headingUnits(r.heading, true);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d", tenths / 10, tenths % 10);
    return buf;
}

}  // namespace

int clampToInt16(double value)
{
    // lround rounds halves away from zero before the clamp: -40000.2 gives -32768 and 40000 gives
    // 32767.
    const long v = std::lround(value);
    return static_cast<int>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

OutputStyle OutputStyle::from(const CompassMemory& memory)
{
    OutputStyle s;
    s.numbers = numberStyle(memory);
    s.magUnits = memory.rawValue(ID_wMagUnits);
    // Only the six XDR content bits are kept.
    s.xdrContent = static_cast<std::uint8_t>(memory.rawValue(ID_cXDRcontentFlags) & 0x3F);
    s.sendTiltRef = memory.rawValue(ID_fSendTiltRef) == 1;
    s.deviationMils = memory.rawValue(ID_iDeviation);
    s.variationMils = memory.rawValue(ID_iVariation);
    return s;
}

std::uint8_t checksum(std::string_view line)
{
    std::uint8_t sum = 0;
    // Starts at index 1 to skip the leading '$' or '#' and stops at '*', so a framed line gives
    // the same sum as its body; an empty or one-character line gives 0.
    for (std::size_t i = 1; i < line.size() && line[i] != '*'; ++i)
        sum = static_cast<std::uint8_t>(sum ^ static_cast<unsigned char>(line[i]));
    return sum;
}

std::string frame(std::string_view body) { return std::string(body) + "*" + twoHex(checksum(body)) + "\r\n"; }

std::string sentenceBody(SentenceType type, const Reading& reading, const OutputStyle& style)
{
    switch (type) {
    case SentenceType::HDG:
        return hdg(reading, style);
    case SentenceType::HDT:
        return hdt(reading, style);
    case SentenceType::XDR:
        return xdr(reading, style);
    case SentenceType::HPR:
        return hpr(reading, style);
    case SentenceType::CCD:
        return ccd(reading, style);
    case SentenceType::ASCII:
        return ascii(reading);
    case SentenceType::RCD:
        return rcd(reading, style);
    }
    // Reached only for a value that matches no enumerator.
    return {};
}

std::string versionBody(const Identity& identity, std::uint8_t status)
{
    // The leading '#' is skipped by checksum, so the sum starts at '!'; the status goes out as two
    // hex digits.
    return "#!" + identity.name + " " + identity.version + "," + twoHex(status);
}

}  // namespace tarsel_sim
