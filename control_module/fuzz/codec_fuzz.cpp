// libFuzzer target for the frame cutter and every parser.
//
// The input is fed in chunks (sizes taken from its first byte) into the I/O
// thread's own receive buffer, and every frame it gives up goes through the
// parser its type would meet, plus the reply parsers for a flag row and a
// value row. Nothing may read outside the buffer, crash, or loop (a loop
// shows as libFuzzer's time-out).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "frame_cutter.h"
#include "io_codes.h"
#include "param_table.h"
#include "replies.h"
#include "sentences.h"

using namespace tarsel;

namespace {

void parseFrame(FrameType type, std::string_view frame, std::size_t star)
{
    if (type == FrameType::Heading) {
        (void)headingFrameValue(frame);
        return;
    }
    switch (classifySentence(frame)) {
    case SentenceType::HDG: (void)parseHdg(frame, star); break;
    case SentenceType::HDT: (void)parseHdt(frame, star); break;
    case SentenceType::XDR: (void)parseXdr(frame, star); break;
    case SentenceType::HPR: (void)parseHpr(frame, star); break;
    case SentenceType::CCD: (void)parseCcd(frame, star); break;
    case SentenceType::RCD: (void)parseRcd(frame, star); break;
    case SentenceType::Unknown: break;
    }
    (void)parseVersionReply(frame, star);
    (void)parseWriteReply(frame, star);
    (void)parseQueryReply(*paramInfo(ID_fRunStop), frame, star);
    (void)parseQueryReply(*paramInfo(ID_iVariation), frame, star);
    (void)parseQueryReply(*paramInfo(ID_wSLDiffGain), frame, star);
    (void)refusalResult(frame, star);
    for (int state : {AWAIT_GET, AWAIT_PUT, AWAIT_VERSION})
        for (int id : {ID_fRunStop, ID_iVariation, ID_wSLDiffGain})
            (void)isForeignReply(state, paramInfo(id), frame, star);
    (void)isForeignReply(AWAIT_GET, nullptr, frame, star);
}

// Every frame through the parsers; a frame must be whole and its '*' inside it.
struct ParseAll : IFrameSink {
    void onOrphans(std::string_view) override {}
    void onBadChecksum() override {}
    void onFrame(FrameType type, std::string_view frame, std::size_t star) override
    {
        if (frame.empty() || star > frame.size() || (type != FrameType::Heading && frame[star] != '*'))
            __builtin_trap();
        parseFrame(type, frame, star);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // On the heap, so that ASan sees any overrun of the buffer.
    const auto splitter = std::make_unique<FrameSplitter>();
    ParseAll sink;
    const std::size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t n = std::min({chunk, size - pos, splitter->room()});
        std::memcpy(splitter->space(), data + pos, n);
        pos += n;
        splitter->added(n, sink);
    }
    return 0;
}
