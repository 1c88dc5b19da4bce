#pragma once
// frmIntro: "Communication Details", the port and baud rate to connect with.
//
// OK stores the choice for the current unit and connects (creating the
// control and identifying the compass); the dialog closes only when that
// succeeded or the user chose to go on without the compass. Cancel before
// the main window exists asks whether to leave the program.

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantor {

class Program;

// What the dialog hands back.
struct ConnectionSettings {
    int port = 1;
    int baudIndex = 4;
    bool operator==(const ConnectionSettings&) const = default;
};

// A port entry as the user typed it: a number 1 … 32767, else nothing.
std::optional<int> parsePortText(const QString& text);

class IntroDialog final : public QDialog {
    Q_OBJECT
public:
    explicit IntroDialog(Program& program, QWidget* parent = nullptr);
    ~IntroDialog() override;

    bool connected() const { return m_connected; }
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

    Program& m_program;
    QLineEdit* m_port;
    QComboBox* m_baud;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_rememberedPort;
    bool m_connected = false;
};

}  // namespace vantor
