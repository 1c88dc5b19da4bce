#pragma once
// Thread priority: a worker that must answer a serial line promptly asks to
// run above normal.
//
// On Linux a thread's priority is its nice value; lowering it below the
// process's needs a privilege (or a raised RLIMIT_NICE) that a user usually
// lacks. Without it the thread keeps its priority, which is not an error a
// caller can do anything about: the result only says what happened.

namespace platform {

// Raises the calling thread a little above normal (nice -2). True when it
// took effect.
bool raiseCurrentThreadPriority();

}  // namespace platform
