#pragma once
// Codes shared by the control's thread and the I/O thread: what a request
// asks for, the reply state while it waits, and what a notification says.

namespace tarsel {

// Request codes (there is no code 10).
enum ReqCode : int {
    REQ_VERSION = 1,
    REQ_GET_PARAM = 2,
    REQ_PUT_PARAM = 3,
    REQ_TEXT = 4,
    REQ_HDG = 5,
    REQ_HDT = 6,
    REQ_XDR = 7,
    REQ_HPR = 8,
    REQ_CCD = 9,
    REQ_RCD = 11,
    REQ_COPY_LOG = 12,
    REQ_QUIT = 13,
};

// Reply states: held in the result field while a reply is outstanding.
// Any result of 10 or more is final (an eNmeaResult).
enum AwaitState : int {
    AWAIT_HDG = 0,
    AWAIT_HDT = 1,
    AWAIT_XDR = 2,
    AWAIT_HPR = 3,
    AWAIT_CCD = 4,
    AWAIT_RCD = 6,
    AWAIT_GET = 7,
    AWAIT_PUT = 8,
    AWAIT_VERSION = 9,
};
inline constexpr int kFinalResult = 10;

// The request argument of a '#' text sent with REQ_TEXT.
inline constexpr int kTextCommandArg = 82;

// Notification kinds posted by the I/O thread to the host's thread.
enum NotifyKind : int {
    NOTIFY_RESET = 0,
    NOTIFY_ALERT = 1,
    NOTIFY_HDG = 2,
    NOTIFY_HDT = 3,
    NOTIFY_XDR = 4,
    NOTIFY_HPR = 5,
    NOTIFY_CCD = 6,
    NOTIFY_ASCII = 7,
    NOTIFY_RCD = 8,
    NOTIFY_STATS = 9,
    NOTIFY_CALIB = 10,
};

// I/O thread states.
enum ThreadState : int {
    THREAD_IDLE = 0,
    THREAD_BUSY = 1,
    THREAD_QUITTING = 2,  // ended or ending
    THREAD_NO_PORT = 3,   // the port could not be opened; there is no thread
};

// Handshake waits of the control's thread.
inline constexpr int kWaitParamMs = 2000;    // version, parameter and text requests
inline constexpr int kWaitDataMs = 20000;    // the six data queries
inline constexpr int kWaitCopyLogMs = 200;   // REQ_COPY_LOG
inline constexpr int kWaitEngineMs = 1000;   // the calibration engine's parameter requests
inline constexpr int kWaitQuitMs = 3000;     // REQ_QUIT

// Reply time-outs of the I/O thread.
inline constexpr int kReplyTimeoutMs = 800;
inline constexpr int kInitialSampleTimeoutMs = 4000;
inline constexpr int sampleModeTimeoutMs(int sampleCount) { return 73 * sampleCount + 700; }

}  // namespace tarsel
