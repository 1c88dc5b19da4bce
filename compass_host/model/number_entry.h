#pragma once
// The number parser and the rate/interval conversion that the settings
// dialogs share.
//
// Numbers: leading characters below '!' are skipped; an optional '-', then
// an optional '+'; decimal digits; then, after a '.', up to 8 digits of
// fraction (further digits are passed over). Anything else left over makes
// the text "not a number". An empty text is 0.
//
// Rates are typed in Hz and kept as the module's orientation interval in ms:
// a rate below 0.003 Hz is interval 0 (no orientation messages); others are
// limited to 0.05 … 50 Hz and the interval rounded to a multiple of 5 ms.

#include <optional>
#include <string>
#include <string_view>

namespace orbisk {

std::optional<double> parseNumber(std::string_view text);

// The interval for a rate typed in Hz.
int rateToInterval(double hz);
// The rate field's text for an interval: "%.2f" of 1000 / interval, "0.00" for none.
std::string rateTextForTypedInterval(int intervalMs);
// The rate field's text for an interval read from the module (rounded the
// same way first; 2 ms or less is "0.00").
std::string rateTextForModuleInterval(int intervalMs);

// "%.1f" of an angle in degrees.
std::string angleText(double degrees);

}  // namespace orbisk
