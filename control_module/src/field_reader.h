#pragma once
// Reading the comma-separated fields of a frame backwards from its '*'.
//
// Each read takes the characters between the cursor and the previous ',';
// the cursor then rests on that ','. A field holds at most 7 characters; a
// longer one is malformed. Reads never leave the frame: for a '#' reply the
// frame's first character ends a field as a ',' would; for a '$' sentence
// the sentence's address ("$HCHDG") is not a field, so running into it means
// the sentence has fewer fields than its type needs, and the read reports the
// field as absent.
//
// Integer fields are read like a C decimal integer (optional sign, then
// digits up to the first other character; an empty field gives 0) and kept as
// 16 bits. Decimal fields drop their '.', with a '0' in its place when it is
// the last character ("12." gives 120), so tenths travel as integers; any '.'
// is remembered, since it tells that the compass sends decimal tenths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarsel {

inline constexpr std::size_t kMaxFieldLength = 7;

class FieldReader {
public:
    // `frame` starts with '$' or '#'; `cursor` is the index of its '*'.
    FieldReader(std::string_view frame, std::size_t cursor);

    // The next field towards the start; nullopt when absent or malformed.
    std::optional<std::string_view> field();
    std::optional<std::int16_t> integer();
    std::optional<std::int16_t> decimal();
    // A one-character field (direction, status): its character, 0 when empty.
    std::optional<char> character();

    bool sawDecimalPoint() const { return m_sawPoint; }
    std::size_t cursor() const { return m_cursor; }

private:
    std::string_view m_frame;
    std::size_t m_cursor;
    bool m_sentence;
    bool m_sawPoint = false;
};

// Conversions of one field's text, shared with the reply parsers.
std::int16_t integerValue(std::string_view field);
// Sets `sawPoint` when the field holds a '.'.
std::int16_t decimalValue(std::string_view field, bool& sawPoint);

}  // namespace tarsel
