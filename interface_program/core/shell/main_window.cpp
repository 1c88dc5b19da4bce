/*
 * Builds the program's MDI frame: a menu bar and a toolbar whose actions are kept in maps keyed by
 * Command and all routed through run, plus a second toolbar row holding the status bands. load has
 * to follow construction: it registers the window, opens the tune log, loads both log windows
 * hidden, subscribes to capture changes and restores the saved placement. refreshCommandStates
 * gathers CommandInputs from Program and pushes the computed states to the actions, the child
 * windows, the mode and capture marks and the bands; it also runs whenever a sub-window is
 * activated. m_closing stops that refresh while the frame closes or is destroyed, and closeEvent
 * lets children keep the program open before placement is saved and the program shut down.
 */
#include "core/shell/main_window.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <filesystem>

#include "core/shell/child_windows.h"
#include "core/config/window_placement.h"
#include "core/shell/about_dialog.h"
#include "core/shell/child_window.h"
#include "core/shell/icons.h"
#include "core/shell/notice_window.h"
#include "core/shell/program.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace vantor {

namespace {

// Minimum toolbar height in twips, converted at the vertical logical DPI in load; the larger of
// that and the toolbar's size hint is used.
constexpr int kToolbarMinHeightTwips = 672;

}  // namespace

// ---- status bands ---------------------------------------------------------------

StatusBands::StatusBands(bool textured, QWidget* parent) : QWidget(parent), m_textured(textured)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    // One object name per band, in the order show fills them.
    const char* keys[] = {"ID", "Port", "Baud", "Serial", "Angles"};
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(keys[i]);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMargin(3);
        // The ID band stretches 3 against 2 for each of the others: on a 1100-pixel row that is
        // 300 for ID and 200 for each other band, before margins.
        layout->addWidget(label, i == 0 ? 3 : 2);
        m_bands[i] = label;
    }
}

void StatusBands::show(const std::array<StatusBand, 5>& bands)
{
    for (std::size_t i = 0; i < bands.size(); ++i) {
        QLabel* label = m_bands[i];
        label->setText(QString::fromStdString(bands[i].text));
        QPalette pal = label->palette();
        // Only the text colour marks a band active (kActive) or inactive (kInactive).
        pal.setColor(QPalette::WindowText, QColor::fromRgb(bands[i].active ? kActive : kInactive));
        label->setPalette(pal);
    }
}

void StatusBands::paintEvent(QPaintEvent* event)
{
    if (m_textured) {
        QPainter p(this);
        // The texture is drawn first, so whatever QWidget paints lands on top of it.
        p.drawPixmap(rect(), IconSet::bandBackground(size()));
    }
    QWidget::paintEvent(event);
}

// ---- main window ------------------------------------------------------------------

MainWindow::MainWindow(Program& program) : m_program(program), m_area(new QMdiArea(this))
{
    setObjectName("mdiMain");
    suite_help::setContextId(this, suite_help::topic::vantor32::kMainWindow);
    m_area->setBackground(QColor(128, 128, 128));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    buildMenus();
    buildToolbar();
    wire();
}

MainWindow::~MainWindow()
{
    // Sub-windows going with the frame must not call back into it.
    m_closing = true;
    // Dropping the area's connections stops subWindowActivated from calling refreshCommandStates
    // on a frame being destroyed.
    disconnect(m_area, nullptr, this, nullptr);
    // Unsubscribed so captureStateChanged cannot reach this window after it is gone.
    m_program.captureControl().removeObserver(this);
    m_program.state().windows.remove(kWinMain);
}

QAction* MainWindow::addMenuEntry(QMenu* menu, Command command, const QString& text, const QString& picture)
{
    QAction* a = menu->addAction(text);
    m_menu[command] = a;
    // The picture is only remembered here; refreshCommandStates shows it while the entry is
    // enabled and removes it otherwise.
    if (!picture.isEmpty())
        m_pictures[command] = picture;
    return a;
}

