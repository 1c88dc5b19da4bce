/*
 * Reads the compass's '#' replies, each a pure function of one frame and the index of its '*'.
 * Content goes through at(), which yields 0 at or after the '*', so a short reply reads as missing
 * characters rather than going out of range. shapeOf sorts a reply by its shape, isForeignReply
 * uses that shape with the waiting state and row to decide whether the reply belongs to the
 * waiting request, and the parse functions take result, value and status byte from an accepted
 * reply.
 */
#include "replies.h"

#include "commands.h"
#include "field_reader.h"
#include "io_codes.h"
#include "nmea_checksum.h"
#include "tarsel/enums.h"

namespace tarsel {

namespace {

// The character at `i` of the reply content, or 0 at or after the '*'.
char at(std::string_view frame, std::size_t star, std::size_t i) { return i < star && i < frame.size() ? frame[i] : '\0'; }

int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Any character outside '1' to '8', including the 0 read at the '*', becomes TUNE_SYNTAX.
int errorDigitResult(char digit)
{
    switch (digit) {
    case '1': return TUNE_TYPE_BAD;
    case '2': return TUNE_SYNTAX;
    case '3': return TUNE_ADR_BAD;
    case '4': return TUNE_FLAG_BAD;
    case '5': return TUNE_LEN_BAD;
    case '6': return TUNE_WR_PROT;
    case '7': return TUNE_DATA_BAD;
    case '8': return TUNE_EE_ERROR;
    default: return TUNE_SYNTAX;
    }
}

// The shapes a '#' reply comes in.
enum class ReplyShape {
    WriteAck,    // "#!0" and the status
    Refusal,     // "#!1" and the error digit
    Version,     // "#!TARSEL Rev …"
    FlagBit,     // "#0" or "#1" alone
    EchoedValue, // "#BAA,08": command letter, address, ',' and the value
    Other,
};

// Order matters: a '!' reply is a write acknowledgement when '0' follows, a refusal for any other
// digit, and otherwise a version line. A flag bit needs exactly one character before the '*' (star
// == 2). An echoed value is F, B, W or I, at least one upper-case hex digit, then ','; "#BAA,08"
// scans 'A', 'A' and stops on ',' at index 4.
ReplyShape shapeOf(std::string_view frame, std::size_t star)
{
    if (at(frame, star, 1) == '!') {
        const char c = at(frame, star, 2);
        if (c == '0')
            return ReplyShape::WriteAck;
        return isDigit(c) ? ReplyShape::Refusal : ReplyShape::Version;
    }
    if (star == 2 && (at(frame, star, 1) == '0' || at(frame, star, 1) == '1'))
        return ReplyShape::FlagBit;
    const char letter = at(frame, star, 1);
    if (letter != 'F' && letter != 'B' && letter != 'W' && letter != 'I')
        return ReplyShape::Other;
    std::size_t i = 2;
    while (upperHexValue(at(frame, star, i)) >= 0)
        ++i;
    return i > 2 && at(frame, star, i) == ',' ? ReplyShape::EchoedValue : ReplyShape::Other;
}

// Whether an echoed value reply names the row's command letter and address.
bool echoesRow(const ParamInfo& row, std::string_view frame)
{
    // Builds the query this row would send and keeps what precedes its '?' as the head; the reply
    // must start with that head and have ',' right after it, so "#BAA,08" echoes "#BAA?" but
    // "#BAB,08" does not.
    char query[kTransmitBufferSize];
    const std::size_t length = buildParamQuery(row, query, sizeof query);
    const std::string_view asked(query, length);
    const std::size_t mark = asked.find('?');
    const std::string_view head = asked.substr(0, mark);  // "#BAA" or "#FA0.3"
    return frame.size() > head.size() && frame.substr(0, head.size()) == head && frame[head.size()] == ',';
}

}  // namespace

std::optional<StatusByte> statusAt(std::string_view frame, std::size_t star, std::size_t i)
{
    // Both digits must be upper-case hex before the '*': "4F" gives 4 x 16 + 15 = 79, while lower
    // case or a digit at the '*' gives nullopt.
    const int hi = upperHexValue(at(frame, star, i));
    const int lo = upperHexValue(at(frame, star, i + 1));
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return StatusByte{static_cast<std::uint8_t>(hi * 16 + lo)};
}

VersionReply parseVersionReply(std::string_view frame, std::size_t star)
{
    VersionReply out;
    const std::string_view content = frame.substr(0, star);
    const std::size_t rev = content.find(" Rev");
    if (rev == std::string_view::npos || rev < 3) {
        out.result = TUNE_SYNTAX;
        return out;
    }
    out.result = TUNE_SUCCESS;
    out.name = content.substr(2, rev - 2);
    out.versionHead = content.substr(rev + 1, 11);
    // For "#!TARSEL Rev 2.05   …", " Rev" is at 8, so the name is "TARSEL" and the head is "Rev
    // 2.05   "; the '/' search starts at rev + 12 = 20, and rev >= 3 keeps the name at least one
    // character long.
    const std::size_t slash = rev + 12 < content.size() ? content.find('/', rev + 12) : std::string_view::npos;
    if (slash != std::string_view::npos)
        out.versionDate = content.substr(slash - 2, 8);
    // Indexes the head and then the date as one text, so a head cut short by the '*' lends its
    // missing positions to the date; for "Rev 2.05" positions 4, 6 and 7 are '2', '0', '5', giving
    // 205.
    auto versionChar = [&](std::size_t i) {
        if (i < out.versionHead.size())
            return out.versionHead[i];
        i -= out.versionHead.size();
        return i < out.versionDate.size() ? out.versionDate[i] : '\0';
    };
    out.firmwareRev = 100 * digitValue(versionChar(4)) + 10 * digitValue(versionChar(6)) + digitValue(versionChar(7));
    if (star >= 2)
        out.status = statusAt(frame, star, star - 2);
    return out;
}

WriteReply parseWriteReply(std::string_view frame, std::size_t star)
{
    WriteReply out;
    if (at(frame, star, 1) != '!') {
        out.result = TUNE_SYNTAX;
        return out;
    }
    // Index 2 alone decides success; otherwise the error digit is at index 3. The status is read
    // at 4 and 5, and its absence leaves status empty without changing the result.
    out.result = at(frame, star, 2) == '0' ? static_cast<int>(TUNE_SUCCESS) : errorDigitResult(at(frame, star, 3));
    out.status = statusAt(frame, star, 4);
    return out;
}

QueryReply parseQueryReply(const ParamInfo& row, std::string_view frame, std::size_t star)
{
    QueryReply out;
    if (isFlagRow(row)) {
        const char bit = at(frame, star, 1);
        if (bit != '0' && bit != '1') {
            out.result = TUNE_DATA_BAD;
            return out;
        }
        out.value = static_cast<std::int16_t>(bit - '0');
        out.result = TUNE_SUCCESS;
        return out;
    }
    FieldReader r(frame, star);
    // Angle rows are read as decimals, other rows as integers; a field that fails its read gives
    // TUNE_DATA_BAD.
    const auto value = isAngleRow(row) ? r.decimal() : r.integer();
    if (!value) {
        out.result = TUNE_DATA_BAD;
        return out;
    }
    out.value = *value;
    out.decimalPoint = r.sawDecimalPoint();
    out.result = TUNE_SUCCESS;
    return out;
}

std::optional<int> refusalResult(std::string_view frame, std::size_t star)
{
    if (shapeOf(frame, star) != ReplyShape::Refusal)
        return std::nullopt;
    return errorDigitResult(at(frame, star, 3));
}

bool isForeignReply(int state, const ParamInfo* row, std::string_view frame, std::size_t star)
{
    const ReplyShape shape = shapeOf(frame, star);
    // Version and write waits reject only the shapes that other requests produce. A query wait
    // with no row (a caller's text) takes anything. With a row it rejects write acknowledgements
    // and version lines, and rejects an echoed value when the row is a flag (whose answer is a
    // bare bit) or when the echo names another row. Any other state treats every '#' frame as
    // foreign.
    switch (state) {
    case AWAIT_VERSION:
        return shape == ReplyShape::WriteAck || shape == ReplyShape::FlagBit || shape == ReplyShape::EchoedValue;
    case AWAIT_PUT:
        return shape == ReplyShape::Version || shape == ReplyShape::FlagBit || shape == ReplyShape::EchoedValue;
    case AWAIT_GET:
        if (!row)
            return false;
        if (shape == ReplyShape::WriteAck || shape == ReplyShape::Version)
            return true;
        if (shape == ReplyShape::EchoedValue)
            return isFlagRow(*row) || !echoesRow(*row, frame);
        return false;
    default:
        return true;
    }
}

}  // namespace tarsel
