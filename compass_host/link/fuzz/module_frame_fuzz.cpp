// libFuzzer target for the module line's recognisers: every byte goes to the
// frame and the sentence recogniser, as the receive thread feeds them, and
// every message they complete is decoded for display and for the log.
// Nothing may read outside a buffer, crash, or loop.

#include <cstddef>
#include <cstdint>

#include "orbisk/message_text.h"
#include "orbisk/module_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orbisk::FrameRecogniser frames;
    orbisk::NmeaRecogniser sentences;
    for (std::size_t i = 0; i < size; ++i) {
        const auto tick = static_cast<std::uint32_t>(i * 3);
        if (frames.feed(data[i], tick)) {
            (void)orbisk::decodeMessage(frames.message());
            (void)orbisk::logTextOf(frames.message());
        }
        if (sentences.feed(data[i], tick)) {
            (void)orbisk::decodeMessage(sentences.message());
            (void)orbisk::logTextOf(sentences.message());
        }
    }
    return 0;
}
