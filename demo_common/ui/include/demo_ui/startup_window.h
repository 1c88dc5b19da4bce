#pragma once
// The start-up window: the port and the baud rate, and Continue. It runs
// the connection as the window of that exchange, and is hidden (never
// closed) once the first view is shown.

#include <QWidget>

#include "demo_link/demo_link.h"
#include "demo_link/link_ui.h"

class QComboBox;
class QPushButton;

namespace demo_ui {

class DemoSession;

struct StartupSetup {
    QString caption;         // "Compass Settings"
    QString initialBaud;     // "19200"
    int helpTopic = 0;       // what F1 and Help open
};

class StartupWindow : public QWidget, public demo_link::LinkUi {
    Q_OBJECT

public:
    StartupWindow(DemoSession& session, const StartupSetup& setup, QWidget* parent = nullptr);

    // Centred on the desktop's work area.
    void showCentred();
    demo_link::ConnectSettings settings() const;
    void setSettings(const demo_link::ConnectSettings& settings);

    QComboBox* portList() const { return m_port; }
    QComboBox* baudList() const { return m_baud; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* helpButton() const { return m_help; }

    // demo_link::LinkUi
    void processPendingEvents() override;
    void setBusy(bool busy) override;
    void setCommandsEnabled(bool enabled) override;
    void hideWindow() override { hide(); }
    void showMessage(const demo_link::Message& message) override;
    bool confirm(const demo_link::Message& message) override;
    void beep() override;
    void endProgram() override;

signals:
    void continueClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DemoSession& m_session;
    QComboBox* m_port;
    QComboBox* m_baud;
    QPushButton* m_continue;
    QPushButton* m_help;
};

}  // namespace demo_ui
