#pragma once
// The exchange steps both demos build their sequences from. Each step that
// can fail reacts as the demos always do: a message box through the window,
// then the end of the program. Every step returns false once the program has
// been told to end (abandon()), without touching the port or showing
// anything, and the caller returns at once.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "demo_link/comm_port.h"
#include "demo_link/link_ui.h"
#include "demo_link/serial_helpers.h"

namespace demo_link {

// The start-up window's two lists: the port number and the baud rate as typed.
struct ConnectSettings {
    std::string portText = "1";
    std::string baudText = "19200";
};

class DemoLink {
public:
    DemoLink(CommPort& port, Waiter& waiter, std::string programTitle);

    CommPort& port() { return m_port; }
    const std::string& programTitle() const { return m_title; }
    void delay(int ms)
    {
        if (!m_abandoned)
            m_waiter.delay(ms);
    }

    // The port set up from the start-up window and opened: closed first if
    // open, RTS on, the port number, "<baud>,N,8,1", read length 0.
    bool configureAndOpen(const ConnectSettings& settings, LinkUi& ui);
    // Opens the port if it is closed; a failure beeps before its message.
    bool openIfClosed(LinkUi& ui);

    bool send(std::string_view command, LinkUi& ui);  // the text, CR, LF
    bool sendRaw(std::string_view bytes, LinkUi& ui);  // exactly these bytes
    bool readAll(std::string& out, LinkUi& ui);
    bool discardAll(LinkUi& ui);
    bool clearInput(LinkUi& ui);
    bool setInputLen(int length, LinkUi& ui);

    // One line by ReadLine; when the limit runs out, `onTimeout` is shown
    // and the program ends.
    std::optional<std::string> readLine(char terminator, const Message& onTimeout, LinkUi& ui);
    bool skipLine(char terminator, const Message& onTimeout, LinkUi& ui);

    // A serial failure: its text in a box titled with the program's title.
    bool fail(const platform::Status& status, LinkUi& ui, MessageIcon icon = MessageIcon::Critical);
    // A fatal message, with the window hidden first when asked.
    bool fatal(const Message& message, LinkUi& ui, bool hideWindowFirst = false);

    // The program is ending (closed by the user in the middle of an exchange,
    // or after a fatal message): every later step does nothing and fails.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }

    // How long an empty poll of ReadLine waits (tests shorten it).
    void setPollWait(std::chrono::microseconds wait) { m_pollWait = wait; }
    std::chrono::microseconds pollWait() const { return m_pollWait; }

private:
    CommPort& m_port;
    Waiter& m_waiter;
    std::string m_title;
    std::chrono::microseconds m_pollWait = kPollWait;
    bool m_abandoned = false;
};

}  // namespace demo_link
