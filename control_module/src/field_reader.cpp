/*
 * Splits a frame into fields by walking back from its '*' and turns field text into 16-bit
 * integers; integer, decimal and character each take one field through field() and then convert
 * it.
 */
#include "field_reader.h"

namespace tarsel {

FieldReader::FieldReader(std::string_view frame, std::size_t cursor)
    : m_frame(frame), m_cursor(cursor < frame.size() ? cursor : frame.size()),
      m_sentence(!frame.empty() && frame[0] == '$')
{
}

std::optional<std::string_view> FieldReader::field()
{
    // A cursor of 0 means a reply's first field has already been taken, so nothing lies before it.
    if (m_cursor == 0)
        return std::nullopt;
    std::size_t p = m_cursor;
    while (p > 1 && m_frame[p - 1] != ',')
        --p;
    // p is now just after a ',' (p-1 is the ','), or 1 (the frame start ends the field).
    const bool atComma = p > 1 || (p == 1 && m_frame[0] == ',');
    // Example: in "$HCHDG,5*" with the cursor on '*', the first read stops at the ',' and gives
    // "5", leaving the cursor on that ','; the next read walks back to index 1 and ends here.
    if (!atComma && m_sentence)
        return std::nullopt;  // ran into the sentence's address
    const std::size_t length = m_cursor - p;
    // Every failed read leaves the cursor where it was.
    if (length > kMaxFieldLength)
        return std::nullopt;
    const std::string_view text = m_frame.substr(p, length);
    m_cursor = p - 1;
    return text;
}

std::optional<std::int16_t> FieldReader::integer()
{
    const auto text = field();
    if (!text)
        return std::nullopt;
    return integerValue(*text);
}

std::optional<std::int16_t> FieldReader::decimal()
{
    const auto text = field();
    if (!text)
        return std::nullopt;
    return decimalValue(*text, m_sawPoint);
}

std::optional<char> FieldReader::character()
{
    const auto text = field();
    if (!text)
        return std::nullopt;
    return text->empty() ? '\0' : (*text)[0];
}

std::int16_t integerValue(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + (field[i] - '0');  // at most 7 digits: no overflow
    // The value wraps to 16 bits through uint16, so 40000 gives -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(negative ? -value : value));
}

std::int16_t decimalValue(std::string_view field, bool& sawPoint)
{
    char scratch[kMaxFieldLength + 1];
    std::size_t n = 0;
    // sawPoint is only ever set, never cleared, so a FieldReader's flag stays on after any field
    // with a '.'; "-4.5" becomes "-45", which gives -45.
    for (std::size_t i = 0; i < field.size() && n < sizeof scratch; ++i) {
        if (field[i] == '.') {
            sawPoint = true;
            if (i + 1 == field.size())
                scratch[n++] = '0';
            continue;
        }
        scratch[n++] = field[i];
    }
    return integerValue(std::string_view(scratch, n));
}

}  // namespace tarsel
