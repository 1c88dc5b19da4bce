#pragma once
// Dialogs answered from a script, recording what was asked: OK boxes are
// answered OK; questions, texts and files from their queues, and when a
// queue is empty with Cancel.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "demo_views/dialogs.h"

namespace demo_views::fakes {

class ScriptedDialogs final : public Dialogs {
public:
    void message(const Message& m) override { messages.push_back(m); }
    bool confirm(const Message& m) override
    {
        confirmations.push_back(m);
        return take(confirmAnswers).value_or(false);
    }
    std::optional<std::string> askText(const std::string& title, const std::string& prompt) override
    {
        textQuestions.push_back(title + ": " + prompt);
        return take(texts).value_or(std::nullopt);
    }
    std::optional<std::string> askSaveFile(const SaveFileRequest& request) override
    {
        fileRequests.push_back(request);
        return take(files).value_or(std::nullopt);
    }

    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> texts;
    std::deque<std::optional<std::string>> files;

    std::vector<Message> messages;
    std::vector<Message> confirmations;
    std::vector<std::string> textQuestions;
    std::vector<SaveFileRequest> fileRequests;

private:
    template <class T>
    static std::optional<T> take(std::deque<T>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

}  // namespace demo_views::fakes
