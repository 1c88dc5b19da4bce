#include "model/message_service.h"

namespace orbisk {

MessageAnswer ScriptedMessages::show(const MessageRequest& request)
{
    m_shown.push_back(request);
    if (!m_script.empty()) {
        const MessageAnswer a = m_script.front();
        m_script.pop_front();
        return a;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

}  // namespace orbisk
