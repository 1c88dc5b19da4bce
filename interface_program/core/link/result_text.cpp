/*
 * Maps the control's result codes to texts and a serial-alert status code to lines of text. Codes
 * 10 to 27 index a fixed table at code − 10. Code 28 has no text, and any other code gets a
 * generic "Unknown error code (n)" text.
 */
#include "core/link/result_text.h"

#include <array>

namespace vantor {

std::optional<std::string> resultTextFor(int code)
{
    static constexpr std::array<const char*, 18> kTexts{
        "No IO Object", "Success",     "Timeout",   "Bad Type",     "Bad Command",  "Too Many",
        "Bad Address",  "Null Pointer", "Write Protection Error", "EE Error", "Syntax", "Bad Flag",
        "Bad Length",   "Bad Data",    "Send Error", "Event Error", "Bad Sentence", "Port Read Error"};
    // Code 28 must give no text at all, rather than the generic unknown-code text it would
    // otherwise receive.
    if (code == kResultThreadExit)
        return std::nullopt;
    // For example, 12 maps to index 2, "Timeout", and 9 maps to "Unknown error code (9)".
    if (code >= 10 && code <= 27)
        return kTexts[static_cast<std::size_t>(code - 10)];
    return "Unknown error code (" + std::to_string(code) + ")";
}

std::string serialAlertText(int code)
{
    static constexpr std::array<const char*, 8> kAlerts{
        "Compass receive overrun",
        "Compass receive framing error",
        "Compass receive buffer overrun",
        "Compass detected checksum error in received sentence",
        "Compass received unknown NMEA sentence",
        "Compass EEPROM read error",
        "Compass power-on reset",
        "Compass timer reset"};
    std::string text;
    // Bits are walked from lowest to highest and only bits 0 to 7 are checked. For example, 65 has
    // bits 0 and 6 set and gives "Compass receive overrun" then "Compass power-on reset". In 0x180
    // only bit 7 is among the checked bits.
    for (int bit = 0; bit < 8; ++bit)
        if (code & (1 << bit))
            text += std::string(kAlerts[static_cast<std::size_t>(bit)]) + "\n";
    return text;
}

}  // namespace vantor
