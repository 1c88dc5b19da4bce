/*
 * Parses numbers only from whole strings. Each parser copies the view into a std::string so that
 * strtod or strtol get a terminated buffer. It then refuses empty text, range errors reported
 * through errno, and any trailing characters.
 */
#include "sim_common/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sim_common {

std::optional<double> parseNumber(std::string_view text)
{
    const std::string s(text);
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // An end short of the size means characters were left over, as in "12x". isfinite refuses
    // "inf" and "nan", which strtod accepts.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long> parseInteger(std::string_view text, int base)
{
    const std::string s(text);
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, base);
    if (errno != 0 || end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

std::optional<std::vector<double>> parseNumberList(std::string_view text, std::size_t count)
{
    std::vector<double> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Each field between commas is parsed on its own, so "1,,2" or a trailing comma fails on
        // the empty field, while "1,2" gives {1, 2}.
        const auto v = parseNumber(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!v)
            return std::nullopt;
        out.push_back(*v);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count && out.size() != count)
        return std::nullopt;
    return out;
}

}  // namespace sim_common
