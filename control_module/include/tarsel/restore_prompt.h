#pragma once
// The question the control asks when it cannot put the compass's settings
// back after a calibration: "Error Restoring Compass Settings", with Retry
// and Cancel. The host shows it in its own way (a message box with a stop
// icon in a desktop host, a prompt or a fixed answer elsewhere), so the
// control stays free of any window toolkit.
//
// Threading: asked on the host's thread, from inside a control call.

namespace tarsel {

class IRestorePrompt {
public:
    enum class Answer { Retry, Cancel };
    virtual ~IRestorePrompt() = default;
    // `text` is the question's text; blocks until the user answers.
    virtual Answer ask(const char* text) = 0;
};

inline constexpr const char* kRestoreErrorText = "Error Restoring Compass Settings";

}  // namespace tarsel
