#pragma once
// Texts for the control's result codes and the compass's serial alerts.

#include <optional>
#include <string>

namespace vantor {

inline constexpr int kResultNoIoObject = 10;
inline constexpr int kResultSuccess = 11;
inline constexpr int kResultTimeout = 12;
inline constexpr int kResultBadType = 13;
inline constexpr int kResultThreadExit = 28;

// The text of a result code. Code 28 (the I/O thread has ended) has no text:
// the link reports it itself and stops the program.
std::optional<std::string> resultTextFor(int code);

// One line per set bit of the low eight bits of a status code, lowest first,
// each ended by a line break; empty when no bit is set.
std::string serialAlertText(int code);

}  // namespace vantor