void MainWindow::buildMenus()
{
    Program& p = m_program;
    QMenu* display = menuBar()->addMenu(p.qtext(TextId::MenuDisplay));
    addMenuEntry(display, Command::ViewInterface, p.qtext(TextId::MenuViewInterface), picture::Compass);
    addMenuEntry(display, Command::MonitorNmea, p.qtext(TextId::MenuMonitorNmea), picture::Nmea);
    display->addSeparator();
    addMenuEntry(display, Command::TuneLog, p.qtext(TextId::MenuTuneLog));
    display->addSeparator();
    addMenuEntry(display, Command::CloseWindow, p.qtext(TextId::MenuCloseWindow));
    addMenuEntry(display, Command::Restore, p.qtext(TextId::MenuRestore))->setShortcut(Qt::Key_F8);
    display->addSeparator();
    addMenuEntry(display, Command::Exit, p.qtext(TextId::MenuExit));

    QMenu* parameters = menuBar()->addMenu("Parameters");
    addMenuEntry(parameters, Command::TuneParameters, p.qtext(TextId::MenuTuneParameters), picture::Properties);

    QMenu* diagnostics = menuBar()->addMenu(p.qtext(TextId::MenuDiagnostics));
    addMenuEntry(diagnostics, Command::Options, p.qtext(TextId::MenuOptions));
    addMenuEntry(diagnostics, Command::ZReference, p.qtext(TextId::MenuZReference), picture::ZReference);
    addMenuEntry(diagnostics, Command::Calibration, p.qtext(TextId::MenuCalibration), picture::Magnet);
    diagnostics->addSeparator();
    addMenuEntry(diagnostics, Command::ForceReset, p.qtext(TextId::MenuForceReset), picture::Reset);
    // Strobe Mode and Capture are checkable; their checks show the operating mode and capture
    // state through showOperatingMode and showCapture.
    QAction* strobe = addMenuEntry(diagnostics, Command::StrobeMode, p.qtext(TextId::MenuStrobeMode));
    strobe->setCheckable(true);
    strobe->setShortcut(Qt::Key_F2);
    QAction* capture = addMenuEntry(diagnostics, Command::Capture, p.qtext(TextId::MenuCapture));
    capture->setCheckable(true);
    capture->setShortcut(Qt::Key_F3);
    diagnostics->addSeparator();
    addMenuEntry(diagnostics, Command::Connect, p.qtext(TextId::MenuConnect));
    // Kept so refreshCommandStates can hide it together with the Connect entry.
    m_diagnosticsSeparator = diagnostics->addSeparator();
    addMenuEntry(diagnostics, Command::ViewLog, p.qtext(TextId::MenuViewLog), picture::Log);
    addMenuEntry(diagnostics, Command::Extended, p.qtext(TextId::MenuExtended));

    m_windowMenu = menuBar()->addMenu(p.qtext(TextId::MenuWindow));
    addMenuEntry(m_windowMenu, Command::Cascade, p.qtext(TextId::MenuCascade));
    addMenuEntry(m_windowMenu, Command::Tile, p.qtext(TextId::MenuTile));
    addMenuEntry(m_windowMenu, Command::ArrangeIcons, p.qtext(TextId::MenuArrangeIcons));

    QMenu* help = menuBar()->addMenu(p.qtext(TextId::MenuHelp));
    // Help entries get fixed icons, not m_pictures ones, and are not among the commands
    // refreshCommandStates enables, so their icons stay.
    addMenuEntry(help, Command::HelpContents, p.qtext(TextId::MenuHelpContents))->setIcon(IconSet::menuPicture(picture::Help));
    addMenuEntry(help, Command::HelpSearch, p.qtext(TextId::MenuHelpSearch))->setIcon(IconSet::menuPicture(picture::Search));
    addMenuEntry(help, Command::HelpHowTo, p.qtext(TextId::MenuHelpHowTo));
    help->addSeparator();
    addMenuEntry(help, Command::About, p.qtext(TextId::MenuAbout) + " " + p.qtext(TextId::ProgramName));
}

QAction* MainWindow::addToolButton(Command command, const QString& key, TextId caption, TextId tooltip,
                                   const QString& image)
{
    QAction* a = m_toolbar->addAction(m_program.qtext(caption));
    a->setObjectName(key);
    a->setToolTip(m_program.qtext(tooltip));
    // The action is stored before setToolImage, which looks it up in m_tools and would set no icon
    // otherwise.
    m_tools[command] = a;
    setToolImage(command, image);
    return a;
}

void MainWindow::setToolImage(Command command, const QString& image)
{
    if (QAction* a = toolAction(command)) {
        a->setIcon(IconSet::toolbarImage(image));
        // The image name is kept so toolImage can report which picture a button shows.
        m_images[command] = image;
    }
}

