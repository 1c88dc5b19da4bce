/*
 * Reads the magnetometer's fixed-column records and turns their numbers into text. Each record
 * holds three nine-column groups, each made of a sign column, two thousands columns, an unread
 * separator and three units digits. ParseRecordAxes checks the length before readAxis indexes
 * those columns without bounds checks. Milligauss text is made with std::to_chars at one decimal,
 * and AxisMilligauss parses that text back, so each value equals what is shown. Headings come from
 * X and Y alone and are rounded half to even.
 */
#include "mirrak/records.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace mirrak {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One decimal, whatever the locale a window toolkit has set.
std::string fixed1(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string text(buf, r.ptr);
    // Values that round to zero from below, such as −0.04, would otherwise read "-0.0".
    return text == "-0.0" ? "0.0" : text;
}

// Reads the axis whose sign column is at `at` (from 0).
std::optional<Axis> readAxis(std::string_view line, std::size_t at)
{
    Axis axis;
    axis.negative = line[at] == '-';
    const char t1 = line[at + 1], t2 = line[at + 2];
    // The thousands may lead with blanks ("  1" or "   "), but a blank after a digit, as in "1 ",
    // is refused.
    if (!(isDigit(t1) || t1 == ' ') || !(isDigit(t2) || (t2 == ' ' && t1 == ' ')))
        return std::nullopt;
    const int thousands = (isDigit(t1) ? (t1 - '0') * 10 : 0) + (isDigit(t2) ? t2 - '0' : 0);
    int units = 0;
    for (std::size_t i = at + 4; i < at + 7; ++i) {
        if (!isDigit(line[i]))
            return std::nullopt;
        units = units * 10 + (line[i] - '0');
    }
    axis.magnitude = thousands * 1000 + units;
    return axis;
}

}  // namespace

std::optional<Record> ParseRecordAxes(std::string_view line)
{
    if (line.size() < kRecordMinLength)
        return std::nullopt;
    const auto x = readAxis(line, 0), y = readAxis(line, 9), z = readAxis(line, 18);
    if (!x || !y || !z)
        return std::nullopt;
    return Record{*x, *y, *z};
}

std::optional<Counts> ParseRecord(std::string_view line)
{
    if (auto r = ParseRecordAxes(line))
        return r->counts();
    return std::nullopt;
}

std::string ToMilligauss(int count)
{
    // No halves to round: count / 15 never ends in exactly .x5.
    return fixed1(count / kCountsPerGauss * 1000.0);
}

double AxisMilligauss(const Axis& axis)
{
    // The sign is applied after rounding, so "-00,000" becomes −0.0, which MilligaussText shows as
    // "0.0".
    const std::string text = ToMilligauss(axis.magnitude);
    double magnitude = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return axis.negative ? -magnitude : magnitude;
}

std::string MilligaussText(double milligauss)
{
    std::string text = fixed1(milligauss);
    if (milligauss >= 0)
        return text;
    // Shortest form: the value has one decimal at most, so a ".0" goes.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

int HeadingFromXY(double x, double y)
{
    const double toDeg = 180.0 / std::numbers::pi;
    double heading;
    // Some worked cases: (1000, 1000) gives 360 − 45 = 315, and (−1000, 1000) gives 180 + 45 =
    // 225. With x = 0 the result is 270 for positive y and 90 otherwise, (0, 0) included.
    if (x > 0 && y > 0)
        heading = 360.0 - std::atan(y / x) * toDeg;
    else if (x > 0 && y < 0)
        heading = -std::atan(y / x) * toDeg;
    else if (x > 0)
        heading = 0.0;
    else if (x < 0)
        heading = 180.0 - std::atan(y / x) * toDeg;
    else
        heading = y > 0 ? 270.0 : 90.0;
    // This can return 360: (1000, 1) gives 359.94, which rounds up.
    return RoundHalfEven(heading);
}

int RoundHalfEven(double value)
{
    // Explicitly, rather than trusting whatever rounding mode the process runs in.
    const double down = std::floor(value);
    const double fraction = value - down;
    double result = down;
    // For example, 2.5 goes to 2 and 45.5 to 46; for −0.5 the floor −1 is odd, so the result goes
    // up to 0.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0))
        result = down + 1.0;
    return static_cast<int>(result);
}

std::optional<std::string> FirmwareFromReply(std::string_view reply)
{
    const auto colon = reply.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.remove_suffix(1);
    // Skips the ": " and keeps at most four characters: "a: 1.1\r" gives "1.1", and "a:\r" gives
    // an empty string.
    const std::size_t from = colon + 2;
    if (from >= reply.size())
        return std::string();
    return std::string(reply.substr(from, 4));
}

}  // namespace mirrak
