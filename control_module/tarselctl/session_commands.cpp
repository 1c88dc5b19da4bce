// stats and log: what the session saw, after listening a while.

#include <cmath>

#include "command.h"

namespace tarselctl {

using namespace tarsel;

namespace {

// Listens --seconds (default 1); false when the port went away meanwhile.
bool listen(Context& x)
{
    // Seconds become rounded milliseconds: 0.25 becomes 250 ms, and the default is 1000 ms.
    const auto wait = std::chrono::milliseconds(std::llround(x.options.seconds.value_or(1) * 1000));
    // done never holds, so this listens for the full time. A signal ends it early and still counts
    // as success; only PortGone returns false.
    return pumpUntil(x.dispatcher(), [] { return false; }, Clock::now() + wait) != PumpEnd::PortGone;
}

}  // namespace

int commandStats(Context& x)
{
    expectArgs(x.options, 0, 0, "stats [--seconds S]");
    if (!listen(x))
        return fail(TUNE_THREAD_EXIT_ERROR, "GetNmeaStats");
    std::int32_t frames = 0, unknown = 0, bad = 0, orphans = 0;
    const int r = x.control().GetNmeaStats(&frames, &unknown, &bad, &orphans);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetNmeaStats");
    x.out.record({Field::number("frames", frames), Field::number("unknown", unknown),
                  Field::number("bad_checksum", bad), Field::number("orphan_chars", orphans)});
    return kExitOk;
}

int commandLog(Context& x)
{
    expectArgs(x.options, 0, 0, "log [--seconds S]");
    if (!listen(x))
        return fail(TUNE_THREAD_EXIT_ERROR, "GetCommLog");
    std::string text = x.control().GetCommLog();
    if (text == kLogThreadTerminated)
        return fail(TUNE_THREAD_EXIT_ERROR, "GetCommLog");
    // Text the port checks took earlier is put in front, so the log comes out whole. The
    // not-responding sentinel is not log text, so nothing is added to it and it fails just below.
    if (text != kLogThreadNotResponding)
        text = logTakenSoFar() + text;
    if (text == kLogThreadNotResponding)
        return fail(TUNE_EVENT_ERR, "GetCommLog");
    x.out.lines(text);
    return kExitOk;
}

}  // namespace tarselctl
