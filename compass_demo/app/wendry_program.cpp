/*
 * Drives the compass demo: the start-up window picks the port and baud rate, and its Continue runs
 * connectToCompass, which identifies the model through the link and retitles and reshapes the
 * gauge, text and graph views to suit it. Each view's buttons and menus are wired to a handler
 * here. Most handlers mark the view busy, disable its commands, run one link sequence and restore
 * the view only if that sequence succeeds; on failure they return at once, leaving the busy and
 * command state as they had set it. Three line streams pass incoming lines to the gauges, the text
 * view and the graph. updateMenus recomputes every view's orientation and zero menus from the
 * model, from whether any view is running and from each view's command state, so it is called
 * after every change to those.
 */
#include "wendry_program.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "instruments/attitude_indicator.h"
#include "instruments/heading_indicator.h"
#include "demo_ui/demo_help.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace wendry {

namespace help_topic = suite_help::topic::wendry;

using demo_ui::ViewWindow;

namespace {
// QString::fromStdString reads the std::string as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

// The version text handed to every about box.
const char* const kDemoVersion = "Demo version 3.0";
}  // namespace

// m_link takes the session's port and m_waiter, so m_session and m_waiter must be declared before
// m_link in the class, as they are.
WendryProgram::WendryProgram(demo_views::Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_session(dialogs), m_link(m_session.port(), m_waiter)
{
    // Until setWaiter replaces it, every wait of the link's sequences goes to the session's
    // waiter; setting the target here, before any sequence can run, keeps ForwardingWaiter::delay
    // from calling through its null default.
    m_waiter.target = &m_sessionWaiter;
    m_session.setLink(&m_link);
    m_presentAbout = [](demo_ui::AboutBox& box) { box.exec(); };
    m_help = demo_ui::MakeDemoHelp("WendryDemo", help_topic::kContents, dialogs);
    // The start-up window is given "19200" as its baud text and the settings help topic.
    m_startup = std::make_unique<demo_ui::StartupWindow>(
        m_session, demo_ui::StartupSetup{tr("Compass Settings"), "19200", help_topic::kSettings});
    // Continue is the only way the UI reaches connectToCompass.
    connect(m_startup.get(), &demo_ui::StartupWindow::continueClicked, this, &WendryProgram::connectToCompass);
    // The views are built before any compass has answered, so they start with the captions of the
    // default Model::Wendry; connectToCompass retitles them afterwards.
    buildViews();
}

WendryProgram::~WendryProgram() = default;

void WendryProgram::start() { m_startup->showCentred(); }

void WendryProgram::buildViews()
{
    const Captions captions = CaptionsFor(m_model);
    m_gauges = std::make_unique<demo_ui::InstrumentView>(
        m_session, demo_ui::InstrumentSetup{q(captions.gauges), true, {"Heading", "Pitch", "Roll"},
                                            "Data From Compass", "View Graph", "View Text Output"});
    m_text = std::make_unique<demo_ui::TextView>(
        m_session, demo_ui::TextSetup{q(captions.text), {q(TextFormatCaption(m_model, 0)), q(TextFormatCaption(m_model, 1))},
                                      "View Gauges", "View Graph"});
    m_graph = std::make_unique<demo_ui::GraphView>(
        m_session,
        demo_ui::GraphSetup{q(captions.graph),
                            {GraphModeCaption(GraphMode::Magnetometer), GraphModeCaption(GraphMode::PitchRoll),
                             GraphModeCaption(GraphMode::Heading)},
                            "View Gauges", "View Text Output"},
        ChartModeFor(GraphMode::Heading, m_model));
    // Heading is selected to match the chart mode passed to the constructor just above.
    m_graph->selectMode(static_cast<int>(GraphMode::Heading));

    suite_help::setContextId(m_gauges.get(), help_topic::kGauges);
    suite_help::setContextId(m_text.get(), help_topic::kText);
    suite_help::setContextId(m_graph.get(), help_topic::kGraph);
    // The casts let one initializer list hold three different view types through their common
    // ViewWindow base.
    for (demo_ui::ViewWindow* view : {static_cast<demo_ui::ViewWindow*>(m_gauges.get()),
                                      static_cast<demo_ui::ViewWindow*>(m_text.get()),
                                      static_cast<demo_ui::ViewWindow*>(m_graph.get())})
        demo_ui::AddHelpMenu(*view);

    // The text view gets no zero actions, so its zeroPitch and zeroRoll stay null, which
    // updateMenus checks for.
    m_gaugeMenus = makeMenus(*m_gauges, true);
    m_textMenus = makeMenus(*m_text, false);
    m_graphMenus = makeMenus(*m_graph, true);
    // On the gauges the menus go before About, on the graph before Scale; the text view gets only
    // Orientation.
    for (QAction* a : {m_gaugeMenus.zeroPitch, m_gaugeMenus.zeroRoll, m_gaugeMenus.orientation})
        m_gauges->addMenuBeforeAbout(a);
    m_text->addMenuBeforeAbout(m_textMenus.orientation);
    for (QAction* a : {m_graphMenus.zeroPitch, m_graphMenus.zeroRoll, m_graphMenus.orientation})
        m_graph->addMenuBeforeScale(a);

    // Each stream has this object as its parent, so Qt deletes it with the program.
    m_gaugeStream = new demo_ui::LineStream(m_session, m_link, *m_gauges, demo_views::ReadLoop::gauges(demo_link::LF),
                                            this);
    m_textStream = new demo_ui::LineStream(m_session, m_link, *m_text, demo_views::ReadLoop::text(demo_link::LF), this);
    m_graphStream = new demo_ui::LineStream(m_session, m_link, *m_graph, demo_views::ReadLoop::graph(demo_link::LF),
                                            this);
    // Gauge lines go through the GaugesModel first, text lines are appended as they came, and
    // graph lines go straight to the graph.
    m_gaugeStream->setOnLine([this](const std::string& line) { showGaugeLine(line); });
    m_textStream->setOnLine([this](const std::string& line) { m_text->addLine(line); });
    m_graphStream->setOnLine([this](const std::string& line) { m_graph->takeLine(line); });

    connect(m_gauges.get(), &demo_ui::InstrumentView::runClicked, this, &WendryProgram::gaugesRun);
    connect(m_gauges.get(), &demo_ui::InstrumentView::stopClicked, this, &WendryProgram::gaugesStop);
    connect(m_gauges.get(), &demo_ui::InstrumentView::graphClicked, this, &WendryProgram::gaugesToGraph);
    connect(m_gauges.get(), &demo_ui::InstrumentView::textClicked, this, &WendryProgram::gaugesToText);
    connect(m_gauges.get(), &demo_ui::InstrumentView::aboutClicked, this,
            [this] { about(*m_gauges, m_gauges->running()); });
    connect(m_text.get(), &demo_ui::TextView::runClicked, this, &WendryProgram::textRun);
    connect(m_text.get(), &demo_ui::TextView::stopClicked, this, &WendryProgram::textStop);
    connect(m_text.get(), &demo_ui::TextView::formatClicked, this, &WendryProgram::textFormat);
    connect(m_text.get(), &demo_ui::TextView::firstClicked, this, &WendryProgram::textToGauges);
    connect(m_text.get(), &demo_ui::TextView::graphClicked, this, &WendryProgram::textToGraph);
    connect(m_text.get(), &demo_ui::TextView::aboutClicked, this, [this] { about(*m_text, m_text->running()); });
    connect(m_graph.get(), &demo_ui::GraphView::modeClicked, this, &WendryProgram::graphMode);
    connect(m_graph.get(), &demo_ui::GraphView::runClicked, this, &WendryProgram::graphRunStop);
    connect(m_graph.get(), &demo_ui::GraphView::firstClicked, this, &WendryProgram::graphToGauges);
    connect(m_graph.get(), &demo_ui::GraphView::textClicked, this, &WendryProgram::graphToText);
    connect(m_graph.get(), &demo_ui::GraphView::aboutClicked, this, [this] { about(*m_graph, m_graph->running()); });
    // Sets the initial enabled and checked states of every view's menus.
    updateMenus();
}

// The actions and the Orientation menu are children of the view, and the lambdas capture that view
// by reference; the reference stays valid because the actions that fire the lambdas are destroyed
// along with the view.
WendryProgram::ViewMenus WendryProgram::makeMenus(ViewWindow& view, bool zeroMenus)
{
    ViewMenus menus;
    if (zeroMenus) {
        menus.zeroPitch = new QAction(tr("Zero &Pitch"), &view);
        menus.zeroRoll = new QAction(tr("Zero &Roll"), &view);
        connect(menus.zeroPitch, &QAction::triggered, this, [this, &view] { zero(ZeroAxis::Pitch, view); });
        connect(menus.zeroRoll, &QAction::triggered, this, [this, &view] { zero(ZeroAxis::Roll, view); });
    }
    auto* orientation = new QMenu(tr("&Orientation"), &view);
    // The menu's own action is what goes into the view's menu bar; Level and Upright are checkable
    // items in it, so the current orientation can carry a check mark.
    menus.orientation = orientation->menuAction();
    menus.level = orientation->addAction(tr("Level"));
    menus.upright = orientation->addAction(tr("Upright"));
    menus.level->setCheckable(true);
    menus.upright->setCheckable(true);
    connect(menus.level, &QAction::triggered, this, [this, &view] { setOrientation(Orientation::Level, view); });
    connect(menus.upright, &QAction::triggered, this, [this, &view] { setOrientation(Orientation::Upright, view); });
    return menus;
}

void WendryProgram::updateMenus()
{
    // Orientation is offered only for Model::Corvane, only while none of the three views is
    // running, and only where the view's commands are enabled; for example, while the gauges run,
    // the text view's Orientation is disabled as well.
    const bool corvane = m_model == Model::Corvane;
    const bool running = m_gauges->running() || m_text->running() || m_graph->running();
    const auto apply = [&](ViewMenus& menus, ViewWindow& view, bool zeroAvailable) {
        const bool orientationAvailable = corvane && !running && view.commandsEnabled();
        menus.orientation->setEnabled(orientationAvailable);
        menus.level->setEnabled(orientationAvailable);
        menus.upright->setEnabled(orientationAvailable);
        // The check marks follow m_orientation in every view, even when the items are disabled.
        menus.level->setChecked(m_orientation == Orientation::Level);
        menus.upright->setChecked(m_orientation == Orientation::Upright);
        if (menus.zeroPitch) {
            menus.zeroPitch->setEnabled(zeroAvailable);
            menus.zeroRoll->setEnabled(zeroAvailable);
        }
    };
    // Zero is offered only for Model::Wendry: always on the gauges, never on the text view, and on
    // the graph only after graphMode has selected pitch-roll.
    apply(m_gaugeMenus, *m_gauges, !corvane);
    apply(m_textMenus, *m_text, false);
    apply(m_graphMenus, *m_graph, !corvane && m_zeroAvailableInGraph);
}

void WendryProgram::connectToCompass()
{
    // Any failure has already been reported by connect through the start-up window's UI before it
    // returns no model.
    const std::optional<Model> model = m_link.connect(m_startup->settings(), *m_startup, *m_gauges);
    if (!model)
        return;  // the program is ending
    m_model = *model;
    // A fresh GaugesModel is made for each connection; showGaugeLine drops lines until one exists.
    m_gaugesModel = std::make_unique<GaugesModel>(m_model);
    const Captions captions = CaptionsFor(m_model);
    const bool corvane = m_model == Model::Corvane;
    m_gauges->setWindowTitle(q(captions.gauges));
    m_text->setWindowTitle(q(captions.text));
    m_graph->setWindowTitle(q(captions.graph));
    m_text->setFormatCaptions({q(TextFormatCaption(m_model, 0)), q(TextFormatCaption(m_model, 1))});
    m_graph->applyMode(ChartModeFor(GraphMode::Heading, m_model));
    // The pitch-roll graph mode is offered only when the compass is not Model::Corvane.
    m_graph->setModeAvailable(static_cast<int>(GraphMode::PitchRoll), !corvane);
    // The heading-only compass: the horizon stays in sight, frozen at level.
    m_gauges->attitudeIndicator()->setAttitude(0, 0);
    m_gauges->attitudeIndicator()->setEnabled(!corvane);
    // Readouts 1 and 2 hold pitch and roll (see showGaugeLine) and are disabled for the
    // heading-only model.
    m_gauges->readoutBox(1)->setEnabled(!corvane);
    m_gauges->readoutBox(2)->setEnabled(!corvane);
    resetGauges();
    updateMenus();
    m_startup->hide();
    m_gauges->showFilling();
    m_startup->setBusy(false);
}

void WendryProgram::resetGauges()
{
    // Zeroes both indicators and all three readouts and clears the data line; this runs on
    // connect, on stop, and when leaving or re-entering the gauges.
    m_gauges->headingIndicator()->setHeading(0);
    m_gauges->attitudeIndicator()->setAttitude(0, 0);
    for (int i = 0; i < 3; ++i)
        m_gauges->setReadout(i, "0.0");
    m_gauges->setData(QString());
}

void WendryProgram::showGaugeLine(const std::string& line)
{
    // Lines that arrive before connectToCompass has made the model are dropped.
    if (!m_gaugesModel)
        return;
    const std::optional<GaugeReading> r = m_gaugesModel->takeLine(line);
    // The skipped count is refreshed for every line, including the ones takeLine rejects.
    m_gauges->setSkipped(m_gaugesModel->skipped());
    if (!r)
        return;
    m_gauges->setData(q(r->data));
    m_gauges->setReadout(0, q(r->heading));
    m_gauges->headingIndicator()->setHeading(r->headingDeg);
    // Only Model::Wendry lines fill pitch and roll; for the other model the attitude stays at the
    // level set by connectToCompass.
    if (m_model == Model::Wendry) {
        m_gauges->setReadout(1, q(r->pitch));
        m_gauges->setReadout(2, q(r->roll));
        m_gauges->attitudeIndicator()->setAttitude(r->pitchDeg, r->rollDeg);
    }
}

void WendryProgram::gaugesRun()
{
    // Run pressed again while the view is already running does nothing.
    if (m_gauges->running())
        return;
    m_gauges->setBusy(true);
    // Running is set before output is requested, so updateMenus already disables Orientation in
    // every view while the start command runs.
    m_gauges->setRunning(true);
    updateMenus();
    if (!m_link.startOutput(*m_gauges))
        return;
    m_gauges->setData(QString());
    m_gaugeStream->start();
    m_gauges->setBusy(false);
}

void WendryProgram::gaugesStop()
{
    if (!m_gauges->running())
        return;
    // Reading stops first; the gauges are reset and marked stopped only if the link's stop
    // sequence succeeds.
    m_gaugeStream->stop();
    if (!m_link.stopOutput(*m_gauges))
        return;
    resetGauges();
    m_gauges->setRunning(false);
    updateMenus();
}

void WendryProgram::textRun()
{
    if (m_text->running())
        return;
    // Unlike gaugesRun, this does not mark the view busy.
    m_text->setRunning(true);
    updateMenus();
    if (!m_link.startOutput(*m_text))
        return;
    // The old text is cleared only once output has actually started.
    m_text->clearText();
    m_textStream->start();
}

void WendryProgram::textStop()
{
    if (!m_text->running())
        return;
    m_textStream->stop();
    if (!m_link.stopOutput(*m_text))
        return;
    m_text->setRunning(false);
    updateMenus();
}

void WendryProgram::textFormat(int option)
{
    // With the port closed, nothing is sent and the link's fatal path reports that the port is not
    // available.
    if (!m_session.port().isOpen()) {
        m_link.fatal(PortNotAvailableMessage(), *m_text);
        return;
    }
    m_text->setBusy(true);
    m_text->setCommandsEnabled(false);
    updateMenus();
    m_text->setStatusText("Output changed to..");
    // Option 1 picks the magnetometer command and any other value the heading command; for
    // example, selectedFormat() of 0 sends cmd::Heading.
    const auto command = option == 1 ? cmd::Magnetometer : cmd::Heading;
    if (!m_link.switchFormat(FormatSwitch::textFormat(command), *m_text))
        return;
    // The interim status is replaced with the model's own wording only after the switch succeeds.
    m_text->setStatusText(q(FormatChangedText(m_model, option)));
    m_text->setCommandsEnabled(true);
    updateMenus();
    m_text->setBusy(false);
}

// The text view is marked stopped and shown before the previous view is hidden. The format
// selected in it is then sent again, so that the compass's output matches the text view's choice
// on entry.
void WendryProgram::enterText(ViewWindow& from)
{
    from.setBusy(true);
    m_text->setRunning(false);
    m_text->showFilling();
    from.hide();
    from.setBusy(false);
    if (m_session.port().isOpen())
        textFormat(m_text->selectedFormat());
    else
        m_text->showMessage(PortNotAvailableMessage());
}

// This sends the enter command for whichever graph mode is already selected; only after that
// succeeds is the graph cleared, marked stopped and shown, and the previous view hidden. Zero
// stays unavailable in the graph until graphMode picks pitch-roll, even when pitch-roll is the
// mode the graph was entered with.
bool WendryProgram::enterGraph(ViewWindow& from)
{
    from.setBusy(true);
    from.setCommandsEnabled(false);
    updateMenus();
    const auto mode = static_cast<GraphMode>(m_graph->selectedMode());
    if (!m_link.switchFormat(FormatSwitch::enterGraph(EnterCommand(mode)), from))
        return false;
    m_graph->clearForEntry();
    m_zeroAvailableInGraph = false;
    m_graph->setRunning(false);
    from.hide();
    m_graph->showFilling();
    from.setCommandsEnabled(true);
    updateMenus();
    from.setBusy(false);
    return true;
}

bool WendryProgram::returnToGauges(ViewWindow& from)
{
    from.setBusy(true);
    from.setCommandsEnabled(false);
    updateMenus();
    // The previous view stays visible until the return sequence succeeds; the gauges come back
    // reset and stopped.
    if (!m_link.switchFormat(FormatSwitch::returnToGauges(), from))
        return false;
    from.hide();
    resetGauges();
    m_gauges->setRunning(false);
    m_gauges->showFilling();
    from.setCommandsEnabled(true);
    updateMenus();
    from.setBusy(false);
    return true;
}

// The bool results of enterGraph and returnToGauges are dropped in every caller.
void WendryProgram::gaugesToGraph() { enterGraph(*m_gauges); }

void WendryProgram::gaugesToText()
{
    // The gauges are reset on the way out to the text view, just as returnToGauges resets them on
    // the way back.
    resetGauges();
    enterText(*m_gauges);
}

void WendryProgram::textToGauges() { returnToGauges(*m_text); }

void WendryProgram::textToGraph() { enterGraph(*m_text); }

void WendryProgram::graphToGauges() { returnToGauges(*m_graph); }

void WendryProgram::graphToText() { enterText(*m_graph); }

void WendryProgram::graphMode(int index)
{
    // The index is cast straight to GraphMode, so the graph's mode indices and the enum values
    // must agree.
    const auto mode = static_cast<GraphMode>(index);
    m_graph->setBusy(true);
    m_graph->setCommandsEnabled(false);
    updateMenus();
    if (!m_link.switchFormat(FormatSwitch::graphModeButton(ButtonCommand(mode)), *m_graph))
        return;
    m_graph->applyMode(ChartModeFor(mode, m_model));
    // Zero is offered in the graph only while pitch-roll is its mode.
    m_zeroAvailableInGraph = mode == GraphMode::PitchRoll;
    m_graph->setCommandsEnabled(true);
    updateMenus();
    m_graph->setBusy(false);
}

// A single button toggles the graph. When it is stopped, it starts output, then plotting and the
// stream. When it is running, it stops the stream and marks the graph stopped, and calls
// discardAll only if the stop sequence succeeds.
void WendryProgram::graphRunStop()
{
    if (!m_graph->running()) {
        m_graph->setRunning(true);
        updateMenus();
        if (!m_link.startOutput(*m_graph))
            return;
        m_graph->startPlotting();
        m_graphStream->start();
        return;
    }
    m_graphStream->stop();
    // Unlike the other stops, the graph is marked stopped before the link's stop sequence runs, so
    // it stays stopped whatever that sequence returns.
    m_graph->setRunning(false);
    updateMenus();
    if (m_link.stopOutput(*m_graph))
        m_link.discardAll(*m_graph);
}

void WendryProgram::setOrientation(Orientation orientation, ViewWindow& from)
{
    // Does nothing for Model::Wendry, whose Orientation menus updateMenus keeps disabled anyway.
    if (m_model != Model::Corvane)
        return;
    const QString name = orientation == Orientation::Level ? "Level" : "Upright";
    const QString status = "Switching Compass to " + name + " Orientation....";
    // m_orientation changes before the sequence runs, so the check marks move even if the compass
    // does not take the change.
    m_orientation = orientation;
    from.setBusy(true);
    from.setCommandsEnabled(false);
    updateMenus();
    // The status goes to the gauges' data line or to the text view's status; the graph has
    // neither, so nothing is shown there.
    if (&from == m_gauges.get())
        m_gauges->setData(status);
    else if (&from == m_text.get())
        m_text->setStatusText(status);
    if (!m_link.setOrientation(orientation, from))
        return;
    if (&from == m_gauges.get())
        m_gauges->setData(status + "Done");
    else if (&from == m_text.get())
        m_text->setStatusText(status + "Done");
    from.setCommandsEnabled(true);
    updateMenus();
    from.setBusy(false);
}

void WendryProgram::zero(ZeroAxis axis, ViewWindow& from)
{
    // Only Model::Wendry can be zeroed; for any other model the request is ignored.
    if (m_model == Model::Wendry)
        m_link.zero(axis, from);
}

void WendryProgram::about(ViewWindow& from, bool running)
{
    // RunAbout gets a lambda that reads the firmware version through the link on behalf of the
    // calling view; when it returns a text, that text is kept for lastAboutText.
    const auto shown = demo_ui::RunAbout(
        from, running, [&] { return m_link.readFirmwareVersion(from); },
        {q(CaptionsFor(m_model).aboutFrame), kDemoVersion, QString(), help_topic::kAbout}, m_presentAbout);
    if (shown)
        m_lastAbout = *shown;
    // Menus are refreshed after the box, whatever it returned.
    updateMenus();
}

}  // namespace wendry
