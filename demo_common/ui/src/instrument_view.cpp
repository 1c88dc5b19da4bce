/*
 * Builds the gauge view: a heading indicator, with an attitude indicator beside it when the setup
 * asks for one, a column of framed read-only readouts, a data line, the logo, and Run and Stop
 * sharing one place. The buttons and menu entries only emit signals, except Exit, which ends the
 * session. setRunning and enableCommands keep Run, Stop and the moves in step with the running
 * state and the base window's command switch.
 */
#include "demo_ui/instrument_view.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "instruments/attitude_indicator.h"
#include "instruments/heading_indicator.h"

namespace demo_ui {

// Puts a control in a captioned group box with tight margins; adding it to the box's layout makes
// the box its parent.
QGroupBox* Framed(const QString& caption, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(content);
    return box;
}

InstrumentView::InstrumentView(DemoSession& session, const InstrumentSetup& setup, QWidget* parent)
    : ViewWindow(session, parent)
{
    setWindowTitle(setup.caption);
    QWidget* area = centralWidget();

    m_heading = new instruments::HeadingIndicator(area);
    if (setup.attitude) {
        m_attitude = new instruments::AttitudeIndicator(area);
        // With an attitude indicator the two gauges split the left area; otherwise the heading
        // takes all 680 design units.
        place(m_heading, {20, 20, 330, 400});
        place(m_attitude, {370, 20, 330, 400});
    } else {
        place(m_heading, {20, 20, 680, 400});
    }
    place(MakeLogo(area), {730, 20, 250, 80});

    // Readouts stack down from 115, 64 units apart, each frame 58 tall.
    int y = 115;
    for (const QString& caption : setup.readouts) {
        auto* box = new QLineEdit(area);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setText("0.0");
        m_readouts.push_back(box);
        place(Framed(caption, box, area), {730, y, 250, 58});
        y += 64;
    }
    m_data = new QLineEdit(area);
    m_data->setReadOnly(true);
    place(Framed(setup.dataCaption, m_data, area), {20, 440, 680, 64});

    m_run = new QPushButton(tr("Run"), area);
    m_stop = new QPushButton(tr("Stop"), area);
    m_toGraph = new QPushButton(setup.toGraph, area);
    m_toText = new QPushButton(setup.toText, area);
    // Buttons start 10 below the last readout or at 460, whichever is lower: five readouts end y
    // at 435, so 445 loses to 460; seven end it at 563, so they start at 573.
    const int buttons = std::max(y + 10, 460);
    place(m_run, {730, buttons, 250, 50});
    // Run and Stop share one rectangle; setRunning shows only one of them.
    place(m_stop, {730, buttons, 250, 50});
    place(m_toGraph, {730, buttons + 65, 250, 45});
    place(m_toText, {730, buttons + 120, 250, 45});

    m_exit = menuBar()->addAction(tr("E&xit"));
    m_about = menuBar()->addAction(tr("A&bout"));

    connect(m_run, &QPushButton::clicked, this, &InstrumentView::runClicked);
    connect(m_stop, &QPushButton::clicked, this, &InstrumentView::stopClicked);
    connect(m_toGraph, &QPushButton::clicked, this, &InstrumentView::graphClicked);
    connect(m_toText, &QPushButton::clicked, this, &InstrumentView::textClicked);
    connect(m_about, &QAction::triggered, this, &InstrumentView::aboutClicked);
    connect(m_exit, &QAction::triggered, this, [this] { m_session.end(); });
    setRunning(false);
}

void InstrumentView::addMenuBeforeAbout(QAction* menuOrAction) { menuBar()->insertAction(m_about, menuOrAction); }

void InstrumentView::setReadout(int index, const QString& text)
{
    if (QLineEdit* box = readoutBox(index))
        box->setText(text);
}

QString InstrumentView::readout(int index) const
{
    const QLineEdit* box = readoutBox(index);
    // An out-of-range index gives an empty string, just as setReadout ignores it.
    return box ? box->text() : QString();
}

QLineEdit* InstrumentView::readoutBox(int index) const
{
    return index >= 0 && index < static_cast<int>(m_readouts.size()) ? m_readouts[std::size_t(index)] : nullptr;
}

void InstrumentView::setData(const QString& text) { m_data->setText(text); }

QString InstrumentView::data() const { return m_data->text(); }

void InstrumentView::setRunning(bool running)
{
    m_running = running;
    m_run->setVisible(!running);
    m_run->setEnabled(!running && commandsEnabled());
    m_stop->setVisible(running);
    // Stop is enabled whenever it shows, whatever commandsEnabled says, so a running loop can
    // always be stopped.
    m_stop->setEnabled(running);
    m_toGraph->setEnabled(!running && commandsEnabled());
    m_toText->setEnabled(!running && commandsEnabled());
    (running ? m_stop : m_run)->setFocus();
}

void InstrumentView::enableCommands(bool enabled)
{
    // Stop is left alone here, so turning commands off never blocks stopping a running loop.
    m_run->setEnabled(enabled && !m_running);
    m_toGraph->setEnabled(enabled && !m_running);
    m_toText->setEnabled(enabled && !m_running);
}

}  // namespace demo_ui
