#pragma once
// The demos' boxes as real dialogs.

#include <functional>

#include "demo_views/dialogs.h"

class QWidget;

namespace demo_ui {

class QtDialogs final : public demo_views::Dialogs {
public:
    // Boxes are centred on `parent()` when it returns a window, else on the screen.
    explicit QtDialogs(std::function<QWidget*()> parent = {}) : m_parent(std::move(parent)) {}

    void message(const demo_views::Message& message) override;
    bool confirm(const demo_views::Message& message) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt) override;
    std::optional<std::string> askSaveFile(const demo_views::SaveFileRequest& request) override;

private:
    std::function<QWidget*()> m_parent;
};

}  // namespace demo_ui
