/*
 * Gives tests the host's side of the serial line. LineReader pulls bytes from a SerialPort into
 * its own buffer and cuts them into LF-terminated frames or CR-terminated heading-only lines,
 * keeping any lines it skips. The free functions add, check and strip the XOR checksum tail.
 * decodeSentence reads each known sentence's fields backwards from the end of the body with the
 * local BackwardReader. decodeVersion and decodeWriteReply parse the two kinds of '#' reply. A
 * caller usually takes a line from LineReader, checks it with checksumValid, then hands bodyOf's
 * result to a decoder.
 */
#include "line_helpers.h"

#include <cstdio>
#include <cstdlib>

namespace tarsel_test {

using namespace std::chrono;

// Waits up to `timeout` for the port to become readable, then appends at most 512 bytes to
// m_buffer. It returns false on a timeout, a failed read or zero bytes. The callers here ignore
// that result and rely on their own deadlines instead.
bool LineReader::fill(milliseconds timeout)
{
    const platform::WaitResult r = m_port.wait(timeout);
    if (!r.readable)
        return false;
    char buf[512];
    std::size_t got = 0;
    if (!m_port.read(buf, sizeof buf, got))
        return false;
    m_buffer.append(buf, got);
    return got > 0;
}

// The buffer is checked for a complete line before every read, so lines already buffered come back
// without touching the port. One deadline covers the whole call, and each fill gets only the time
// that is left.
std::optional<std::string> LineReader::next(milliseconds timeout)
{
    const auto end = steady_clock::now() + timeout;
    for (;;) {
        // A frame ends with LF; a heading-only line with CR not followed by LF.
        const std::size_t cr = m_buffer.find('\r');
        const std::size_t lf = m_buffer.find('\n');
        // LF wins when there is no CR, or when the LF comes before the first CR or right after it.
        // For "abc\r\n", cr is 3 and lf is 4, so lf <= cr + 1 and the line is "abc\r\n".
        if (lf != std::string::npos && (cr == std::string::npos || lf <= cr + 1)) {
            std::string line = m_buffer.substr(0, lf + 1);
            m_buffer.erase(0, lf + 1);
            return line;
        }
        // A lone CR ends a line only when some byte other than LF follows it. A CR at the very end
        // of the buffer stays pending, because its LF may still be on the way. "123.4\r$HC" yields
        // "123.4\r".
        if (cr != std::string::npos && cr + 1 < m_buffer.size() && m_buffer[cr + 1] != '\n') {
            std::string line = m_buffer.substr(0, cr + 1);
            m_buffer.erase(0, cr + 1);
            return line;
        }
        // When time runs out, any partial line stays in m_buffer and is picked up by the next
        // call.
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        fill(left);
    }
}

// Shares one deadline across all lines read. Each non-matching line is appended to m_skipped,
// which nothing here ever clears.
std::optional<std::string> LineReader::nextStartingWith(const std::string& prefix, milliseconds timeout)
{
    const auto end = steady_clock::now() + timeout;
    for (;;) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = next(left);
        if (!line)
            return std::nullopt;
        // rfind with position 0 can match only at the start, so this is a prefix test. An empty
        // prefix matches every line.
        if (line->rfind(prefix, 0) == 0)
            return line;
        m_skipped.push_back(*line);
    }
}

// Reads for the whole duration without regard to line boundaries. It then hands back everything
// buffered, including bytes left over from earlier next() calls, and leaves the buffer empty.
std::string LineReader::collect(milliseconds duration)
{
    const auto end = steady_clock::now() + duration;
    for (;;) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        if (left.count() <= 0)
            break;
        fill(left);
    }
    return std::exchange(m_buffer, {});
}

// Both steps are needed: bytes already moved into m_buffer would otherwise still come out of
// next().
void LineReader::discardPending()
{
    m_port.purge(platform::PurgeWhat::Receive);
    m_buffer.clear();
}

// XORs every character after the first (the '$' or '#') and appends "*hh\r\n" in uppercase hex.
// For "#X?": 0x58 ^ 0x3F = 0x67, giving "#X?*67\r\n".
std::string withChecksum(const std::string& body)
{
    unsigned sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i)
        sum ^= static_cast<unsigned char>(body[i]);
    char tail[8];
    // The sum is below 256, so "*hh\r\n" is 5 characters plus the terminator, which fits in 8.
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return body + tail;
}

// Requires exactly five characters from the first '*' to the end: the '*', two hex digits and CR
// LF. Heading-only lines and lines missing their LF therefore fail.
bool checksumValid(const std::string& line)
{
    const std::size_t star = line.find('*');
    if (star == std::string::npos || star + 5 != line.size() || line.compare(star + 3, 2, "\r\n") != 0)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    // The comparison is against uppercase hex, so lowercase digits in the line fail.
    return line.compare(star + 1, 2, hex) == 0;
}

