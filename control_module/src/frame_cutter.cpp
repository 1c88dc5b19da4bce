/*
 * Cuts complete frames out of the bytes held from the compass: '$' sentences and '#' replies that
 * end in '*', two checksum digits, CR and LF, and bare headings such as "123.4" CR. cutFrame
 * judges the held bytes from a scan position and reports one step. FrameSplitter::added repeats
 * the steps and hands each result to the sink: leading bytes as orphans, bad checksums, and good
 * frames. Each of these is dropped from the front of the buffer.
 */
#include "frame_cutter.h"

#include <algorithm>
#include <cstring>

#include "nmea_checksum.h"

namespace tarsel {

namespace {

enum class Match { No, Yes, Undecided };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Pattern characters: 'D' a digit, '?' any character, anything else itself.
Match matchPattern(std::string_view data, std::size_t at, std::string_view pattern)
{
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        // When the data ends inside the pattern, the match is undecided, because later bytes may
        // still complete it.
        if (at + k >= data.size())
            return Match::Undecided;
        const char want = pattern[k];
        const char c = data[at + k];
        const bool ok = want == 'D' ? isDigit(c) : want == '?' ? true : c == want;
        if (!ok)
            return Match::No;
    }
    return Match::Yes;
}

// Bare heading frames, tried in this order at each position.
constexpr std::string_view kHeadingPatterns[] = {"DDD.?\r", "DD.?\r", "D.?\r", "---.-?"};

}  // namespace

CutStep cutFrame(std::string_view data, std::size_t scanFrom)
{
    CutStep step;
    for (std::size_t i = scanFrom; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '$' || c == '#') {
            step.startFound = true;
            step.start = i;
            step.type = c == '$' ? FrameType::Sentence : FrameType::Reply;
            break;
        }
        Match m = Match::No;
        // Longer patterns are tried first. "12.5" CR fails "DDD.?\r" at the '.' and then matches
        // "DD.?\r" with length 5. An undecided pattern stops the search until more bytes arrive.
        for (std::string_view pattern : kHeadingPatterns) {
            m = matchPattern(data, i, pattern);
            if (m == Match::Yes) {
                step.kind = CutStep::Kind::Frame;
                step.startFound = true;
                step.start = i;
                step.type = FrameType::Heading;
                step.length = pattern.size();
                return step;
            }
            if (m == Match::Undecided)
                break;
        }
        // The tail could still become a heading frame: keep everything.
        if (m == Match::Undecided)
            return step;
    }
    if (!step.startFound)
        return step;

    const std::size_t s = step.start;
    const std::size_t star = data.find('*', s + 1);
    // No '*' yet, or "*hh" CR LF not all here.
    if (star == std::string_view::npos || data.size() - star < 5)
        return step;

    step.star = star;
    // xorChecksum gets everything from the start character up to, but not including, the '*'. A
    // good checksum with no LF is rejected without being counted as a bad checksum.
    const bool sumOk = checksumDigitsMatch(xorChecksum(data.substr(s, star - s)), data[star + 1], data[star + 2]);
    const bool lfOk = data[star + 4] == '\n';
    if (sumOk && lfOk) {
        step.kind = CutStep::Kind::Frame;
        step.length = star + 5 - s;
    } else {
        step.kind = CutStep::Kind::Rejected;
        step.badChecksum = !sumOk;
    }
    return step;
}

void FrameSplitter::added(std::size_t count, IFrameSink& sink)
{
    m_fill += std::min(count, room());
    for (;;) {
        CutStep step = cutFrame(held(), m_scanFrom);
        // Bytes before a start or a heading are orphans. The step's indices are shifted to match
        // the dropped front.
        if (step.startFound && step.start > 0) {
            sink.onOrphans(std::string_view(m_data, step.start));
            dropFront(step.start);
            step.star -= std::min(step.star, step.start);
            step.start = 0;
        }
        switch (step.kind) {
        case CutStep::Kind::NeedMore:
            // A full buffer with no complete frame is given up as orphans, so a partial frame
            // cannot hold the buffer forever.
            if (m_fill == kCapacity) {
                sink.onOrphans(held());
                dropFront(m_fill);
            }
            return;
        case CutStep::Kind::Rejected:
            if (step.badChecksum)
                sink.onBadChecksum();
            // Rescanning from the '*' skips the rejected start. It later leaves as orphans, along
            // with everything up to the next start.
            m_scanFrom = step.star;
            continue;
        case CutStep::Kind::Frame:
            sink.onFrame(step.type, std::string_view(m_data, step.length),
                       step.type == FrameType::Heading ? step.length : step.star);
            dropFront(step.length);
            m_scanFrom = 0;
            continue;
        }
    }
}

void FrameSplitter::dropFront(std::size_t count)
{
    std::memmove(m_data, m_data + count, m_fill - count);
    m_fill -= count;
    m_scanFrom = m_scanFrom > count ? m_scanFrom - count : 0;
}

int headingFrameValue(std::string_view frame)
{
    // Dashes give 9999. Otherwise digits are read with the '.' skipped, up to the first other
    // character, so "123.4" CR gives 1234.
    if (frame.substr(0, 5) == "---.-")
        return 9999;
    int value = 0;
    for (char c : frame) {
        if (c == '.')
            continue;
        if (!isDigit(c))
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace tarsel
