#pragma once
// The data sentences of the compass and their parsers.
//
// Every parser is a pure function of one frame (from its '$' through CR LF,
// `star` the index of its '*'): it fills a value only when every field it
// needs is well formed, and reports a malformed or missing field as nullopt,
// so a broken sentence changes nothing. Angles come as the integer the
// compass sent with its '.' removed (tenths in decimal-tenths mode).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarsel {

enum class SentenceType { Unknown, HDG, HDT, XDR, HPR, CCD, RCD };

// By the characters after the '$': $HCHDG, $HCHDT, $HCXDR, $PKVXHPR, $PKVXCCD, $PKVXRCD.
SentenceType classifySentence(std::string_view frame);

struct HdgData {
    std::int16_t heading = 0, deviation = 0, variation = 0;
    std::uint8_t noHeading = 0;
};
struct HdtData {
    std::int16_t heading = 0;
    std::uint8_t noHeading = 0;
};
// XDR carries only the quantities its markers name; `present` says which.
enum XdrBits : std::uint8_t {
    XDR_PITCH = 0x01, XDR_ROLL = 0x02, XDR_MAGX = 0x04, XDR_MAGY = 0x08, XDR_MAGZ = 0x10, XDR_MAGT = 0x20,
};
struct XdrData {
    std::int16_t pitch = 0, roll = 0, magX = 0, magY = 0, magZ = 0, magT = 0;
    std::uint8_t present = 0;
};
struct HprData {
    std::int16_t heading = 0, pitch = 0, roll = 0;
    std::uint8_t headingStatus = 0, pitchStatus = 0, rollStatus = 0;  // the status characters
};
struct CcdData {
    std::int16_t tanP = 0, tanR = 0, magX = 0, magY = 0, magZ = 0, magT = 0, heading = 0;
    std::uint8_t noHeading = 0;
};
struct RcdData {
    std::int16_t tiltAp = 0, tiltAm = 0, tiltBp = 0, tiltBm = 0;
    std::int16_t magA = 0, magB = 0, magC = 0, magAsr = 0, magBsr = 0, magCsr = 0;
};

template <typename T>
struct Parsed {
    T value;
    bool decimalPoint = false;  // some field held a '.'
};

std::optional<Parsed<HdgData>> parseHdg(std::string_view frame, std::size_t star);
std::optional<Parsed<HdtData>> parseHdt(std::string_view frame, std::size_t star);
// Quantities whose marker is missing are left at 0 and not in `present`;
// the caller keeps its previous values for them.
std::optional<Parsed<XdrData>> parseXdr(std::string_view frame, std::size_t star);
std::optional<Parsed<HprData>> parseHpr(std::string_view frame, std::size_t star);
std::optional<Parsed<CcdData>> parseCcd(std::string_view frame, std::size_t star);
std::optional<Parsed<RcdData>> parseRcd(std::string_view frame, std::size_t star);

// Copies the quantities `update` carries into `latest`, keeping the others.
void mergeXdr(XdrData& latest, const XdrData& update);

}  // namespace tarsel
