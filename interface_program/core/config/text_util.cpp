/*
 * Text helpers that work on string_view: trimming ASCII whitespace, splitting and joining at a
 * separator, a whole-text number check and a leading-number parse, padding or cutting to a width
 * counted in UTF-8 characters, and line-end conversion to CR LF. trimmed, isNumeric and
 * leadingDouble build on trimView, and nonEmptyLines builds on splitFields. No function keeps any
 * state.
 */
#include "core/config/text_util.h"

#include <cctype>
#include <cstdlib>

namespace vantor {

std::string_view trimView(std::string_view text)
{
    // The cast to unsigned char keeps bytes above 127 within the range isspace accepts; the same
    // cast is used before every ctype call below.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string trimmed(std::string_view text)
{
    return std::string(trimView(text));
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> splitFields(std::string_view text, char separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each separator closes one field, so "a,,b" gives "a", "", "b", and "a," gives "a", "" with a
    // trailing empty field.
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string joinFields(const std::vector<std::string>& fields, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += separator;
        out += fields[i];
    }
    return out;
}

// Examples: "-1.5e+3", ".5" and "5." pass; ".", "1e", "+" and "1.2.3" fail. The mantissa needs at
// least one digit, and the exponent is looked at only after it.
bool isNumeric(std::string_view text)
{
    text = trimView(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    // A lone sign or point has no digits, so it is rejected here before any exponent is read.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++expDigits;
        }
        // "1e" and "1e+" stop here, because an exponent marker needs at least one digit after it.
        if (expDigits == 0)
            return false;
    }
    return i == text.size();
}

double leadingDouble(std::string_view text)
{
    // Only the first 64 trimmed characters are copied, so strtod gets a null-terminated buffer of
    // bounded size.
    const std::string buf(trimView(text).substr(0, 64));
    char* end = nullptr;
    const double v = std::strtod(buf.c_str(), &end);
    // When end has not moved, strtod parsed nothing, so "abc" gives 0.0.
    return end == buf.c_str() ? 0.0 : v;
}

std::string fitWidth(std::string_view text, std::size_t width)
{
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < width) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        // The lead byte gives the sequence length; any byte below 0xC0, including a stray
        // continuation byte, counts as one character of one byte.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        i += len;
        ++chars;
    }
    // A lead byte near the end can claim more bytes than remain, which is why i is clamped to the
    // size.
    std::string out(text.substr(0, std::min(i, text.size())));
    // For example, "ab" at width 4 gives "ab  ", and "héllo" at width 3 gives "hél", where é takes
    // two bytes but counts as one character.
    out.append(width - chars, ' ');
    return out;
}

std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR is inserted only before an LF that has none, so an existing CR LF passes through
        // unchanged.
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    // An empty text becomes "\r\n".
    if (out.empty() || out.back() != '\n')
        out += "\r\n";
    return out;
}

std::vector<std::string> nonEmptyLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::string& piece : splitFields(text, '\n')) {
        // Removing the CR of a CR LF pair means a line holding only "\r" is dropped as empty.
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        if (!piece.empty())
            lines.push_back(std::move(piece));
    }
    return lines;
}

}  // namespace vantor
