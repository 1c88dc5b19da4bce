#pragma once
// Numbered texts and reports to the user: LoadText and ReportMessage.
//
// Every text the program shows is loaded here by number. A text that cannot
// be loaded is reported once (a warning box and a line in the communication
// log) and reads as empty, then and at every later use: a window that looks
// its texts up again on every refresh must not raise a box each time. Reports go through the program's MessageService with
// the program title as caption; the kind decides the box and whether the
// text also goes to the communication log:
//
//   kind          box                 logged
//   Plain         plain, OK           yes
//   Information   information icon    yes
//   Warning       warning icon        yes
//   LogOnly       none                yes
//   InfoQuiet     information icon    no
//   WarningQuiet  warning icon        no

#include <set>
#include <string>

#include "core/texts/message_service.h"
#include "core/texts/text_ids.h"

namespace vantor {

class CommLog;
class TextStore;

enum class ReportKind { Plain = 0, Information = 1, Warning = 2, LogOnly = 3, InfoQuiet = 4, WarningQuiet = 5 };

class Messages {
public:
    Messages(MessageService& service, const TextStore& store);

    MessageService& service() { return m_service; }
    void setCommLog(CommLog* log) { m_log = log; }

    // ProgramTitle, the caption of every box (numbered text 102 once loaded).
    const std::string& programTitle() const { return m_title; }
    void setProgramTitle(std::string title) { m_title = std::move(title); }

    // LoadText: the numbered text, or empty after reporting the failure.
    std::string text(TextId id);
    // The text followed by ":", as labels show it.
    std::string label(TextId id) { return text(id) + ":"; }

    // ReportMessage: the numbered text, a line break and the extra text (the
    // text alone when the extra text is blank); TextId::None reports the
    // extra text alone, and nothing at all when that is blank too.
    void report(TextId id, const std::string& extra, ReportKind kind);

    // A box with the program title as caption.
    MessageAnswer ask(const std::string& text, MessageIcon icon, MessageButtons buttons);
    MessageAnswer askWithCaption(const std::string& caption, const std::string& text, MessageIcon icon,
                                 MessageButtons buttons);

    // The communication log could not be written: one warning box.
    void commLogWriteFailed(int error, const std::string& description);

private:
    void log(const std::string& text);

    MessageService& m_service;
    const TextStore& m_store;
    CommLog* m_log = nullptr;
    std::string m_title;
    std::set<int> m_missingTold;  // texts whose failure has been reported
};

}  // namespace vantor
