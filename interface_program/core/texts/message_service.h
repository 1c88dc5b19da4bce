#pragma once
// The one way the program puts a message box in front of the user.
//
// Every box of Vantor32 — reports, questions, fatal start-up messages, the
// refusals of the main window — is a MessageRequest handed to the
// MessageService of the running program. The windowed program answers with a
// real box; tests install a service that records each request and answers
// from a script, so every question can be driven without a screen.
//
// Texts use "\n" for a line break; the service shows them as they are.

#include <deque>
#include <string>
#include <vector>

namespace vantor {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel, Retry };

struct MessageRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const MessageRequest& request) = 0;
};

// Records every request and answers from a queue: the next scripted answer,
// or — when the script is used up — OK for an OK box and No or Cancel for a
// question, the answer that changes least.
class ScriptedMessages final : public MessageService {
public:
    MessageAnswer show(const MessageRequest& request) override;

    void answer(MessageAnswer a) { m_script.push_back(a); }
    const std::vector<MessageRequest>& shown() const { return m_shown; }
    std::size_t count() const { return m_shown.size(); }
    const MessageRequest& last() const { return m_shown.back(); }
    void clear() { m_shown.clear(); }

private:
    std::deque<MessageAnswer> m_script;
    std::vector<MessageRequest> m_shown;
};

}  // namespace vantor
