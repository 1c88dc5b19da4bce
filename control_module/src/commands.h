#pragma once
// Texts the control sends: the constant queries and the '#' commands built
// from a parameter row. Everything is written into a caller's buffer (the
// I/O object's transmit buffer); nothing allocates.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "param_table.h"

namespace tarsel {

inline constexpr std::size_t kTransmitBufferSize = 100;
// Longest text a REQ_TEXT may carry; 85 characters or more are refused.
inline constexpr std::size_t kMaxTextLength = 84;

// The constant texts, checksum and CR LF included.
inline constexpr std::string_view kVersionQuery = "#X?*67\r\n";
inline constexpr std::string_view kHdgQuery = "$KVXCQ,HDG*30\r\n";
inline constexpr std::string_view kHdtQuery = "$KVXCQ,HDT*23\r\n";
inline constexpr std::string_view kXdrQuery = "$KVXCQ,XDR*35\r\n";
inline constexpr std::string_view kHprQuery = "$ZIZU,HPR*7A\r\n";
inline constexpr std::string_view kCcdQuery = "$ZIZU,CCD*74\r\n";
inline constexpr std::string_view kRcdQuery = "$ZIZU,RCD*65\r\n";

// Appends "*hh" CR LF to the `length` characters in `buffer`; returns the new
// length, or 0 when the buffer cannot hold it.
std::size_t appendChecksumTail(char* buffer, std::size_t length, std::size_t capacity);

// The '#' query ("#BAA?*7D\r\n") or write ("#FA0.3=1*26\r\n") of a row.
// `anglesX10` selects tenths with a decimal point for 'S' and 'U' rows.
// Returns the length, or 0 when the buffer is too small.
std::size_t buildParamQuery(const ParamInfo& row, char* buffer, std::size_t capacity);
std::size_t buildParamWrite(const ParamInfo& row, std::int16_t value, bool anglesX10, char* buffer,
                            std::size_t capacity);

}  // namespace tarsel
