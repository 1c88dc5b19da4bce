#pragma once
// frmIntro: "Communication Details", the port and baud rate to connect with.
//
// The dialog only gathers the choice. OK hands it (settings()) to the
// attempt it was given — ConnectionService::connect — and waits with its
// inputs disabled; it closes when the attempt connected (or the user chose
// to go on without the compass) and stays open for another try when it
// failed. Cancel before the main window exists asks whether to leave the
// program.

#include <QDialog>

#include <functional>

#include "core/link/connection.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantor {

class Messages;
class OpenWindows;

class IntroDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Attempt {
        Connected,  // close with the connection
        Failed,     // stay for another try
        Ended,      // the program is stopping: close without one
    };
    using ConnectAttempt = std::function<Attempt(const ConnectionSettings&)>;

    IntroDialog(Messages& messages, OpenWindows& windows, const ConnectionSettings& initial, ConnectAttempt attempt,
                QWidget* parent = nullptr);
    ~IntroDialog() override;

    bool connected() const { return m_connected; }
    // The choice in the inputs; port 0 while the port box holds no port number.
    ConnectionSettings settings() const;

    // For tests and scripts: the inputs and buttons.
    QLineEdit* portBox() const { return m_port; }
    QComboBox* baudBox() const { return m_baud; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override;

private:
    void wire();
    void onOk();
    void setInputsEnabled(bool enabled);

    Messages& m_messages;
    OpenWindows& m_windows;
    ConnectAttempt m_attempt;
    QLineEdit* m_port;
    QComboBox* m_baud;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_rememberedPort;
    bool m_connected = false;
};

}  // namespace vantor
