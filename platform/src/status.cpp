/*
 * Turns error codes and errno values into the platform's Status. errorCodeName gives a readable
 * name for each ErrorCode, and fromErrno picks an ErrorCode for an errno value and adds the
 * system's text for that value to the message.
 */
#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

const char* errorCodeName(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Ok: return "ok";
    case ErrorCode::InvalidArgument: return "invalid argument";
    case ErrorCode::NoSuchDevice: return "no such device";
    case ErrorCode::DeviceBusy: return "device busy";
    case ErrorCode::PermissionDenied: return "permission denied";
    case ErrorCode::NotSerialDevice: return "not a serial device";
    case ErrorCode::Disconnected: return "disconnected";
    case ErrorCode::Unsupported: return "unsupported";
    case ErrorCode::IoError: return "input/output error";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown error";
}

Status Status::fromErrno(int err, const std::string& what)
{
    // Any errno not listed below, for example ENOSPC, stays IoError; the message becomes what,
    // then ": ", then the strerror text.
    ErrorCode code = ErrorCode::IoError;
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV: code = ErrorCode::NoSuchDevice; break;
    case EBUSY:
    case EWOULDBLOCK: code = ErrorCode::DeviceBusy; break;
    case EACCES:
    case EPERM: code = ErrorCode::PermissionDenied; break;
    case ENOTTY: code = ErrorCode::NotSerialDevice; break;
    case EIO:
    case EPIPE: code = ErrorCode::Disconnected; break;
    case EINVAL: code = ErrorCode::InvalidArgument; break;
    default: break;
    }
    return Status(code, what + ": " + std::strerror(err));
}

}  // namespace platform