QString MainWindow::toolImage(Command command) const
{
    const auto it = m_images.find(command);
    // An empty string for a command with no tool button.
    return it == m_images.end() ? QString() : it->second;
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar("Toolbar");
    m_toolbar->setObjectName("Toolbar");
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    addToolButton(Command::ViewInterface, "Compass", TextId::ToolInterface, TextId::ToolInterfaceTip, image::Compass);
    addToolButton(Command::MonitorNmea, "NMEA", TextId::ToolNmea, TextId::ToolNmeaTip, image::Nmea);
    addToolButton(Command::ViewLog, "Log", TextId::ToolLog, TextId::ToolLogTip, image::Log);
    m_toolbar->addSeparator();
    addToolButton(Command::TuneParameters, "Settings", TextId::ToolTune, TextId::ToolTuneTip, image::Properties);
    m_toolbar->addSeparator();
    addToolButton(Command::ForceReset, "Reset", TextId::ToolReset, TextId::ToolResetTip, image::Reset);
    addToolButton(Command::StrobeMode, "Mode", TextId::ToolMode, TextId::ToolModeTip, image::Run);
    addToolButton(Command::Capture, "Record", TextId::ToolCapture, TextId::ToolCaptureTip, image::Off);
    // Kept, like the Diagnostics separator, to hide with the Connect button.
    m_tempSep = m_toolbar->addSeparator();
    m_tempSep->setObjectName("TempSep");
    addToolButton(Command::Connect, "Connect", TextId::ToolConnect, TextId::ToolConnectTip, image::Connect);
    m_toolbar->addSeparator();
    addToolButton(Command::HelpContents, "Help", TextId::ToolHelp, TextId::ToolHelpTip, image::Help);

    // The break puts the status bands on their own row below the buttons.
    addToolBarBreak();
    m_bandBar = addToolBar("Bands");
    m_bandBar->setObjectName("Bands");
    m_bandBar->setMovable(false);
    // The bands are textured only on screens the program reports as high colour.
    m_bands = new StatusBands(m_program.hiColor(), m_bandBar);
    m_bandBar->addWidget(m_bands);
}

void MainWindow::wire()
{
    // Menu and tool actions of the same command both end in run; the command is captured by value
    // so each lambda keeps its own.
    for (const auto& [command, action] : m_menu)
        connect(action, &QAction::triggered, this, [this, c = command] { run(c); });
    for (const auto& [command, action] : m_tools)
        connect(action, &QAction::triggered, this, [this, c = command] { run(c); });
    // The window list is rebuilt every time the menu opens, so it matches the current sub-windows.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);
    // Activating a sub-window changes childActive, so command states are recomputed.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { refreshCommandStates(); });
}

void MainWindow::run(Command command)
{
    // Strobe Mode and Capture keep the notice: they run from the keyboard while reading it.
    if (command != Command::StrobeMode && command != Command::Capture)
        m_program.closeNotice();
    ChildWindows& children = m_program.children();
    switch (command) {
    case Command::ViewInterface: children.open(ChildKind::LiveDisplay); break;
    case Command::MonitorNmea: children.open(ChildKind::NmeaMonitor); break;
    case Command::TuneLog: children.open(ChildKind::TuneLog); break;
    case Command::CloseWindow:
        // Closes the active sub-window; nothing happens when there is none.
        if (QMdiSubWindow* sub = m_area->activeSubWindow())
            sub->close();
        break;
    case Command::Restore: restoreDefaultWindow(); break;
    case Command::Exit: close(); break;
    case Command::TuneParameters: children.open(ChildKind::Tune); break;
    case Command::Options: children.open(ChildKind::CaptureOptions); break;
    case Command::ZReference: children.open(ChildKind::ZReference); break;
    case Command::Calibration: children.open(ChildKind::Calibration); break;
    // The reset goes to the unit currently selected in the program state.
    case Command::ForceReset: m_program.link().forceReset(m_program.state().currentUnit); break;
    case Command::StrobeMode: toggleOperatingMode(); break;
    case Command::Capture: captureCommand(); break;
    case Command::Connect: m_program.connectCommand(); break;
    case Command::ViewLog: children.open(ChildKind::CommLog); break;
    case Command::Extended: children.open(ChildKind::Extended); break;
    case Command::Cascade: m_area->cascadeSubWindows(); break;
    case Command::Tile: tileHorizontally(); break;
    case Command::ArrangeIcons: arrangeIcons(); break;
    case Command::HelpContents:
    case Command::HelpSearch:
    case Command::HelpHowTo: openHelp(command); break;
    case Command::About: showAbout(); break;
    }
}

