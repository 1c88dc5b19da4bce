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
// frame. FrameSplitter below is that caller: the receive buffer and the loop
// over it, used by the I/O thread and driven as such by the codec tests.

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

// What a FrameSplitter finds, told in the order of the bytes.
class IFrameSink {
public:
    // Characters that belong to no frame, one run at a time.
    virtual void onOrphans(std::string_view text) = 0;
    // A '$' or '#' frame whose checksum did not match; its characters come
    // later as orphans.
    virtual void onBadChecksum() = 0;
    // A whole frame through its LF (heading frame: its own characters).
    // `star` is the index of its '*', for a heading frame its length. The
    // view lives until the call returns.
    virtual void onFrame(FrameType type, std::string_view frame, std::size_t star) = 0;

protected:
    ~IFrameSink() = default;
};

// The receive buffer: bytes go in at its end, frames come out at its front.
// Fixed size, no allocation. A buffer filled with nothing complete in it
// would never move again: its bytes go as orphans.
class FrameSplitter {
public:
    static constexpr std::size_t kCapacity = 2048;

    // Where bytes read from the port go, and how many fit there.
    char* space() { return m_data + m_fill; }
    std::size_t room() const { return kCapacity - m_fill; }
    // Takes `count` bytes written to space() and tells `sink` everything
    // complete in what is held.
    void added(std::size_t count, IFrameSink& sink);
    // The bytes held for the next call: the start of a frame, or of what
    // may become one.
    std::string_view held() const { return {m_data, m_fill}; }

private:
    void dropFront(std::size_t count);

    char m_data[kCapacity];
    std::size_t m_fill = 0;
    std::size_t m_scanFrom = 0;  // where scanning resumes after a rejected frame
};

// The bare-heading value: the frame's characters with the '.' removed, read
// as a decimal number ("123.4" CR gives 1234); 9999 for "---.-".
int headingFrameValue(std::string_view frame);

}  // namespace tarsel
