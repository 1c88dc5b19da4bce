/*
 * Wires the magnetometer demo's windows to its link and its models. The constructor builds every
 * window up front, and start shows only the start-up window; Continue runs the connect sequence
 * and then opens the strip chart as the first view. Each of the three views has its own LineStream
 * on the same session and link, which hands CR-ended records to that view's handler once it is
 * started. Run handlers start a stream only after the magnetometer accepts the output command, and
 * Stop handlers stop the stream before sending ESC. The unit and zero choices live in this object,
 * and updateMenus copies them into the checkable menu items.
 */
#include "mirrak_program.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "instruments/heading_indicator.h"
#include "demo_ui/demo_help.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace mirrak {

namespace help_topic = suite_help::topic::mirrak;

using demo_ui::ViewWindow;

namespace {
// Builds the QString from the view's pointer and size, so the text need not be null-terminated;
// the size is narrowed to int.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Milligauss first: the strip chart starts in it.
constexpr int kCountsOption = 0;
// These are indexes into the graph's mode list in its GraphSetup order ("Counts", "milliGauss");
// graphUnits treats any index other than kCountsOption as milligauss.
constexpr int kMilligaussOption = 1;
}  // namespace

// Members are built in declaration order, so m_session exists before m_link takes its port;
// m_waiter's target is still null until the body sets it.
MirrakProgram::MirrakProgram(demo_views::Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_session(dialogs), m_link(m_session.port(), m_waiter)
{
    // The link's delays go through m_waiter, so setWaiter can swap the waiter later without
    // rebuilding the link; until then the session's waiter is used.
    m_waiter.target = &m_sessionWaiter;
    m_session.setLink(&m_link);
    // The default shows the about box modally; setAboutPresenter replaces this.
    m_presentAbout = [](demo_ui::AboutBox& box) { box.exec(); };
    m_help = demo_ui::MakeDemoHelp("MirrakDemo", help_topic::kContents, dialogs);
    m_startup = std::make_unique<demo_ui::StartupWindow>(
        m_session, demo_ui::StartupSetup{q(kStartupCaption), "9600", help_topic::kSettings});
    // Continue only connects; the views already exist, because buildViews runs below in the
    // constructor.
    connect(m_startup.get(), &demo_ui::StartupWindow::continueClicked, this, &MirrakProgram::connectToMagnetometer);
    buildViews();
}

MirrakProgram::~MirrakProgram() = default;

void MirrakProgram::start() { m_startup->showCentred(); }

void MirrakProgram::buildViews()
{
    m_compass = std::make_unique<demo_ui::InstrumentView>(
        m_session, demo_ui::InstrumentSetup{q(kCompassCaption), false,
                                            {"Heading", "X-Axis", "Y-Axis", "Z-Axis", "Field check"},
                                            "Data From Magnetometer", "View Graph", "View Text Output"});
    m_graph = std::make_unique<demo_ui::GraphView>(
        m_session, demo_ui::GraphSetup{q(kGraphCaption), {"Counts", "milliGauss"}, "View Compass", "View Text Output"},
        ChartModeFor(Units::Milligauss));
    // The graph starts in milligauss (option 1), while m_units, the compass's setting, starts in
    // counts; the two unit choices are kept apart.
    m_graph->selectMode(kMilligaussOption);
    m_text = std::make_unique<demo_ui::TextView>(
        m_session, demo_ui::TextSetup{q(kTextCaption), {}, "View Compass", "View Graph"});

    suite_help::setContextId(m_compass.get(), help_topic::kCompass);
    suite_help::setContextId(m_graph.get(), help_topic::kGraph);
    suite_help::setContextId(m_text.get(), help_topic::kText);
    // The static_cast to the common ViewWindow base gives the initializer list a single element
    // type.
    for (demo_ui::ViewWindow* view : {static_cast<demo_ui::ViewWindow*>(m_compass.get()),
                                      static_cast<demo_ui::ViewWindow*>(m_graph.get()),
                                      static_cast<demo_ui::ViewWindow*>(m_text.get())})
        demo_ui::AddHelpMenu(*view);

    // The compass view's units, beside the axes and the field check.
    auto* units = new QMenu(tr("&Units"), m_compass.get());
    // The Units menu is parented to the compass view, so the menu and its actions live as long as
    // that view.
    m_counts = units->addAction(tr("Counts"));
    m_milligauss = units->addAction(tr("milliGauss"));
    m_counts->setCheckable(true);
    m_milligauss->setCheckable(true);
    m_compass->addMenuBeforeAbout(units->menuAction());
    // Choosing a unit sends nothing; showRecord reads m_units on each record, so the change shows
    // from the next record on.
    connect(m_counts, &QAction::triggered, this, [this] { setCompassUnits(Units::Counts); });
    connect(m_milligauss, &QAction::triggered, this, [this] { setCompassUnits(Units::Milligauss); });

    auto* zeroMenu = new QMenu(tr("&Zero"), m_graph.get());
    m_zeroOnAction = zeroMenu->addAction(tr("On"));
    m_zeroOffAction = zeroMenu->addAction(tr("Off"));
    m_zeroOnAction->setCheckable(true);
    m_zeroOffAction->setCheckable(true);
    m_graph->addMenuBeforeScale(zeroMenu->menuAction());
    // On and Off differ only in m_zeroOn and the check marks; both run the link's same zero
    // sequence.
    connect(m_zeroOnAction, &QAction::triggered, this, [this] { zero(true); });
    connect(m_zeroOffAction, &QAction::triggered, this, [this] { zero(false); });

    // Each stream is a child of this object and splits the link's input at CR using the read loop
    // made for its view.
    m_compassStream = new demo_ui::LineStream(m_session, m_link, *m_compass,
                                              demo_views::ReadLoop::compass(demo_link::CR), this);
    m_graphStream = new demo_ui::LineStream(m_session, m_link, *m_graph, demo_views::ReadLoop::graph(demo_link::CR),
                                            this);
    m_textStream = new demo_ui::LineStream(m_session, m_link, *m_text, demo_views::ReadLoop::text(demo_link::CR), this);
    m_compassStream->setOnLine([this](const std::string& record) { showRecord(record); });
    m_graphStream->setOnLine([this](const std::string& record) { m_graph->takeLine(record); });
    // The text view shows each record with an LF after its CR.
    m_textStream->setOnLine([this](const std::string& record) { m_text->addLine(record + "\n"); });

    // The navigation buttons pass the clicked view itself as the window to hide; About passes that
    // view's running state.
    connect(m_compass.get(), &demo_ui::InstrumentView::runClicked, this, &MirrakProgram::compassRun);
    connect(m_compass.get(), &demo_ui::InstrumentView::stopClicked, this, &MirrakProgram::compassStop);
    connect(m_compass.get(), &demo_ui::InstrumentView::graphClicked, this, [this] { toGraph(*m_compass); });
    connect(m_compass.get(), &demo_ui::InstrumentView::textClicked, this, [this] { toText(*m_compass); });
    connect(m_compass.get(), &demo_ui::InstrumentView::aboutClicked, this,
            [this] { about(*m_compass, m_compass->running()); });
    connect(m_graph.get(), &demo_ui::GraphView::modeClicked, this, &MirrakProgram::graphUnits);
    connect(m_graph.get(), &demo_ui::GraphView::runClicked, this, &MirrakProgram::graphRunStop);
    connect(m_graph.get(), &demo_ui::GraphView::firstClicked, this, [this] { toCompass(*m_graph); });
    connect(m_graph.get(), &demo_ui::GraphView::textClicked, this, [this] { toText(*m_graph); });
    connect(m_graph.get(), &demo_ui::GraphView::aboutClicked, this, [this] { about(*m_graph, m_graph->running()); });
    connect(m_text.get(), &demo_ui::TextView::runClicked, this, &MirrakProgram::textRun);
    connect(m_text.get(), &demo_ui::TextView::stopClicked, this, &MirrakProgram::textStop);
    connect(m_text.get(), &demo_ui::TextView::firstClicked, this, [this] { toCompass(*m_text); });
    connect(m_text.get(), &demo_ui::TextView::graphClicked, this, [this] { toGraph(*m_text); });
    connect(m_text.get(), &demo_ui::TextView::aboutClicked, this, [this] { about(*m_text, m_text->running()); });
    // This puts the compass in its stopped state and sets the check marks to the starting Counts
    // and Off before any view is shown.
    resetCompass();
    updateMenus();
}

void MirrakProgram::updateMenus()
{
    m_counts->setChecked(m_units == Units::Counts);
    m_milligauss->setChecked(m_units == Units::Milligauss);
    m_zeroOnAction->setChecked(m_zeroOn);
    m_zeroOffAction->setChecked(!m_zeroOn);
}

void MirrakProgram::connectToMagnetometer()
{
    // On a false return the start-up window stays up and no view is shown.
    if (!m_link.connect(m_startup->settings(), *m_startup))
        return;  // the program is ending
    m_startup->hide();
    m_graph->clearForEntry();
    m_graph->showFilling();
    m_startup->setBusy(false);
}

// This is the stopped look: the needle and heading at 0 ("0.0"), the axis and field boxes empty,
// the amber removed and the data line blank.
void MirrakProgram::resetCompass()
{
    m_compass->headingIndicator()->setHeading(0);
    m_compass->setReadout(HeadingBox, "0.0");
    for (int box : {XBox, YBox, ZBox, FieldBox})
        m_compass->setReadout(box, QString());
    m_compass->readoutBox(FieldBox)->setStyleSheet(QString());
    m_compass->setData(QString());
}

void MirrakProgram::showRecord(const std::string& record)
{
    const std::optional<CompassReading> r = m_compassModel.takeRecord(record, m_units);
    // The skipped counter is updated even for a record the model rejects; a rejected record leaves
    // the earlier readouts as they were.
    m_compass->setSkipped(m_compassModel.skipped());
    if (!r)
        return;
    m_compass->setData(q(r->data));
    m_compass->setReadout(HeadingBox, q(r->headingText));
    m_compass->headingIndicator()->setHeading(r->heading);
    m_compass->setReadout(XBox, q(r->x));
    m_compass->setReadout(YBox, q(r->y));
    m_compass->setReadout(ZBox, q(r->z));
    m_compass->setReadout(FieldBox, q(r->field.text));
    // Amber when the total is not the Earth's alone: something magnetic is near.
    m_compass->readoutBox(FieldBox)->setStyleSheet(r->field.plausible ? QString()
                                                                      : "background-color: rgb(255, 200, 80);");
    // When the field is plausible the tooltip is cleared, so a warning from an earlier record does
    // not stay.
    m_compass->readoutBox(FieldBox)->setToolTip(
        r->field.plausible ? QString()
                           : tr("More or less than the Earth's field: a magnet, steel or a current may be near."));
}

void MirrakProgram::setCompassUnits(Units units)
{
    m_units = units;
    updateMenus();
}

void MirrakProgram::compassRun()
{
    // A second Run while already running does nothing.
    if (m_compass->running())
        return;
    m_compass->setBusy(true);
    m_compass->setRunning(true);
    // The data line is cleared and the stream started only after the continuous-output command
    // went through.
    if (!m_link.startOutput(*m_compass))
        return;
    m_compass->setData(QString());
    m_compassStream->start();
    m_compass->setBusy(false);
}

void MirrakProgram::compassStop()
{
    if (!m_compass->running())
        return;
    // The stream stops reading before ESC goes out; the readouts are reset and running cleared
    // only once ESC was sent.
    m_compassStream->stop();
    if (!m_link.stopOutput(*m_compass))
        return;
    resetCompass();
    m_compass->setRunning(false);
}

void MirrakProgram::graphUnits(int option)
{
    // Nothing goes to the magnetometer: the units are the program's. The
    // channels the user hid stay hidden: only the units change.
    const auto before = m_graph->model().viewEntries();
    // before is indexed by channel, 0 to kChannels − 1; after the new mode is applied, only
    // channels that were unchecked get toggled.
    m_graph->applyMode(ChartModeFor(option == kCountsOption ? Units::Counts : Units::Milligauss));
    for (int c = 0; c < demo_views::kChannels; ++c)
        if (!before[std::size_t(c)].checked)
            m_graph->toggleView(c);
}

void MirrakProgram::graphRunStop()
{
    // One button both starts and stops the chart, depending on its running state.
    if (!m_graph->running()) {
        m_graph->setRunning(true);
        if (!m_link.startOutput(*m_graph))
            return;
        // There is a 50 ms pause through the link's waiter between the output command and the
        // start of plotting.
        m_link.delay(50);
        m_graph->startPlotting();
        m_graphStream->start();
        return;
    }
    m_graphStream->stop();
    m_graph->setRunning(false);
    // Data already buffered is thrown away only when ESC was sent.
    if (m_link.stopOutput(*m_graph))
        m_link.discardAll(*m_graph);
}

void MirrakProgram::textRun()
{
    if (m_text->running())
        return;
    // Unlike the compass, the text view is not marked busy while the command runs.
    m_text->setRunning(true);
    if (!m_link.startOutput(*m_text))
        return;
    m_text->clearText();
    m_textStream->start();
}

void MirrakProgram::textStop()
{
    if (!m_text->running())
        return;
    m_textStream->stop();
    if (!m_link.stopOutput(*m_text))
        return;
    m_text->setRunning(false);
}

// Switching views sends nothing to the magnetometer and stops no stream. The target is reset and
// marked stopped, the source is hidden, and the target is shown.
void MirrakProgram::toCompass(ViewWindow& from)
{
    resetCompass();
    m_compass->setRunning(false);
    from.hide();
    m_compass->showFilling();
}

void MirrakProgram::toGraph(ViewWindow& from)
{
    m_graph->clearForEntry();
    m_graph->setRunning(false);
    from.hide();
    m_graph->showFilling();
}

void MirrakProgram::toText(ViewWindow& from)
{
    m_text->clearText();
    m_text->setRunning(false);
    // Here the target is shown before the source is hidden, the reverse of toCompass and toGraph.
    m_text->showFilling();
    from.hide();
}

void MirrakProgram::zero(bool on)
{
    // The choice is recorded before the command is sent, so the check marks change even if the
    // sequence fails.
    m_zeroOn = on;
    updateMenus();
    m_graph->setBusy(true);
    // Busy is cleared only when every step of the zero sequence succeeded.
    if (m_link.zero(*m_graph))
        m_graph->setBusy(false);
}

void MirrakProgram::about(ViewWindow& from, bool running)
{
    // The firmware read is a callback; in MirrakLink it sends ESC first and may replace the reply
    // with the whole line. Only a returned text updates m_lastAbout.
    const auto shown = demo_ui::RunAbout(
        from, running, [&] { return m_link.readFirmwareVersion(from); },
        {q(kAboutFrame), q(kDemoVersion), QString(), help_topic::kAbout}, m_presentAbout);
    if (shown)
        m_lastAbout = *shown;
}

}  // namespace mirrak