QAction* MainWindow::menuAction(Command command) const
{
    const auto it = m_menu.find(command);
    return it == m_menu.end() ? nullptr : it->second;
}

QAction* MainWindow::toolAction(Command command) const
{
    const auto it = m_tools.find(command);
    return it == m_tools.end() ? nullptr : it->second;
}

void MainWindow::load()
{
    Program& p = m_program;
    // Registered in the program's set of open windows; closeEvent and the destructor remove it
    // again.
    p.state().windows.add(kWinMain);
    setWindowTitle(p.qtext(TextId::ProgramName));
    setWindowIcon(IconSet::programIcon());
    // A tune log that fails to open is reported as a warning with its path, or with an empty path
    // when there is no tune log object; loading goes on.
    if (!p.openTuneLog())
        p.messages().report(TextId::LogCreateFailed, p.tuneLog() ? p.tuneLog()->path().string() : std::string(), ReportKind::Warning);
    // The log windows collect lines from the start, hidden until asked for.
    p.children().loadHidden(ChildKind::CommLog);
    p.children().loadHidden(ChildKind::TuneLog);
    // Subscribed before the first showCapture, so the marks start from the current capture state
    // and later changes arrive through captureStateChanged.
    p.captureControl().addObserver(this);
    showCapture(p.captureControl().isCapturing());
    restorePlacement();
    // Twips are converted at this window's vertical logical DPI.
    const int minHeight = twipsToPixels(kToolbarMinHeightTwips, logicalDpiY());
    m_toolbar->setMinimumHeight(std::max(minHeight, m_toolbar->sizeHint().height()));
    refreshCommandStates();
    const UnitState& unit = p.currentUnit().state;
    // The notice shows the unit's ID string only when the unit is connected and has one; otherwise
    // it shows the not-connected text.
    if (unit.connected && !unit.idString.empty())
        p.showNotice(unit.idString);
    else
        p.showNotice(p.text(TextId::NotConnected));
}

CommandInputs MainWindow::commandInputs() const
{
    Program& p = m_program;
    CommandInputs in;
    const UnitState& unit = p.currentUnit().state;
    in.connected = unit.connected;
    in.operatingMode = unit.operatingMode;
    in.extPropertiesPresent = !p.extProperties().empty();
    in.accessLevel = p.settings().accessLevel;
    in.altNameMode = p.state().altNameMode;
    in.linkUp = p.link().isUp();
    in.commLogOpen = p.commLog().isOpen();
    in.childActive = m_area->activeSubWindow() != nullptr;
    in.captureOn = p.capture().captureOn;
    // Held while the connect-hold count is above zero.
    in.connectHeld = p.state().connectHolds > 0;
    return in;
}

void MainWindow::refreshCommandStates()
{
    // Skipped while closing, when activation signals from closing sub-windows would otherwise
    // refresh a frame that is going away.
    if (m_closing)
        return;
    const CommandStates s = computeCommandStates(commandInputs());
    // The window commands (Close Window, Restore, Cascade, Tile, Arrange Icons) all follow
    // closeWindow.
    const std::pair<Command, bool> enabled[] = {
        {Command::ViewInterface, s.viewInterface}, {Command::MonitorNmea, s.monitorNmea},
        {Command::TuneParameters, s.tuneParameters}, {Command::ZReference, s.zReference},
        {Command::Calibration, s.calibration},     {Command::ForceReset, s.forceReset},
        {Command::StrobeMode, s.strobeMode},       {Command::Capture, s.capture},
        {Command::Extended, s.extendedEnabled},    {Command::Connect, s.connectEnabled},
        {Command::ViewLog, s.viewLog},             {Command::CloseWindow, s.closeWindow},
        {Command::Restore, s.closeWindow},         {Command::Cascade, s.closeWindow},
        {Command::Tile, s.closeWindow},            {Command::ArrangeIcons, s.closeWindow},
    };
    for (const auto& [command, on] : enabled) {
        if (QAction* a = menuAction(command))
            a->setEnabled(on);
        if (QAction* a = toolAction(command))
            a->setEnabled(on);
        // Menu pictures show only beside available entries.
        const auto pic = m_pictures.find(command);
        // Pictures are only stored through addMenuEntry, so the menu action looked up here always
        // exists.
        if (pic != m_pictures.end())
            menuAction(command)->setIcon(on ? IconSet::menuPicture(pic->second) : QIcon());
    }
    // Children get the same states, so their own controls agree with the frame's.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (auto* child = qobject_cast<ChildWindow*>(sub->widget()))
            child->commandStatesChanged(s);
    menuAction(Command::Extended)->setVisible(s.extendedVisible);
    menuAction(Command::Connect)->setVisible(s.connectVisible);
    toolAction(Command::Connect)->setVisible(s.connectVisible);
    m_diagnosticsSeparator->setVisible(s.connectVisible);
    m_tempSep->setVisible(s.connectVisible);
    showOperatingMode();

    const StatusLabels labels{m_program.text(TextId::CompassIdLabel), m_program.text(TextId::PortLabel), m_program.text(TextId::BaudRateLabel), m_program.text(TextId::UnitIdLabel),
                              m_program.text(TextId::AnglesLabel), m_program.text(TextId::Degrees), m_program.text(TextId::Mils)};
    // The bands get port 0 when the link has no control for the current unit.
    const tarsel::ITarselControl* control = m_program.link().control(m_program.state().currentUnit);
    m_bands->show(computeStatusBands(m_program.currentUnit(), control ? control->CommPort() : 0, labels));
}

