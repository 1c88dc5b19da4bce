#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {
// A little above normal: enough to be scheduled before ordinary work, far
// from the values that would starve anything.
constexpr int kAboveNormalNice = -2;
}  // namespace

bool raiseCurrentThreadPriority()
{
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kAboveNormalNice) == 0;
}

}  // namespace platform
