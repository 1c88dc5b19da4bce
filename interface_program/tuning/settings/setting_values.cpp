/*
 * Converts between raw compass values and text. scaledRaw reads a decimal string as an integer
 * mantissa and a power of ten, multiplies by the factor in 128-bit integers, and rounds halves to
 * even by integer division. The formatters print with snprintf and drop the sign from a negative
 * zero. The slider helpers take the leading number, scale it, round with nearbyint and clamp it to
 * each slider's range.
 */
#include "tuning/settings/setting_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/config/text_util.h"

namespace vantor {

namespace {

using Wide = unsigned __int128;

// More significant digits than this change nothing a setting can hold.
constexpr int kMaxDigits = 30;

int roundedInt(double v)
{
    // nearbyint uses the current rounding mode; the default mode rounds halves to even.
    return static_cast<int>(std::nearbyint(v));  // the default rounding: halves to even
}

}  // namespace

std::optional<long long> scaledRaw(std::string_view text, long factor)
{
    text = trimView(text);
    if (!isNumeric(text))
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';

    // The digits as one integer `mantissa` × 10^`exponent`.
    Wide mantissa = 0;
    int digits = 0;
    long exponent = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Leading zeros add no digits, but after the point each one lowers the exponent: "0.05"
        // gives mantissa 5 and exponent -2.
        if (digits == 0 && c == '0') {
            if (point)
                --exponent;
            continue;
        }
        // Thirty digits stay below 10^30, well inside 128 bits.
        if (digits < kMaxDigits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            if (point)
                --exponent;
        } else if (!point) {
            ++exponent;  // digits beyond the precision still scale the number
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        long e = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            e = std::min(e * 10 + (text[i] - '0'), 100000L);
        exponent += expNegative ? -e : e;
    }
    // Zero in any form, "-0.0e5" included, is 0.
    if (mantissa == 0)
        return 0;

    const long long sign = negative ? -1 : 1;
    Wide value = mantissa * static_cast<Wide>(factor);
    const Wide limit = static_cast<Wide>(kHugeRaw);
    if (exponent >= 0) {
        // Multiplied one power at a time so that the check against the limit comes before any
        // overflow.
        for (long k = 0; k < exponent; ++k) {
            value *= 10;
            if (value > limit)
                return sign * kHugeRaw;
        }
        return sign * static_cast<long long>(std::min(value, limit));
    }
    if (-exponent > 2 * kMaxDigits)
        return 0;  // far below one half
    Wide divisor = 1;
    for (long k = 0; k < -exponent; ++k)
        divisor *= 10;
    // "2.45" with factor 10: mantissa 245, exponent -2, value 2450, divisor 100, quotient 24,
    // remainder 50; twice 50 equals the divisor and 24 is even, so the result stays 24.
    Wide quotient = value / divisor;
    const Wide remainder = value % divisor;
    const Wide twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient % 2) == 1))
        ++quotient;
    return sign * static_cast<long long>(std::min(quotient, limit));
}

std::string formatTenths(long raw)
{
    const long magnitude = raw < 0 ? -raw : raw;
    return (raw < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string formatFixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // "-0.0000" for a tiny negative value reads as zero.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string formatFraction(long raw)
{
    // The cast keeps the low 16 bits unsigned: 32768 gives "0.5000".
    return formatFixed(static_cast<double>(static_cast<std::uint16_t>(raw)) / 65536.0, 4);
}

std::string formatScale(long raw)
{
    // 16384 gives "1.000".
    return formatFixed(static_cast<double>(raw) / 16384.0, 3);
}

float comparableValue(std::string_view text)
{
    return static_cast<float>(leadingDouble(trimView(text)));
}

int fractionSliderValue(std::string_view text)
{
    return std::clamp(roundedInt(leadingDouble(trimView(text)) * 10000.0), 1, 9999);
}

std::string fractionSliderText(int value)
{
    return value >= 9999 ? std::string("0.99998") : formatFixed(value / 10000.0, 4);
}

int scaleSliderValue(std::string_view text)
{
    // "0.95" gives 95; values outside 0.92 to 1.08 clamp to 92 or 108.
    return std::clamp(roundedInt(leadingDouble(trimView(text)) * 100.0), 92, 108);
}

std::string scaleSliderText(int value)
{
    return formatFixed(value / 100.0, 3);
}

int integerSliderValue(std::string_view text)
{
    return std::clamp(roundedInt(leadingDouble(trimView(text))), 0, 255);
}

}  // namespace vantor
