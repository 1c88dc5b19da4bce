#pragma once
// Faults applied to the lines the compass sends.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "tarsel_sim/types.h"

namespace tarsel_sim {

struct LineFaultPlan {
    bool badChecksum = false;
    bool missingLf = false;
    bool garbageAfter = false;
    bool unknownAfter = false;
};

// Which faults hit the `lineNumber`-th framed line (counted from 1).
LineFaultPlan planFor(const Faults& faults, std::uint64_t lineNumber);

// `body` framed with its checksum tail, spoilt as the plan says.
std::string framedWithFaults(std::string_view body, const LineFaultPlan& plan);

// 3 to 12 bytes of line noise that never start a frame: no '$', '#', digits,
// '-', '.', CR or LF.
std::string junkBytes(std::mt19937& rng);

}  // namespace tarsel_sim
