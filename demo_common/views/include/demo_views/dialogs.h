#pragma once
// The demos' one service for boxes a user answers: messages, OK/Cancel
// questions, a line of text, and the file to save to. The windowed programs
// answer with real dialogs; tests with a script (demo_common/testing).

#include <optional>
#include <string>
#include <vector>

#include "demo_link/link_ui.h"

namespace demo_views {

using demo_link::Message;
using demo_link::MessageIcon;

struct SaveFileRequest {
    std::string title = "Save As";
    std::string initialName;
    // "All Files (*.*)" style entries; `selected` is the one offered first.
    std::vector<std::string> filters;
    int selected = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with an OK button.
    virtual void message(const Message& message) = 0;
    // OK and Cancel; true for OK.
    virtual bool confirm(const Message& message) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<std::string> askText(const std::string& title, const std::string& prompt) = 0;
    // The save dialog, with its overwrite prompt; nothing when cancelled.
    virtual std::optional<std::string> askSaveFile(const SaveFileRequest& request) = 0;
};

}  // namespace demo_views
