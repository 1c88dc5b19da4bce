#pragma once
// The compass's side of the serial line: cutting what the host sends into
// lines, and what a host at the wrong baud rate makes of the compass's bytes.

#include <string>
#include <string_view>
#include <vector>

namespace tarsel_sim {

// Lines run from '$' or '#' to CR or LF; bytes between lines are line noise
// and are dropped. A '$' or '#' inside a line starts the line over. A line
// longer than the compass's input buffer is dropped whole (a buffer overrun).
class LineAssembler {
public:
    static constexpr std::size_t kMaxLine = 96;

    // Appends the completed lines (without terminators) to `lines`; true when
    // a line overran the buffer.
    bool feed(std::string_view bytes, std::vector<std::string>& lines);
    void clear();

private:
    std::string m_line;
    bool m_inLine = false;
    bool m_overrun = false;
};

// What a receiver at `receiverBaud` makes of `bytes` sent at `senderBaud`:
// framing garbage, roughly as many bytes as the ratio of the rates gives,
// none of which can start a sentence (all have the high bit set).
std::string garble(std::string_view bytes, int senderBaud, int receiverBaud);

}  // namespace tarsel_sim
