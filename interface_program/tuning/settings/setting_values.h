#pragma once
// How a setting's raw compass value becomes the text the tune window shows,
// and how an entered text becomes the raw value that is written.
//
// Entered numbers are converted exactly: the text is read as a decimal
// fraction and multiplied by the setting's factor in integers, so "2.45"
// × 10 is 24.5 and rounds to 24 — halves go to the even neighbour (2.5 → 2,
// 3.5 → 4), for plain integers too (12.5 → 12).

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// round(text × factor), halves to even; nothing when the trimmed text is not
// a number. Magnitudes beyond any setting's range come back clamped to
// ±kHugeRaw, still out of every range.
std::optional<long long> scaledRaw(std::string_view text, long factor);
inline constexpr long long kHugeRaw = 1LL << 60;

// Tenths as a number with one decimal: 25 → "2.5", -5 → "-0.5", 0 → "0.0".
std::string formatTenths(long raw);
// A value with a fixed number of decimals ("0.0000").
std::string formatFixed(double value, int decimals);

// The S factor: the raw word taken unsigned, / 65536, four decimals.
std::string formatFraction(long raw);
// The tilt scale: raw / 16384, three decimals.
std::string formatScale(long raw);

// The numeric value used to compare an entry with its loaded value (blank
// or non-numeric text reads as its leading number, else 0), in single
// precision as the window compares them.
float comparableValue(std::string_view text);

// Sliders that follow a text box.
// S factor: round(S × 10000), 1..9999; the slider's 9999 shows as "0.99998"
// (so that it is written as 65535).
int fractionSliderValue(std::string_view text);
std::string fractionSliderText(int value);
// Scale adjust: round(scale × 100), 92..108; text value / 100, three decimals.
int scaleSliderValue(std::string_view text);
std::string scaleSliderText(int value);
// Time constants and the strobe averaging time: the integer, 0..255.
int integerSliderValue(std::string_view text);

}  // namespace vantor
