#pragma once
// Number parsing for the simulators' command lines: whole text or nothing,
// so "12x" or "" is refused rather than read as 12 or 0.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sim_common {

// A finite number.
std::optional<double> parseNumber(std::string_view text);
// A whole number in the given base (0: decimal, 0x… hexadecimal, 0… octal).
std::optional<long> parseInteger(std::string_view text, int base = 10);
// Comma-separated numbers; exactly `count` of them unless `count` is 0.
std::optional<std::vector<double>> parseNumberList(std::string_view text, std::size_t count);

}  // namespace sim_common