void MainWindow::showOperatingMode()
{
    // A checked entry and the Sample picture mean the unit is stopped; any other mode shows the
    // Run picture.
    const bool stop = m_program.currentUnit().state.operatingMode == kModeStop;
    menuAction(Command::StrobeMode)->setChecked(stop);
    setToolImage(Command::StrobeMode, stop ? image::Sample : image::Run);
}

void MainWindow::showCapture(bool on)
{
    // Under the guard, captureCommand returns at once if it is reached while the marks are being
    // set.
    UpdatingControls guard(m_program.state());
    menuAction(Command::Capture)->setChecked(on);
    setToolImage(Command::Capture, on ? image::On : image::Off);
}

void MainWindow::captureStateChanged(bool on)
{
    showCapture(on);
}

void MainWindow::toggleOperatingMode()
{
    Program& p = m_program;
    UnitState& unit = p.currentUnit().state;
    // Under updatingControls only the marks are refreshed; no mode is written to the unit.
    if (!p.state().updatingControls) {
        // Stop becomes Run; any other mode becomes Stop.
        const int wanted = unit.operatingMode == kModeStop ? kModeRun : kModeStop;
        p.link().writeOperatingMode(p.state().currentUnit, wanted);
    }
    showOperatingMode();
    // The tune window follows the mode and logs the change.
    if (p.state().windows.has(kWinTune) && p.tuneLog()) {
        const bool run = unit.operatingMode == kModeRun;
        p.tuneLog()->write(p.text(TextId::OutputMode), p.text(run ? TextId::ModeStop : TextId::ModeRun), p.text(run ? TextId::ModeRun : TextId::ModeStop),
                           std::chrono::system_clock::now(), "", true);
    }
}

void MainWindow::captureCommand()
{
    Program& p = m_program;
    if (p.state().updatingControls)
        return;
    // Toggles: starting may fail (nothing to capture, files refused), and the
    // mark then stays clear.
    const bool wantOn = !p.capture().captureOn;
    // Stays false after a stop, and after a start that failed.
    bool on = false;
    if (wantOn)
        on = p.captureControl().startCapture();
    else
        p.captureControl().stopCapture();
    showCapture(on);
}

void MainWindow::restoreDefaultWindow()
{
    // Only the active child returns to its default placement; with none active nothing happens.
    if (ChildWindow* w = m_program.children().active())
        w->restoreDefaultPlacement();
}

void MainWindow::tileHorizontally()
{
    // One above the other, each the full width of the client area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (!sub->isMinimized() && sub->isVisible())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    const QSize area = m_area->viewport()->size();
    const int height = area.height() / static_cast<int>(windows.size());
    int y = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        sub->setGeometry(0, y, area.width(), height);
        y += height;
    }
}

void MainWindow::arrangeIcons()
{
    // Minimised windows in a row along the bottom edge.
    const QSize area = m_area->viewport()->size();
    // Each minimised window goes to the right of the previous one, bottom-aligned; the row does
    // not wrap onto a new line.
    int x = 0;
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        sub->move(x, area.height() - size.height());
        x += size.width();
    }
}

