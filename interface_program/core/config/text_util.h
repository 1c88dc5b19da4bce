#pragma once
// Small text helpers shared by the readers of the configuration file and the
// message builders: trimming, splitting at a separator, the leading-number
// parse of values, and fixed-width fields counted in characters.

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

std::string_view trimView(std::string_view text);
std::string trimmed(std::string_view text);
std::string upperAscii(std::string_view text);

// Splits at every `separator`; an empty text gives one empty field.
std::vector<std::string> splitFields(std::string_view text, char separator);
std::string joinFields(const std::vector<std::string>& fields, std::string_view separator);

// The whole (trimmed) text is a number: optional sign, digits with at most
// one decimal point, optional exponent. "12abc" and "" are not.
bool isNumeric(std::string_view text);
// Leading-number parse of a decimal value ("5.5deg" gives 5.5, "abc" 0).
double leadingDouble(std::string_view text);

// Pads with blanks on the right or cuts to `width` characters (UTF-8 code
// points, so a cut never splits a character).
std::string fitWidth(std::string_view text, std::size_t width);

// Line ends as files of the program keep them: every line break becomes
// CR LF; a text that does not end with one gets CR LF appended.
std::string withCrLf(std::string_view text);

// Pieces of a text split at line breaks (CR LF or LF), empty ones dropped.
std::vector<std::string> nonEmptyLines(std::string_view text);

}  // namespace vantor
