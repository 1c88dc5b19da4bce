#include "model/number_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orbisk {

std::optional<double> parseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < '!')
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i < text.size() && text[i] == '+')
        ++i;
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    double value = 0;
    while (digit(i))
        value = value * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        for (int kept = 0; digit(i); ++i, ++kept) {
            if (kept < 8) {
                value += (text[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    if (i != text.size())
        return std::nullopt;
    return negative && value != 0 ? -value : value;
}

int rateToInterval(double hz)
{
    if (!(hz >= 0.003))
        return 0;
    const double rate = std::clamp(hz, 0.05, 50.0);
    const int n = static_cast<int>(std::lround(1000.0 / rate));
    return (n + 3) / 5 * 5;
}

namespace {
std::string twoDecimals(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}
}  // namespace

std::string rateTextForTypedInterval(int intervalMs)
{
    return intervalMs <= 0 ? "0.00" : twoDecimals(1000.0 / intervalMs);
}

std::string rateTextForModuleInterval(int intervalMs)
{
    if (intervalMs <= 2)
        return "0.00";
    const int m = (intervalMs < 20 ? 23 : intervalMs + 3) / 5 * 5;
    return twoDecimals(1000.0 / m);
}

std::string angleText(double degrees)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", degrees);
    return buffer;
}

}  // namespace orbisk