void MainWindow::showAbout()
{
    // Modal: exec returns only when the dialog closes.
    AboutDialog about(m_program, this);
    about.exec();
}

void MainWindow::openHelp()
{
    QMdiSubWindow* sub = m_area->activeSubWindow();
    // The active child's own help is used only when help exists and is installed; otherwise, or
    // with no active child, the contents open.
    if (sub && sub->widget() && m_program.help() && m_program.help()->installed()) {
        if (auto* child = qobject_cast<ChildWindow*>(sub->widget()))
            child->showHelp();
        else
            suite_help::showContextHelp(sub->widget());
        return;
    }
    openHelp(Command::HelpContents);
}

void MainWindow::openHelp(Command command)
{
    // A help that is not installed says so through the program's messages.
    suite_help::Help* help = m_program.help();
    // With no help object at all, nothing opens.
    if (!help)
        return;
    if (command == Command::HelpSearch)
        help->showIndex();
    else if (command == Command::HelpHowTo)
        help->showHowToUse();
    else
        help->showContents();
}

void MainWindow::rebuildWindowMenu()
{
    // Removes the entries of the previous opening, including the separator, before listing the
    // windows again.
    for (QAction* a : m_windowEntries) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowEntries.clear();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (!sub->isHidden())
            windows.append(sub);
    // With no shown sub-window, the menu keeps just its three arrange commands and no separator.
    if (windows.isEmpty())
        return;
    m_windowEntries.push_back(m_windowMenu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        // Numbered from 1 with mnemonics: the second window reads "&2" and its title, so pressing
        // 2 in the open menu picks it.
        QAction* a = m_windowMenu->addAction(QString("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_area->activeSubWindow());
        // Picking an entry activates that sub-window and restores it if it was minimised.
        connect(a, &QAction::triggered, this, [this, sub] {
            m_area->setActiveSubWindow(sub);
            if (sub->isMinimized())
                sub->showNormal();
        });
        m_windowEntries.push_back(a);
    }
}

void MainWindow::restorePlacement()
{
    if (auto placement = readPlacement(m_program.config(), kWinMain)) {
        // A saved placement wins; a width or height of zero or less keeps the current geometry but
        // still applies the saved state.
        if (placement->width() > 0 && placement->height() > 0)
            setGeometry(placement->left, placement->top, placement->width(), placement->height());
        if (placement->state == WindowState::Maximised)
            setWindowState(Qt::WindowMaximized);
        else if (placement->state == WindowState::Minimised)
            setWindowState(Qt::WindowMinimized);
        return;
    }
    // First start: the whole screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

void MainWindow::savePlacement()
{
    WindowPlacement p;
    p.state = isMinimized() ? WindowState::Minimised : isMaximized() ? WindowState::Maximised : WindowState::Normal;
    p.showCommand = showCommandFor(p.state);
    // Minimised or maximised windows save their normal geometry, so the size from before is
    // restored.
    const QRect r = p.state == WindowState::Normal ? geometry() : normalGeometry();
    p.left = r.left();
    p.top = r.top();
    // Right and bottom are one past the last pixel: a window at left 100 and 800 wide stores right
    // 900.
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    writePlacement(m_program.config(), kWinMain, p);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Set first, so the activations caused by closing children do not refresh the commands.
    m_closing = true;
    m_program.closeNotice();
    // Children unload first, each saving its own placement. One that
    // refuses (a calibration whose user chose to go on) keeps the program.
    m_area->closeAllSubWindows();
    // A child that asked and was told Cancel keeps the program open (a
    // window that only hides on close is not asking).
    const auto stillOpen = [](QMdiSubWindow* sub) {
        const auto* w = qobject_cast<ChildWindow*>(sub->widget());
        return w && !w->unloaded() && sub->isVisible();
    };
    const QList<QMdiSubWindow*> children = m_area->subWindowList();
    if (std::any_of(children.begin(), children.end(), stillOpen)) {
        // The close is called off: refreshes resume and the frame stays open.
        m_closing = false;
        event->ignore();
        return;
    }
    // Placement is saved only once the close is certain; the window then leaves the open set and
    // the program shuts down.
    savePlacement();
    m_program.state().windows.remove(kWinMain);
    event->accept();
    m_program.shutdown();
}

}  // namespace vantor
