#include "replies.h"

#include "field_reader.h"
#include "nmea_checksum.h"
#include "tarsel/enums.h"

namespace tarsel {

namespace {

// The character at `i` of the reply content, or 0 at or after the '*'.
char at(std::string_view frame, std::size_t star, std::size_t i) { return i < star && i < frame.size() ? frame[i] : '\0'; }

int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

std::optional<StatusByte> statusAt(std::string_view frame, std::size_t star, std::size_t i)
{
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
    const std::size_t slash = rev + 12 < content.size() ? content.find('/', rev + 12) : std::string_view::npos;
    if (slash != std::string_view::npos)
        out.versionDate = content.substr(slash - 2, 8);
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
    if (at(frame, star, 2) == '0') {
        out.result = TUNE_SUCCESS;
    } else {
        switch (at(frame, star, 3)) {
        case '1': out.result = TUNE_TYPE_BAD; break;
        case '2': out.result = TUNE_SYNTAX; break;
        case '3': out.result = TUNE_ADR_BAD; break;
        case '4': out.result = TUNE_FLAG_BAD; break;
        case '5': out.result = TUNE_LEN_BAD; break;
        case '6': out.result = TUNE_WR_PROT; break;
        case '7': out.result = TUNE_DATA_BAD; break;
        case '8': out.result = TUNE_EE_ERROR; break;
        default: out.result = TUNE_SYNTAX; break;
        }
    }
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

}  // namespace tarsel