// Cuts at the first '*', or else at the first CR. With neither present, find gives npos and substr
// returns the whole line.
std::string bodyOf(const std::string& line)
{
    const std::size_t star = line.find('*');
    if (star != std::string::npos)
        return line.substr(0, star);
    return line.substr(0, line.find('\r'));
}

namespace {

// The host's backward field reader: from the cursor (on '*' or a ',') back
// to the previous ',', at most 7 characters.
struct BackwardReader {
    // A reference to the parsed text, so the reader must not outlive the body it reads.
    const std::string& s;
    std::size_t cursor;  // index of the '*' (one past the body) or of a ','
    // Once false, this stays false for the rest of the parse.
    bool ok = true;
    // Set when any decimal field held a point.
    bool anyPoint = false;

    // Walks back from the cursor to just after the previous ',' (or to the start) and returns the
    // text in between. The cursor then moves onto that ','. For "$X,12,345" with cursor 9, the
    // field is "345" and the cursor becomes 5.
    std::string field()
    {
        std::size_t start = cursor;
        while (start > 0 && s[start - 1] != ',')
            --start;
        std::string f = s.substr(start, cursor - start);
        // Only an over-long field that starts the string is allowed, so the leading sentence name
        // never fails this check.
        if (f.size() > 7 && start > 0)
            ok = false;
        // At the start the cursor stays 0, so any later character() or expectComma() call fails.
        cursor = start > 0 ? start - 1 : 0;
        return f;
    }
    // Takes the single letter before the cursor, such as a direction or status letter that trails
    // its value.
    char character()
    {
        if (cursor == 0) {
            ok = false;
            return 0;
        }
        const char c = s[cursor - 1];
        cursor -= 1;
        return c;
    }
    void expectComma()
    {
        if (cursor == 0 || s[cursor - 1] != ',')
            ok = false;
        else
            cursor -= 1;
    }
    // An empty field reads as 0 without error. Otherwise strtol must consume every character, or
    // ok is cleared.
    int integer()
    {
        const std::string f = field();
        if (f.empty())
            return 0;
        char* end = nullptr;
        const long v = std::strtol(f.c_str(), &end, 10);
        if (*end != '\0')
            ok = false;
        return static_cast<int>(v);
    }
    // The point is dropped, so "12.3" reads as 123, and a trailing point becomes a zero digit:
    // "12." reads as 120. An empty field reports itself through `empty` and reads as 0.
    int decimal(bool* empty = nullptr)
    {
        std::string f = field();
        if (empty)
            *empty = f.empty();
        const std::size_t point = f.find('.');
        if (point != std::string::npos) {
            anyPoint = true;
            if (point + 1 == f.size())
                f[point] = '0';
            else
                f.erase(point, 1);
        }
        if (f.empty())
            return 0;
        char* end = nullptr;
        const long v = std::strtol(f.c_str(), &end, 10);
        if (*end != '\0')
            ok = false;
        return static_cast<int>(v);
    }
};

}  // namespace

