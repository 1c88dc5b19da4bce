#pragma once
// What every full-screen view of the demos has: the layout rule, the window
// half of the link's exchanges (busy pointer, commands, messages, keeping
// alive, ending), closing that ends the program, a logo, and a status line
// that counts the lines a read loop could not use.

#include <QMainWindow>

#include "demo_link/link_ui.h"
#include "demo_ui/demo_session.h"
#include "demo_views/layout_rule.h"

class QLabel;

namespace demo_ui {

class DesignLayout;

// The maker's logo, as every view and the about box show it.
QLabel* MakeLogo(QWidget* parent);

class ViewWindow : public QMainWindow, public demo_link::LinkUi {
    Q_OBJECT

public:
    static constexpr demo_views::Size kDesign{1000, 700};

    ViewWindow(DemoSession& session, QWidget* parent = nullptr);

    // Fills the desktop's work area and shows the view.
    void showFilling();

    // demo_link::LinkUi
    void processPendingEvents() override;
    void setBusy(bool busy) override;
    void setCommandsEnabled(bool enabled) override;
    void hideWindow() override { hide(); }
    void showMessage(const demo_link::Message& message) override;
    bool confirm(const demo_link::Message& message) override;
    void beep() override;
    void endProgram() override { m_session.end(); }

    bool commandsEnabled() const { return m_commandsEnabled; }
    void setSkipped(long lines);
    QString statusText() const;

protected:
    // A control at its designed place (design size kDesign).
    void place(QWidget* widget, demo_views::Rect designed);
    // The view's own controls that could start a second exchange.
    virtual void enableCommands(bool enabled) = 0;
    void closeEvent(QCloseEvent* event) override;

    DemoSession& m_session;

private:
    DesignLayout* m_layout = nullptr;
    QLabel* m_status = nullptr;
    bool m_commandsEnabled = true;
    int m_busy = 0;
};

}  // namespace demo_ui
