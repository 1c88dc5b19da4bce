#pragma once
// Lines the compass sends, as the host's parsers read them (examples in
// decimal radix and tenths of a degree):
//
//   $HCHDG,123.4,0.0,E,5.5,W*hh   sensor heading, deviation, variation (+ = W)
//   $HCHDT,118.0,T*hh             heading with deviation and variation applied
//   $HCXDR,A,-2.5,D,PITCH,A,1.2,D,ROLL,G,2402,,MAGX,G,-617,,MAGY,G,8660,,MAGZ,G,9100,,MAGT*hh
//                                 the quantities chosen by ID_cXDRcontentFlags
//   $PKVXHPR,123.4,N,-2.5,N,1.2,N*hh
//                                 heading, pitch, roll, each with its status
//   $PKVXCCD,-1430,-687,2402,-617,8660,9100,123.4*hh
//                                 tanP, tanR, X, Y, Z, total, heading
//   $PKVXRCD,ap,am,bp,bm,a,b,c,asr,bsr,csr*hh
//                                 raw tilt electrodes and magnetometer bridges
//   123.4<CR>                     heading only ("---.-" without a heading)
//
// A field without a value is empty ("$HCHDT,,T"). Every line but the
// heading-only one ends with "*hh" CR LF, hh the XOR of the characters
// between the first one and the '*'.

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers.h"
#include "tarsel_sim/types.h"

namespace tarsel_sim {

struct OutputStyle {
    NumberStyle numbers;
    int magUnits = 16384;  // XDR magnetic values are scaled by magUnits / 16384
    std::uint8_t xdrContent = 0x1F;
    bool sendTiltRef = false;
    int deviationMils = 0;  // + = W
    int variationMils = 0;  // + = W

    static OutputStyle from(const CompassMemory& memory);
};

// The XOR of the characters after the first one up to '*' (or the end).
std::uint8_t checksum(std::string_view line);
// `body` with "*hh" CR LF appended.
std::string frame(std::string_view body);

// A data sentence without checksum tail; for ASCII the heading text without CR.
std::string sentenceBody(SentenceType type, const Reading& reading, const OutputStyle& style);

// The version line without checksum tail: "#!<name> <version>,<SS>".
std::string versionBody(const Identity& identity, std::uint8_t status);

int clampToInt16(double value);

}  // namespace tarsel_sim
