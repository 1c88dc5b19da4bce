#pragma once
// The text view both demos share: the received lines newest first, the
// output-format options (where the sensor has them), Run and Stop in one
// place, Clear, Save to File, and the moves to the other views.
// Menus: "E&xit", whatever the program adds, "A&bout".
//
// Saving is the view's own business (demo_views::SavedFile): once saved,
// every line received is appended to the file as it arrives.

#include <QStringList>

#include <array>

#include "demo_ui/view_window.h"
#include "demo_views/text_output.h"

class QAction;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace demo_ui {

struct TextSetup {
    QString caption;
    QStringList formats;  // none, or the two options of "Data Output Formats"
    QString toFirst;      // "View Gauges" / "View Compass"
    QString toGraph;      // "View Graph"
};

class TextView : public ViewWindow {
    Q_OBJECT

public:
    TextView(DemoSession& session, const TextSetup& setup, QWidget* parent = nullptr);

    // A received line, terminator included, in front of the text (and at the
    // end of the saved file).
    void addLine(const std::string& line);
    // A status text in place of the lines ("Output changed to..").
    void setStatusText(const QString& text);
    void clearText();
    QString shownText() const;
    const demo_views::TextOutput& output() const { return m_output; }

    void setRunning(bool running);
    bool running() const { return m_running; }
    void setFormatCaptions(const QStringList& captions);
    int selectedFormat() const;
    void selectFormat(int index);

    // Save to File: asks for the file, writes it, keeps it for the lines to come.
    void save();
    const demo_views::SavedFile& savedFile() const { return m_file; }

    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* firstButton() const { return m_toFirst; }
    QPushButton* graphButton() const { return m_toGraph; }
    QRadioButton* formatOption(int index) const;
    QAction* aboutAction() const { return m_about; }
    void addMenuBeforeAbout(QAction* menuOrAction);

signals:
    void runClicked();
    void stopClicked();
    void formatClicked(int index);
    void firstClicked();
    void graphClicked();
    void aboutClicked();

protected:
    void enableCommands(bool enabled) override;

private:
    void refresh();
    void updateButtons();
    void showSaving();

    demo_views::TextOutput m_output;
    demo_views::SavedFile m_file;
    QPlainTextEdit* m_text = nullptr;
    QGroupBox* m_formats = nullptr;
    std::array<QRadioButton*, 2> m_options{};
    QPushButton* m_run = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_toFirst = nullptr;
    QPushButton* m_toGraph = nullptr;
    QLabel* m_saving = nullptr;
    QAction* m_about = nullptr;
    bool m_running = false;
};

}  // namespace demo_ui
