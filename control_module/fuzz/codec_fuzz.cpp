// libFuzzer target for the frame cutter and every parser.
//
// The input is fed in chunks (sizes taken from its first bytes) into a
// receive buffer of the I/O thread's size, cut the way the I/O thread cuts
// it, and every frame goes through the parser its type would meet, plus the
// reply parsers for a flag row and a value row. Nothing may read outside the
// buffer, crash, or loop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame_cutter.h"
#include "io_codes.h"
#include "param_table.h"
#include "replies.h"
#include "sentences.h"

using namespace tarsel;

namespace {

constexpr std::size_t kBuffer = 2048;

void parseFrame(std::string_view frame, const CutStep& step)
{
    if (step.type == FrameType::Heading) {
        (void)headingFrameValue(frame);
        return;
    }
    const std::size_t star = step.star - step.start;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A heap buffer of exactly the receive buffer's size, so ASan sees any overrun.
    char* rx = new char[kBuffer];
    std::size_t fill = 0, scanFrom = 0, pos = 0;
    const std::size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    while (pos < size) {
        const std::size_t n = std::min({chunk, size - pos, kBuffer - fill});
        std::memcpy(rx + fill, data + pos, n);
        fill += n;
        pos += n;
        for (int guard = 0; guard < 4096; ++guard) {
            CutStep s = cutFrame(std::string_view(rx, fill), scanFrom);
            std::size_t drop = 0;
            if (s.kind == CutStep::Kind::NeedMore) {
                drop = s.startFound ? s.start : 0;
                if (drop == 0 && fill == kBuffer)
                    drop = fill;  // full with nothing complete: discarded
                std::memmove(rx, rx + drop, fill - drop);
                fill -= drop;
                scanFrom = scanFrom > drop ? scanFrom - drop : 0;
                break;
            }
            if (s.kind == CutStep::Kind::Rejected) {
                if (s.star >= fill || s.star < scanFrom)
                    __builtin_trap();  // must always move forward inside the data
                scanFrom = s.star;
                continue;
            }
            if (s.start + s.length > fill || s.length == 0)
                __builtin_trap();
            parseFrame(std::string_view(rx + s.start, s.length), s);
            drop = s.start + s.length;
            std::memmove(rx, rx + drop, fill - drop);
            fill -= drop;
            scanFrom = 0;
        }
    }
    delete[] rx;
    return 0;
}
