#pragma once
// The one way Orbisk puts a message box in front of the user.
//
// Every box of the window and the dialogs is a MessageRequest handed to the
// program's MessageService. The windowed program answers with a real box;
// tests install ScriptedMessages, which records each request and answers
// from a script, so every question can be driven without a screen.
//
// Texts use "\n" for a line break and are shown as they are.

#include <deque>
#include <string>
#include <vector>

namespace orbisk {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel, Retry };

struct MessageRequest {
    MessageRequest() = default;
    MessageRequest(std::string title_, std::string text_, MessageIcon icon_ = MessageIcon::None,
                   MessageButtons buttons_ = MessageButtons::Ok)
        : title(std::move(title_)), text(std::move(text_)), icon(icon_), buttons(buttons_)
    {
    }

    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool defaultNo = false;  // Yes/No boxes whose default answer is No
    std::string detail;      // a second paragraph below the text (empty: none)
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const MessageRequest& request) = 0;
};

// Records every request and answers from a queue: the next scripted answer,
// or, once the script is used up, OK for an OK box and No or Cancel for a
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

}  // namespace orbisk
