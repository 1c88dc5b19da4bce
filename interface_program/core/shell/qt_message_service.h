#pragma once
// The windowed program's message boxes.

#include <functional>

#include "core/texts/message_service.h"

class QWidget;

namespace vantor {

class QtMessageService final : public MessageService {
public:
    // Boxes are centred on `parent()` when it returns a window, else on the screen.
    explicit QtMessageService(std::function<QWidget*()> parent = {}) : m_parent(std::move(parent)) {}
    MessageAnswer show(const MessageRequest& request) override;

private:
    std::function<QWidget*()> m_parent;
};

}  // namespace vantor
