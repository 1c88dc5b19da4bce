/*
 * Decides for each line which faults to inject by testing its number against each fault's period,
 * then builds the spoilt frame from the body's true checksum, raised by one when asked, followed
 * by CR and, unless suppressed, LF.
 */
#include "faults.h"

#include <cstdio>

#include "nmea.h"

namespace tarsel_sim {

namespace {
bool hits(int every, std::uint64_t n) { return every > 0 && n % static_cast<std::uint64_t>(every) == 0; }
}  // namespace

LineFaultPlan planFor(const Faults& faults, std::uint64_t lineNumber)
{
    return {hits(faults.badChecksumEvery, lineNumber), hits(faults.missingLfEvery, lineNumber),
            hits(faults.garbageEvery, lineNumber), hits(faults.unknownSentenceEvery, lineNumber)};
}

std::string framedWithFaults(std::string_view body, const LineFaultPlan& plan)
{
    std::uint8_t sum = checksum(body);
    if (plan.badChecksum)
        sum = static_cast<std::uint8_t>(sum + 1);
    char tail[8];
    // sum is one byte, so the tail is at most '*', two hex digits, CR and LF plus the terminator,
    // which fits in eight bytes.
    std::snprintf(tail, sizeof tail, "*%02X\r%s", sum, plan.missingLf ? "" : "\n");
    return std::string(body) + tail;
}

std::string junkBytes(std::mt19937& rng)
{
    static constexpr std::string_view kJunk = "~%&!?@^_`{|}<>=;:xqzQZW\x7f\xb5\xe3\xfe";
    std::uniform_int_distribution<std::size_t> length(3, 12);
    std::uniform_int_distribution<std::size_t> pick(0, kJunk.size() - 1);
    // The length is drawn first, then each byte is picked on its own from kJunk.
    std::string out(length(rng), ' ');
    for (char& c : out)
        c = kJunk[pick(rng)];
    return out;
}

}  // namespace tarsel_sim
