/*
 * Turns text numbers into strings from the TextStore and sends every box through the
 * MessageService, with the program title as caption except in askWithCaption. A missing text is
 * told once per number, by a warning box and a log line, and reads empty then and afterwards.
 * report builds its message from the text and the extra text and lets the kind choose the icon,
 * the box and the logging. Lines reach the communication log only once one is set and open.
 */
#include "core/texts/messages.h"

#include "core/logs/log_files.h"
#include "core/texts/text_store.h"
#include "core/config/text_util.h"

namespace vantor {

Messages::Messages(MessageService& service, const TextStore& store) : m_service(service), m_store(store) {}

std::string Messages::text(TextId id)
{
    const int number = vantor::number(id);
    if (const std::string* t = m_store.find(number))
        return *t;
    // insert fails for a number already told, so every later lookup of it returns empty without
    // another box.
    if (!m_missingTold.insert(number).second)
        return {};
    // A store that loaded lacks just this number; a store that never loaded gets the
    // file-not-found error instead.
    const TextError error =
        m_store.isLoaded()
            ? TextError{kErrorTextNotFound, "Resource with identifier '" + std::to_string(number) + "' not found"}
            : TextError{kErrorFileNotFound, "File not found"};
    const std::string message = resourceFailureMessage(error, "Text");
    m_service.show({m_title, message, MessageIcon::Warning, MessageButtons::Ok});
    log(message);
    return {};
}

void Messages::report(TextId id, const std::string& extra, ReportKind kind)
{
    const int textNumber = number(id);
    std::string message;
    if (id == TextId::None) {
        if (trimView(extra).empty())
            return;
        message = extra;
    } else {
        message = text(id);
        // An empty text (missing, or already told) is replaced by a line naming the number, so the
        // box still says something.
        if (message.empty())
            message = "Text not found in Resource File\nResource ID:  " + std::to_string(textNumber);
        if (!trimView(extra).empty())
            message += "\n" + extra;
    }
    MessageIcon icon = MessageIcon::None;
    bool logged = true;
    bool boxed = true;
    switch (kind) {
    case ReportKind::Plain: break;
    case ReportKind::Information: icon = MessageIcon::Information; break;
    case ReportKind::Warning: icon = MessageIcon::Warning; break;
    case ReportKind::LogOnly: boxed = false; break;
    case ReportKind::InfoQuiet: icon = MessageIcon::Information; logged = false; break;
    case ReportKind::WarningQuiet: icon = MessageIcon::Warning; logged = false; break;
    }
    // The log line is written before the box, so it is in the log even while the box waits for the
    // user.
    if (logged)
        log(message);
    if (boxed)
        m_service.show({m_title, message, icon, MessageButtons::Ok});
}

MessageAnswer Messages::ask(const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    return m_service.show({m_title, text, icon, buttons});
}

MessageAnswer Messages::askWithCaption(const std::string& caption, const std::string& text, MessageIcon icon,
                                       MessageButtons buttons)
{
    return m_service.show({caption, text, icon, buttons});
}

void Messages::commLogWriteFailed(int error, const std::string& description)
{
    // Both texts are looked up here, so a missing one is told by its own box before this warning.
    const std::string message = text(TextId::LogWriteFailed) + "\n" + text(TextId::ErrorLabel) + ":  " + std::to_string(error) + ", " + description;
    m_service.show({m_title, message, MessageIcon::Warning, MessageButtons::Ok});
}

void Messages::log(const std::string& text)
{
    if (m_log && m_log->isOpen())
        m_log->write(text);
}

}  // namespace vantor
