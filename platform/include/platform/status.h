#pragma once
// One small error vocabulary for the platform layer.
//
// A Status is either ok or carries a fixed code plus the operating system's
// own text captured where the failure happened. A time-out is never an error:
// calls that wait report it in their result instead.

#include <string>
#include <utility>

namespace platform {

enum class ErrorCode {
    Ok = 0,
    InvalidArgument,   // caller bug: bad port number, closed port, bad value
    NoSuchDevice,      // the device path does not exist or has no driver behind it
    DeviceBusy,        // another program holds the port
    PermissionDenied,  // the user may not open the device
    NotSerialDevice,   // the path exists but is not a terminal device
    Disconnected,      // the device went away (adapter pulled, peer hung up)
    Unsupported,       // the driver does not offer the operation
    IoError,           // any other operating-system failure
};

const char* errorCodeName(ErrorCode code);

class Status {
public:
    Status() = default;
    Status(ErrorCode code, std::string message) : m_code(code), m_message(std::move(message)) {}

    static Status ok() { return {}; }
    // Builds a status from errno at the point of failure; `what` says what was attempted.
    static Status fromErrno(int err, const std::string& what);

    explicit operator bool() const { return m_code == ErrorCode::Ok; }
    bool isOk() const { return m_code == ErrorCode::Ok; }
    ErrorCode code() const { return m_code; }
    const std::string& message() const { return m_message; }

private:
    ErrorCode m_code = ErrorCode::Ok;
    std::string m_message;
};

}  // namespace platform
