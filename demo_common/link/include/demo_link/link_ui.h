#pragma once
// What the link asks of the window that runs an exchange: its pointer, its
// buttons, its messages, keeping itself alive during waits, and ending the
// program. The windows implement it with Qt; tests with a recorder.

#include <string>

namespace demo_link {

enum class MessageIcon { None, Information, Exclamation, Critical };

struct Message {
    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    bool operator==(const Message&) const = default;
};

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // Hands pending window events to the event loop and returns at once.
    virtual void processPendingEvents() = 0;
    // The hourglass pointer on the window.
    virtual void setBusy(bool busy) = 0;
    // The window's controls that could start a second exchange.
    virtual void setCommandsEnabled(bool enabled) = 0;
    // Hides the window (before a fatal message about it).
    virtual void hideWindow() = 0;
    // A modal message box with an OK button.
    virtual void showMessage(const Message& message) = 0;
    // A modal message box with OK and Cancel; true for OK.
    virtual bool confirm(const Message& message) = 0;
    virtual void beep() = 0;
    // Closes the port if it is open and ends the program once control returns
    // to the event loop; the link returns at once after calling it.
    virtual void endProgram() = 0;
};

}  // namespace demo_link
