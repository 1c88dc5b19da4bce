#pragma once
// Cutting frames out of received bytes.
//
// A frame is a '$' sentence or '#' reply running through "*hh" CR LF with a
// matching checksum, or a bare heading the compass sends on its own:
// "123.4" CR, "12.3" CR, "1.2" CR, or "---.-" and one more character.
// Characters before a frame's start are orphans.
//
// cutFrame is a pure function over the bytes held: it neither allocates nor
// reads past `data`, and it keeps no state of its own. The caller holds one
// position between calls: where scanning resumes after a rejected frame (the
// rejected frame's '*'), so that its characters become orphans of the next
// frame.

#include <cstddef>
#include <string_view>

namespace tarsel {

enum class FrameType { Sentence, Reply, Heading };  // '$', '#', heading only

struct CutStep {
    enum class Kind {
        NeedMore,  // nothing complete: wait for more bytes
        Frame,     // a frame was taken
        Rejected,  // a '$'/'#' frame whose checksum or LF failed
    };
    Kind kind = Kind::NeedMore;
    // Whether a frame start was found. When it was, the `start` bytes before
    // it are orphans; when it was not, every byte is kept for the next call
    // (it may be the beginning of a frame).
    bool startFound = false;
    std::size_t start = 0;
    FrameType type = FrameType::Sentence;
    std::size_t length = 0;    // Frame: from the start through the LF (heading frame: its own length)
    std::size_t star = 0;      // Frame/Rejected '$' or '#': index of the '*' in `data`
    bool badChecksum = false;  // Rejected: the two digits did not match the XOR
};

CutStep cutFrame(std::string_view data, std::size_t scanFrom = 0);

// The bare-heading value: the frame's characters with the '.' removed, read
// as a decimal number ("123.4" CR gives 1234); 9999 for "---.-".
int headingFrameValue(std::string_view frame);

}  // namespace tarsel
