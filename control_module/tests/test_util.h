#pragma once
// Small helpers shared by the control module's tests.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarsel::test {

// "$HCHDT,1.0,T" -> "$HCHDT,1.0,T*hh\r\n" with the right checksum.
inline std::string framed(const std::string& body, const char* ending = "\r\n")
{
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i)
        sum ^= static_cast<std::uint8_t>(body[i]);
    char tail[4];
    std::snprintf(tail, sizeof tail, "%02X", sum);
    return body + "*" + tail + ending;
}

// Index of the '*' of a frame.
inline std::size_t starOf(const std::string& frame) { return frame.find('*'); }

}  // namespace tarsel::test
