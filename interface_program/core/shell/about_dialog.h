#pragma once
// frmAbout: the modal about box.

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantor {

class Program;

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(Program& program, QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Returns the control-version label's text as built: the registered version or "BADKEY", two
    // spaces, then the label text.
    QString controlVersionText() const;
    QPushButton* systemInfoButton() const { return m_systemInfo; }

private:
    void startSystemInfo();

    Program& m_program;
    QLabel* m_controlVersion;
    QPushButton* m_systemInfo;
};

}  // namespace vantor
