/*
 * Implements the link's plain helpers over CommPort: a wait that keeps the window responsive,
 * command writes, a polling line reader and parsers for reply text. ReadLine and SkipLine share
 * one loop that counts polls, so their limit is polls times the poll wait, not a clock.
 * LenientNumber pulls digits out of any text and falls back to 0; StrictNumber accepts only a
 * whole decimal number.
 */
#include "demo_link/serial_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

namespace demo_link {

void Delay(int ms, LinkUi& ui, const platform::Clock& clock)
{
    // A monotonic clock: the time of day would jump back at midnight and
    // stretch the wait to a whole day.
    const std::int64_t start = clock.nowMs();
    for (;;) {
        const std::int64_t elapsed = clock.nowMs() - start;
        ui.processPendingEvents();
        // Events are handled once more before returning. Because the test is elapsed > ms, a
        // negative ms returns at once, while Delay(0) sleeps until the clock ticks once.
        if (elapsed > ms)
            return;
        // The window needs a look every few milliseconds, the processor nothing in between.
        const std::int64_t step = std::min<std::int64_t>(ms - elapsed + 1, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
}

platform::Status SendCommand(CommPort& port, std::string_view command)
{
    std::string text(command);
    text += "\r\n";
    return port.output(text);
}

// Uses input(), so it takes everything only while the read length is 0; with length n it gives at
// most n characters.
platform::Status ReadAll(CommPort& port, std::string& out) { return port.input(out); }

namespace {

LineRead readLine(CommPort& port, char terminator, int limit, std::chrono::microseconds pollWait, bool keep)
{
    LineRead result;
    std::string got;
    // Each pass is one poll, whether a character came or not, so the limit bounds both silence and
    // long lines. A 15-character line takes 15 polls at read length 1.
    while (result.polls < limit) {
        ++result.polls;
        result.status = port.input(got);
        // A port error returns at once with the text read so far and limitRanOut false.
        if (!result.status)
            return result;
        if (got.empty()) {
            // The result is ignored, since the next poll reads anyway.
            port.waitForInput(pollWait);
            continue;
        }
        if (keep)
            result.line += got;
        // Only this poll's characters are searched. With a read length above 1, characters after
        // the terminator in the same chunk are kept too.
        if (got.find(terminator) != std::string::npos)
            return result;
    }
    // The partial line stays in result.line.
    result.limitRanOut = true;
    return result;
}

// Newline counts as a blank but CR does not, so a CR stops a number.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LineRead ReadLine(CommPort& port, char terminator, int limit, std::chrono::microseconds pollWait)
{
    return readLine(port, terminator, limit, pollWait, true);
}

LineRead SkipLine(CommPort& port, char terminator, int limit, std::chrono::microseconds pollWait)
{
    return readLine(port, terminator, limit, pollWait, false);
}

// A reply counts when it contains the fixed marker text anywhere.
bool IdentifyReply(std::string_view reply) { return reply.find("Kessom") != std::string_view::npos; }

std::string_view DataPart(std::string_view line)
{
    // The last two characters are dropped without checking what they are: "ab\r\n" gives "ab", and
    // "x" gives empty.
    return line.size() < 2 ? std::string_view() : line.substr(0, line.size() - 2);
}

Fields SplitFields(std::string_view line)
{
    Fields f;
    std::string_view rest = DataPart(line);
    for (int i = 0; i < 3; ++i) {
        // Only the first two commas split, so "1,2,3,4\r\n" gives "1", "2" and "3,4" with count 3.
        // An empty line gives count 1 and one empty field.
        const auto comma = i < 2 ? rest.find(',') : std::string_view::npos;
        f.field[static_cast<std::size_t>(i)] = std::string(rest.substr(0, comma));
        f.count = i + 1;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return f;
}

double LenientNumber(std::string_view text)
{
    // Gather the number's characters, skipping blanks wherever they are.
    std::string number;
    bool negative = false;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        // Blanks between digits are skipped too, so "1 2.5" reads as 12.5.
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks())
            number += text[i++];
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    digits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        digits();
    }
    // No digits gives 0, as for "abc" or "-.".
    if (number.empty() || number == ".")
        return 0.0;
    // D or d also starts an exponent. An exponent with no digits is dropped, so "2e" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        while (j < text.size() && isBlank(text[j]))
            ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        std::size_t digitsAt = exponent.size();
        for (; j < text.size(); ++j) {
            if (isDigit(text[j]))
                exponent += text[j];
            else if (!isBlank(text[j]))
                break;
        }
        if (exponent.size() > digitsAt)
            number += exponent;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow gives HUGE_VAL and underflow 0, told apart by an "e-" in the text; any other parse
    // error gives 0.
    if (ec == std::errc::result_out_of_range)
        value = number.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
    else if (ec != std::errc())
        return 0.0;
    // The sign is applied last, since only the unsigned text went to from_chars.
    return negative ? -value : value;
}

std::optional<double> StrictNumber(std::string_view text)
{
    // Only spaces and tabs are trimmed, unlike LenientNumber, so a trailing CR or LF makes the
    // text fail.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which no sensor sends.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole rest must parse: "12.5" passes, while "12.5x" and the out-of-range "1e999" fail. A
    // second sign was already rejected above.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::string> TextInParentheses(std::string_view line)
{
    const auto open = line.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    // The search for the close starts after the open, so ")(a)" gives "a" and "()" gives an empty
    // text.
    const auto close = line.find(')', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(open + 1, close - open - 1));
}

}  // namespace demo_link
