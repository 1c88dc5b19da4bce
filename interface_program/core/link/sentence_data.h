#pragma once
// The values one sentence event (or its query) carries, as plain records, so
// the windows that show, log or capture sentences take one argument.

#include <cstdint>
#include <variant>

#include "core/link/sentence_types.h"

namespace vantor {

struct HdgData {
    std::int16_t headingX10 = 0, deviationX10 = 0, variationX10 = 0, noHeading = 0;
};
struct HdtData {
    std::int16_t headingX10 = 0, noHeading = 0;
};
struct XdrData {
    std::int16_t pitchX10 = 0, rollX10 = 0, magX = 0, magY = 0, magZ = 0, magT = 0, dataPresent = 0;
};
struct HprData {
    std::int16_t headingX10 = 0, headingStatus = 'N', pitchX10 = 0, pitchStatus = 'N', rollX10 = 0, rollStatus = 'N';
};
struct CcdData {
    std::int16_t tanP = 0, tanR = 0, magX = 0, magY = 0, magZ = 0, magT = 0, headingX10 = 0, noHeading = 0;
};
struct AsciiData {
    std::int16_t headingX10 = 0;  // 9999 without a heading
};
struct RcdData {
    std::int16_t tiltAp = 0, tiltAm = 0, tiltBp = 0, tiltBm = 0, magA = 0, magB = 0, magC = 0, magAsr = 0,
                 magBsr = 0, magCsr = 0;
};

using SentenceData = std::variant<HdgData, HdtData, XdrData, HprData, CcdData, AsciiData, RcdData>;

constexpr NmeaType typeOf(const SentenceData& data)
{
    switch (data.index()) {
    case 0: return NmeaType::HDG;
    case 1: return NmeaType::HDT;
    case 2: return NmeaType::XDR;
    case 3: return NmeaType::HPR;
    case 4: return NmeaType::CCD;
    case 5: return NmeaType::ASCII;
    default: return NmeaType::RCD;
    }
}

}  // namespace vantor
