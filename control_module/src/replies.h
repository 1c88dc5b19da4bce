#pragma once
// The compass's '#' replies: to the version query, to a write and to a
// query. Pure functions of one frame (its text through CR LF, `star` the
// index of its '*'); characters at or after the '*' are never taken as
// reply content.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "param_table.h"

namespace tarsel {

// What the status byte (two upper-case hexadecimal digits) tells.
struct StatusByte {
    std::uint8_t value = 0;
    bool wasReset() const { return (value & 0xC0) != 0; }      // bit 6 or 7
    bool alert() const { return (value & 0x3F) != 0; }         // any of bits 0-5
    bool anglesInTenths() const { return (value & 0x20) != 0; }  // bit 5
};

// Two upper-case hexadecimal digits at `at` (before the '*'), or nullopt.
std::optional<StatusByte> statusAt(std::string_view frame, std::size_t star, std::size_t at);

// The reply to "#X?": "#!TARSEL Rev 2.05   12/03/99 ...40*hh".
// The name runs from index 2 to the space of " Rev"; the version is the 11
// characters from "Rev", then the 8 characters that start two before the
// first '/' at or after " Rev" + 12; both end early at the '*'. A reply
// without '/' there adds nothing after the 11 characters.
struct VersionReply {
    int result = 0;  // TUNE_SUCCESS, or TUNE_SYNTAX without " Rev" at index 3 or later
    std::string_view name;
    std::string_view versionHead;  // the 11 characters from "Rev"
    std::string_view versionDate;  // the 8 characters around the '/' (may be empty)
    int firmwareRev = 0;           // 100 x digit 4 + 10 x digit 6 + digit 7 of the version text
    std::optional<StatusByte> status;
};
VersionReply parseVersionReply(std::string_view frame, std::size_t star);

// The reply to a '#' write: "#!0…" succeeded; "#!1…" … "#!8…" carry the
// compass's error digit in the fourth character; after the '!' the fifth and
// sixth characters are the status byte.
struct WriteReply {
    int result = 0;
    std::optional<StatusByte> status;
};
WriteReply parseWriteReply(std::string_view frame, std::size_t star);

// The reply to a '#' query of a row: a flag's bit is the second character
// ('0' or '1'); a value is the field that ends at the '*' (decimal for 'S'
// and 'U' rows). Sets `decimalPoint` when a '.' was read.
struct QueryReply {
    int result = 0;  // TUNE_SUCCESS or TUNE_DATA_BAD
    std::int16_t value = 0;
    bool decimalPoint = false;
};
QueryReply parseQueryReply(const ParamInfo& row, std::string_view frame, std::size_t star);

// The compass's error digit of a refusal ("#!1" and the digit), as an
// eNmeaResult; nullopt for a frame that is not a refusal.
std::optional<int> refusalResult(std::string_view frame, std::size_t star);

// Whether a '#' frame is another request's reply and so cannot complete the
// one waiting in `state` (AWAIT_VERSION, AWAIT_PUT or AWAIT_GET of `row`;
// `row` null for a '#' text of the caller's, whose reply is whatever comes).
// A reply says what it answers: a query's value echoes the command letter and
// address ("#BAA,08" answers "#BAA?"), a flag's bit comes alone ("#1"), a
// write is acknowledged with "#!0" and the status, the version line is "#!"
// and the name. A reply that arrives after its request gave up must not be
// taken as the answer to the next one. Refusals ("#!1" and the error digit)
// and frames of no known shape are never foreign: they are the waiting
// request's to judge.
bool isForeignReply(int state, const ParamInfo* row, std::string_view frame, std::size_t star);

}  // namespace tarsel
