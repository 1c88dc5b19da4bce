#pragma once
// The instrument view both demos start with: a heading indicator (and, for
// the compass, an attitude indicator), a column of readouts, the last line
// received, Run and Stop in one place, and the moves to the other views.
// Menus: "E&xit", then whatever the program adds, then "A&bout".

#include <QStringList>

#include <vector>

#include "demo_ui/view_window.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace instruments {
class AttitudeIndicator;
class HeadingIndicator;
}  // namespace instruments

namespace demo_ui {

struct InstrumentSetup {
    QString caption;
    bool attitude = true;
    QStringList readouts;  // frame captions, top to bottom
    QString dataCaption;   // "Data From Compass"
    QString toGraph;       // "View Graph"
    QString toText;        // "View Text Output"
};

class InstrumentView : public ViewWindow {
    Q_OBJECT

public:
    InstrumentView(DemoSession& session, const InstrumentSetup& setup, QWidget* parent = nullptr);

    instruments::HeadingIndicator* headingIndicator() const { return m_heading; }
    instruments::AttitudeIndicator* attitudeIndicator() const { return m_attitude; }

    void setReadout(int index, const QString& text);
    QString readout(int index) const;
    QLineEdit* readoutBox(int index) const;
    void setData(const QString& text);
    QString data() const;

    // Run shown while stopped, Stop while running.
    void setRunning(bool running);
    bool running() const { return m_running; }

    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* graphButton() const { return m_toGraph; }
    QPushButton* textButton() const { return m_toText; }
    QAction* exitAction() const { return m_exit; }
    QAction* aboutAction() const { return m_about; }
    // Menus the program adds go before "About".
    void addMenuBeforeAbout(QAction* menuOrAction);

signals:
    void runClicked();
    void stopClicked();
    void graphClicked();
    void textClicked();
    void aboutClicked();

protected:
    void enableCommands(bool enabled) override;

private:
    instruments::HeadingIndicator* m_heading = nullptr;
    instruments::AttitudeIndicator* m_attitude = nullptr;
    std::vector<QLineEdit*> m_readouts;
    QLineEdit* m_data = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_toGraph = nullptr;
    QPushButton* m_toText = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_about = nullptr;
    bool m_running = false;
};

// A frame with a caption around one control.
QGroupBox* Framed(const QString& caption, QWidget* content, QWidget* parent);

}  // namespace demo_ui