// Each branch reads fields from the end of the body toward the front, so fields ahead of the ones
// read are never checked. For "$HCHDG,123.4,1.0,E,2.5,W" this gives variation -25, deviation 10
// and heading 1234.
HostValues decodeSentence(const std::string& body)
{
    HostValues v;
    // The cursor starts one past the last character.
    BackwardReader r {body, body.size()};
    const auto starts = [&](const char* p) { return body.rfind(p, 0) == 0; };
    if (starts("$HCHDG,")) {
        const char varDir = r.character();
        r.expectComma();
        v.variation = r.decimal();
        if (varDir == 'W')
            v.variation = -v.variation;
        const char devDir = r.character();
        r.expectComma();
        v.deviation = r.decimal();
        if (devDir == 'W')
            v.deviation = -v.deviation;
        v.heading = r.decimal(&v.noHeading);
        // Both direction letters must be E or W. The line at the end of the function also folds in
        // r.ok.
        v.ok = (varDir == 'E' || varDir == 'W') && (devDir == 'E' || devDir == 'W');
    } else if (starts("$HCHDT,")) {
        v.ok = r.character() == 'T';
        r.expectComma();
        v.heading = r.decimal(&v.noHeading);
    } else if (starts("$HCXDR,")) {
        v.ok = true;
        // Quantities are found by their marker text, not by position. Each found marker gets its
        // own reader starting on the comma before the marker, so the value is the field just ahead
        // of it: ",A,-3.7,D,PITCH" gives pitch -37. Markers that are absent leave their bit clear
        // and their value 0.
        const std::pair<const char*, int> markers[] = {{",D,PITCH", 0x01}, {",D,ROLL", 0x02}, {",,MAGX", 0x04},
                                                       {",,MAGY", 0x08},   {",,MAGZ", 0x10},  {",,MAGT", 0x20}};
        for (const auto& [marker, bit] : markers) {
            const std::size_t at = body.find(marker);
            if (at == std::string::npos)
                continue;
            v.xdrMask |= bit;
            BackwardReader f {body, at};
            // Pitch and roll (bits 0x01 and 0x02) are read as decimals in tenths; the magnetic
            // values are read as integers.
            const int value = bit <= 0x02 ? f.decimal() : f.integer();
            v.ok = v.ok && f.ok;
            v.anyPoint = v.anyPoint || f.anyPoint;
            switch (bit) {
            case 0x01: v.pitch = value; break;
            case 0x02: v.roll = value; break;
            case 0x04: v.magX = value; break;
            case 0x08: v.magY = value; break;
            case 0x10: v.magZ = value; break;
            default: v.magT = value; break;
            }
        }
    } else if (starts("$PKVXHPR,")) {
        // Each letter follows its value in the sentence, so reading from the back goes letter,
        // comma, value, three times.
        v.rollStatus = r.character();
        r.expectComma();
        v.roll = r.decimal();
        v.pitchStatus = r.character();
        r.expectComma();
        v.pitch = r.decimal();
        v.headingStatus = r.character();
        r.expectComma();
        v.heading = r.decimal(&v.noHeading);
        v.ok = true;
    } else if (starts("$PKVXCCD,")) {
        // Reading from the back means the sentence order is tanP, tanR, magX, magY, magZ, magT,
        // then heading.
        v.heading = r.decimal(&v.noHeading);
        v.magT = r.integer();
        v.magZ = r.integer();
        v.magY = r.integer();
        v.magX = r.integer();
        v.tanR = r.integer();
        v.tanP = r.integer();
        v.ok = true;
    } else if (starts("$PKVXRCD,")) {
        v.rcd.assign(10, 0);
        // Filling from index 9 down keeps rcd in sentence order.
        for (int i = 9; i >= 0; --i)
            v.rcd[static_cast<std::size_t>(i)] = r.integer();
        v.ok = true;
    } else if (!body.empty() && (body[0] == '-' || (body[0] >= '0' && body[0] <= '9'))) {
        // Heading-only output.
        v.ok = true;
        // The dashed form sets 9999 as well as noHeading.
        if (body == "---.-") {
            v.noHeading = true;
            v.heading = 9999;
        } else {
            std::string digits = body;
            // The point is removed before atoi, so "123.4" gives 1234. This branch returns early,
            // so r.ok is never applied to it.
            digits.erase(digits.find('.'), 1);
            v.heading = std::atoi(digits.c_str());
        }
        return v;
    }
    // Bodies with an unknown prefix reach this line with ok still false.
    v.ok = v.ok && r.ok;
    v.anyPoint = v.anyPoint || r.anyPoint;
    return v;
}

// The name is the text from index 2 up to " Rev". The version is the 11 characters starting at
// "Rev", plus 8 characters from two before the first '/' at or after rev + 12. firmwareRev takes
// the digits at positions 4, 6 and 7 of the version: "Rev 2.05 …" gives 205. status is the last
// two characters read as hex.
HostVersion decodeVersion(const std::string& body)
{
    HostVersion v;
    const std::size_t rev = body.find(" Rev");
    // rev must be at least 3, so the name has at least one character.
    if (rev == std::string::npos || rev < 3)
        return v;
    v.name = body.substr(2, rev - 2);
    v.version = body.substr(rev + 1, 11);
    const std::size_t slash = body.find('/', rev + 12);
    if (slash != std::string::npos && slash >= 2)
        v.version += body.substr(slash - 2, 8);
    v.firmwareRev = 100 * (v.version[4] - '0') + 10 * (v.version[6] - '0') + (v.version[7] - '0');
    v.status = static_cast<int>(std::strtol(body.substr(body.size() - 2).c_str(), nullptr, 16));
    v.ok = true;
    return v;
}

// Character 2 being '0' means success and returns 0; otherwise the digit at character 3 is
// returned. status comes from characters 4–5 read as hex, and stays -1 when they are absent.
// "#!0040" returns 0 with status 0x40; "#!16" returns 6 with status -1.
int decodeWriteReply(const std::string& body, int& status)
{
    status = -1;
    if (body.size() < 4 || body[1] != '!')
        return -1;
    if (body.size() >= 6)
        status = static_cast<int>(std::strtol(body.substr(4, 2).c_str(), nullptr, 16));
    return body[2] == '0' ? 0 : body[3] - '0';
}

}  // namespace tarsel_test
