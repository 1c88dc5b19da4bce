/*
 * Builds the main window as a view over CompassHost. Each menu item and toolbar button maps to a
 * Command. run() dispatches the Command, mostly to a host call, and then calls stateChanged(),
 * which rebuilds the title, the status-bar panes and every action's enabled and checked state from
 * the host. The host calls back through the HostView methods with new lines, attitudes, version
 * changes and dialog requests. The Status View and plot docks start hidden, and the Nav Console is
 * a separate window created on demand and tracked by a QPointer. m_closing stops dock hides and
 * console destruction during shutdown from reporting back to the host.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "suite_help/help.h"
#include "suite_help/topics.h"
#include "ui/attitude_plot.h"
#include "ui/message_list_view.h"
#include "ui/nav_console.h"
#include "ui/port_dialog.h"
#include "ui/settings_dialogs.h"

namespace orbisk {

namespace help_topic = suite_help::topic::orbisk;

namespace {
// Bounds applied in chooseFont to point-sized fonts only.
constexpr int kMinFontPoints = 8;
constexpr int kMaxFontPoints = 20;
}  // namespace

MainWindow::MainWindow(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model)
    : m_host(host), m_model(std::move(model)), m_list(new MessageListView(host.list(), this)),
      m_statusView(new StatusViewWidget(this)), m_statusDock(new QDockWidget("Status", this)),
      m_plot(new AttitudePlot(this)), m_plotDock(new QDockWidget("Plot", this)), m_font(QApplication::font())
{
    setObjectName("orbiskMain");
    // Context ids let the help system open the page for the widget in focus.
    suite_help::setContextId(this, help_topic::kMainWindow);
    suite_help::setContextId(m_statusDock, help_topic::kStatusView);
    suite_help::setContextId(m_plotDock, help_topic::kPlot);
    setCentralWidget(m_list);
    m_statusDock->setObjectName("statusDock");
    m_statusDock->setWidget(m_statusView);
    m_statusDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, m_statusDock);
    // Both docks start hidden; the check marks follow from the host's state in stateChanged.
    m_statusDock->hide();
    m_plotDock->setObjectName("plotDock");
    m_plotDock->setWidget(m_plot);
    m_plotDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, m_plotDock);
    m_plotDock->hide();

    // Order matters: buildToolbar copies status tips and checkability from the menu actions, and
    // stateChanged needs the actions, the toolbar and the status-bar panes to exist.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    setDisplayFont(m_font);
    wire();
    // The host is given this view before stateChanged, so the first refresh reads a host that
    // already knows its window.
    m_host.setView(this);
    stateChanged();
    resize(1100, 720);
}

MainWindow::~MainWindow()
{
    // The children go after this body, when this is no MainWindow any more:
    // nothing they signal may reach it then.
    m_closing = true;
    for (QObject* child : std::initializer_list<QObject*>{m_statusDock, m_plotDock, m_list})
        child->disconnect(this);
    // After this, the host has no view to call into.
    m_host.setView(nullptr);
    // A console that already closed has made the QPointer null, and deleting null does nothing.
    delete m_navConsole.data();
}

QAction* MainWindow::add(QMenu* menu, Command command, const QString& text, const QString& prompt)
{
    auto* a = menu->addAction(text);
    if (!prompt.isEmpty())
        a->setStatusTip(prompt);
    // Keyed by Command, so action() and stateChanged find the menu item; action() uses at() and
    // throws for a command that was never added.
    m_actions[command] = a;
    // The command is captured by value, so each action runs its own command through run().
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    return a;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    add(file, Command::ComPort, "&COM Port", "Choose the serial port of the module.");
    QMenu* log = file->addMenu("&Log File");
    add(log, Command::LogOpen, "&Open", "Open a file to log the attitude to.");
    add(log, Command::LogClose, "&Close", "Close the log file.");
    add(log, Command::LogBump, "&Bump", "Close the log file and go on in the next one.");
    file->addSeparator();
    add(file, Command::Exit, "E&xit");

    QMenu* view = menuBar()->addMenu("&View");
    add(view, Command::Toolbar, "&Toolbar")->setCheckable(true);
    add(view, Command::StatusBar, "Status &Bar")->setCheckable(true);
    add(view, Command::StatusView, "Status &View", "Azimuth, pitch and roll as text.")->setCheckable(true);
    add(view, Command::NavConsole, "&Nav Console", "Graphic display of azimuth, pitch, and roll")->setCheckable(true);
    add(view, Command::Plot, "&Plot", "Azimuth, pitch and roll over the last minutes.")->setCheckable(true);
    add(view, Command::Font, "&Font", "Font of the message list and the Status View.");

    QMenu* compass = menuBar()->addMenu("&Compass");
    add(compass, Command::SerialNo, "&Serial No", "Ask the module for its version and serial number.")
        ->setCheckable(true);
    add(compass, Command::Initialize, "&Initialize", "Read and change declination, offsets and orientation rate.");
    add(compass, Command::ResetModule, "&Reset Module", "Restart the module.");
    add(compass, Command::SelfTest, "Self &Test", "Ask the module to test itself.");
    add(compass, Command::StartupDefaults, "Start-Up &Defaults", "Values the module loads at power-up.");
    add(compass, Command::MagDecl, "&Mag Decl (WMM)", "Magnetic declination from the World Magnetic Model.");
    QMenu* baud = compass->addMenu("&Baud Rate");
    // The group makes the four baud items exclusive; which one is checked is set again by
    // stateChanged from the host's baud.
    m_baudGroup = new QActionGroup(this);
    for (const auto& [command, text] : {std::pair{Command::Baud4800, "&4800"}, {Command::Baud9600, "&9600"},
                                        {Command::Baud19200, "&19200"}, {Command::Baud38400, "&38400"}}) {
        QAction* a = add(baud, command, text);
        a->setCheckable(true);
        m_baudGroup->addAction(a);
    }

    QMenu* comp = menuBar()->addMenu("C&ompensate");
    add(comp, Command::CompStatus, "S&tatus", "Gets vehicle calibration status.");
    add(comp, Command::CompStart, "&Start", "Start vehicle magnetic anomaly correction routine.");
    add(comp, Command::CompAbort, "&Abort", "Abort the vehicla magnetic compensation routine.");
    add(comp, Command::CompRevert, "&Revert", "Restores factory calibration.");

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, Command::HelpContents, "&Contents", "Orbisk's help.");
    add(help, Command::HelpSearch, "&Search for Help on...", "Find a help page by a keyword.");
    add(help, Command::HelpHowTo, "&How to Use Help", "How the help window works.");
    help->addSeparator();
    add(help, Command::About, "&About Orbisk...");
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar("Toolbar");
    m_toolbar->setObjectName("toolbar");
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Relies on buildMenus having made the command's menu action, whose status tip and
    // checkability the button copies so both behave alike.
    auto tool = [this](Command command, const QString& text, QStyle::StandardPixmap icon) {
        QAction* a = m_toolbar->addAction(style()->standardIcon(icon), text);
        a->setStatusTip(m_actions[command]->statusTip());
        a->setCheckable(m_actions[command]->isCheckable());
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        // Only these six commands get buttons; toolAction returns null for the rest.
        m_tools[command] = a;
    };
    tool(Command::ComPort, "COM Port", QStyle::SP_DriveNetIcon);
    m_toolbar->addSeparator();
    tool(Command::Initialize, "Initialize", QStyle::SP_BrowserReload);
    m_toolbar->addSeparator();
    tool(Command::LogOpen, "Log Open", QStyle::SP_DialogOpenButton);
    tool(Command::LogBump, "Log Bump", QStyle::SP_ArrowForward);
    m_toolbar->addSeparator();
    tool(Command::NavConsole, "Nav Console", QStyle::SP_ComputerIcon);
    m_toolbar->addSeparator();
    tool(Command::StatusView, "Status View", QStyle::SP_FileDialogDetailedView);
}

void MainWindow::buildStatusBar()
{
    // A width of 0 sets no minimum, so the pane sizes to its text.
    auto pane = [this](const char* name, int width) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            label->setMinimumWidth(width);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    // Stretch 1 lets the Ready label take the spare width and pushes the permanent panes to the
    // right.
    statusBar()->addWidget(new QLabel("Ready", this), 1);
    m_loggingPane = pane("loggingPane", 165);
    m_versionPane = pane("versionPane", 250);
    m_portPane = pane("portPane", 0);
    m_lostPane = pane("lostPane", 0);
    m_lostPane->setToolTip("Messages the window did not take from the module in time");
}

NavConsole* MainWindow::navConsole() const { return m_navConsole.data(); }

QAction* MainWindow::toolAction(Command command) const
{
    const auto it = m_tools.find(command);
    // find rather than at, since most commands have no button.
    return it == m_tools.end() ? nullptr : it->second;
}

void MainWindow::wire()
{
    // Host start-up waits for the list's first paint and then goes through a zero-delay timer, so
    // it runs after that paint returns and the window is already on screen.
    connect(m_list, &MessageListView::firstPainted, this,
            [this] { QTimer::singleShot(0, this, [this] { m_host.startUp(); }); });
    connect(m_statusDock, &QDockWidget::visibilityChanged, this, [this](bool) {
        // Reports a close only when the dock itself is hidden, as by its close button, and never
        // while the window is closing.
        if (!m_closing && m_statusDock->isHidden())
            m_host.setStatusViewShown(false);
    });
    connect(m_plotDock, &QDockWidget::visibilityChanged, this, [this](bool) {
        if (!m_closing && m_plotDock->isHidden())
            m_host.setPlotShown(false);
    });
}

void MainWindow::run(Command command)
{
    switch (command) {
    case Command::ComPort: m_host.portDialog(); break;
    case Command::LogOpen: m_host.logOpen(); break;
    case Command::LogClose: m_host.logClose(); break;
    case Command::LogBump: m_host.logBump(); break;
    case Command::Exit: close(); break;
    case Command::Toolbar: m_toolbar->setVisible(!m_toolbar->isVisible()); break;
    case Command::StatusBar: statusBar()->setVisible(!statusBar()->isVisible()); break;
    // isHidden gives the new state: a hidden dock is shown, a shown one hidden.
    case Command::StatusView: setStatusViewShown(m_statusDock->isHidden()); break;
    // A null QPointer means no console is open, so this opens one; otherwise it closes it.
    case Command::NavConsole: setNavConsoleShown(!m_navConsole); break;
    case Command::Plot:
        // The dock is toggled first, and the host is then told the state it actually has.
        m_plotDock->setVisible(m_plotDock->isHidden());
        m_host.setPlotShown(!m_plotDock->isHidden());
        break;
    case Command::Font: chooseFont(); break;
    case Command::SerialNo: m_host.requestSerialNumber(); break;
    case Command::Initialize: m_host.initialize(); break;
    case Command::ResetModule: m_host.resetModule(); break;
    case Command::SelfTest: m_host.selfTest(); break;
    case Command::StartupDefaults: openStartupDefaults(); break;
    case Command::MagDecl: openWmm(); break;
    case Command::Baud4800: m_host.setBaud(4800); break;
    case Command::Baud9600: m_host.setBaud(9600); break;
    case Command::Baud19200: m_host.setBaud(19200); break;
    case Command::Baud38400: m_host.setBaud(38400); break;
    case Command::CompStatus: m_host.compensationStatus(); break;
    case Command::CompStart: openCompensation(); break;
    case Command::CompAbort: m_host.compensationAbort(); break;
    case Command::CompRevert: m_host.compensationRevert(); break;
    case Command::HelpContents:
    case Command::HelpSearch:
    case Command::HelpHowTo: openHelp(command); break;
    case Command::About: showAbout(); break;
    }
    // Every command ends with a refresh; for the modal dialogs this runs only after exec returns.
    stateChanged();
}

// ---- what the host tells the window

void MainWindow::stateChanged()
{
    setWindowTitle(QString::fromStdString(titleText(m_host.version())));
    m_loggingPane->setText(QString::fromStdString(loggingPaneText(m_host.log().isOpen(), m_host.log().fileName())));
    m_versionPane->setText(QString::fromStdString(versionPaneText(m_host.version())));
    m_portPane->setText(QString::fromStdString(portPaneText(m_host.port())));
    m_lostPane->setText(QString::fromStdString(lostPaneText(m_host.lostMessages())));

    // Enabled and checked states come from the host's inputs, so the window keeps none of its own.
    const CommandStates s = computeCommandStates(m_host.commandInputs());
    auto apply = [this](Command command, bool enabled, std::optional<bool> checked = std::nullopt) {
        // Each state goes to the menu item and, if there is one, to the toolbar button; with no
        // checked value the check mark is left as it is.
        for (QAction* a : {m_actions.at(command), toolAction(command)}) {
            if (!a)
                continue;
            a->setEnabled(enabled);
            if (checked)
                a->setChecked(*checked);
        }
    };
    apply(Command::LogClose, s.logClose);
    apply(Command::LogBump, s.logBump);
    apply(Command::StatusView, s.statusViewEnabled, s.statusViewChecked);
    // A console that is open stays enabled even when opening is not allowed, so it can still be
    // closed.
    apply(Command::NavConsole, s.navConsoleEnabled || s.navConsoleChecked, s.navConsoleChecked);
    apply(Command::Plot, true, s.plotChecked);
    apply(Command::SerialNo, s.serialNoEnabled, s.serialNoChecked);
    for (Command c : {Command::Initialize, Command::ResetModule})
        apply(c, s.initialize);
    apply(Command::StartupDefaults, s.startupDefaults);
    for (Command c : {Command::CompStatus, Command::CompStart, Command::CompAbort, Command::CompRevert})
        apply(c, s.compensate);
    // isVisibleTo(this) follows the toolbar's own flag, which stays right before the window is
    // shown or while it is hidden.
    apply(Command::Toolbar, true, m_toolbar->isVisibleTo(this));
    apply(Command::StatusBar, true, statusBar()->isVisibleTo(this));
    // Exactly one baud item is checked when baudChecked matches one of the four rates, and none
    // otherwise.
    apply(Command::Baud4800, true, s.baudChecked == 4800);
    apply(Command::Baud9600, true, s.baudChecked == 9600);
    apply(Command::Baud19200, true, s.baudChecked == 19200);
    apply(Command::Baud38400, true, s.baudChecked == 38400);
}

void MainWindow::lineAdded() { m_list->lineAdded(); }

void MainWindow::attitudeShown(const Attitude& a)
{
    // The console exists only while it is open.
    if (m_navConsole)
        m_navConsole->showAttitude(a.azimuth, a.pitch, a.roll);
    m_statusView->showAttitude(a.azimuth, a.pitch, a.roll);
    // The plot is always fed and decides on its own whether to draw.
    m_plot->addAttitude(a.azimuth, a.pitch, a.roll);
}

void MainWindow::statusViewBlanked() { m_statusView->blank(); }

void MainWindow::versionShown()
{
    // A shown Status View is closed and opened again with the new version.
    if (!m_statusDock->isHidden()) {
        m_statusDock->hide();
        m_statusDock->show();
        // Hiding the dock may already have told the host that the view closed, through the
        // visibilityChanged handler, so the host is told it is shown again.
        m_host.setStatusViewShown(true);
    }
}

void MainWindow::runPortDialog()
{
    PortDialog dialog(m_host, this);
    dialog.run();
}

void MainWindow::postInitialValues(const InitialValues& values)
{
    // Opened from the event loop rather than inside the host's call; the values are copied into
    // the lambda and outlive the caller's argument.
    QTimer::singleShot(0, this, [this, values] { openInitialValues(values); });
}

std::optional<std::filesystem::path> MainWindow::chooseLogFile(const std::filesystem::path& directory,
                                                               const std::string& proposed)
{
    // A chooser set by setLogFileChooser replaces the dialog entirely.
    if (m_chooseLogFile)
        return m_chooseLogFile(directory, proposed);
    QFileDialog dialog(this, "Open Logging File", QString::fromStdString(directory.string()));
    suite_help::setContextId(&dialog, help_topic::kLogFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile with AcceptOpen accepts an existing file or a new name.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"Compass log files (Compass*.dta)", "All files (*)"});
    dialog.selectFile(QString::fromStdString(proposed));
    dialog.setLabelText(QFileDialog::Accept, "&Open");
    // Cancelling, or accepting with nothing selected, gives nullopt and no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

// ---- the window's own commands

void MainWindow::setStatusViewShown(bool shown)
{
    m_statusDock->setVisible(shown);
    m_host.setStatusViewShown(shown);
}

void MainWindow::setNavConsoleShown(bool shown)
{
    if (shown && !m_navConsole) {
        m_navConsole = new NavConsole(this);
        // Closing the console by its own window frame also reaches the host through destroyed,
        // except during shutdown.
        connect(m_navConsole, &QObject::destroyed, this, [this] {
            if (!m_closing)
                m_host.setNavConsoleShown(false);
        });
        // A new console starts from the last attitude instead of staying blank until the next one.
        if (const auto& a = m_host.shownAttitude())
            m_navConsole->showAttitude(a->azimuth, a->pitch, a->roll);
        m_navConsole->show();
    } else if (!shown && m_navConsole) {
        m_navConsole->close();  // deletes itself
    }
    // The host is told the requested state in every case, even when the console was already in it.
    m_host.setNavConsoleShown(shown);
}

void MainWindow::setDisplayFont(const QFont& font)
{
    m_font = font;
    m_list->setDisplayFont(font);
    m_statusView->setDisplayFont(font);
}

void MainWindow::chooseFont()
{
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, m_font, this, "Font",
                                        QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts |
                                            QFontDialog::NonScalableFonts);
    if (!ok)
        return;
    // A font sized in pixels reports a point size of -1 and is kept as is; 28 pt becomes 20 and 6
    // pt becomes 8.
    if (chosen.pointSize() > 0)
        chosen.setPointSize(std::clamp(chosen.pointSize(), kMinFontPoints, kMaxFontPoints));
    setDisplayFont(chosen);
}

void MainWindow::showAbout()
{
    m_host.messages().show({"About Orbisk", aboutVersionText(), MessageIcon::Information});
}

void MainWindow::openHelp(Command command)
{
    // A help file that is not installed says so through the program's messages.
    suite_help::Help* help = suite_help::Help::current();
    if (!help)
        return;
    if (command == Command::HelpSearch)
        help->showIndex();
    else if (command == Command::HelpHowTo)
        help->showHowToUse();
    else
        help->showContents();
}

void MainWindow::openStartupDefaults()
{
    StartupDefaultsDialog dialog(m_host, this);
    // Every dialog here is modal, lives on the stack and is gone when exec returns.
    dialog.exec();
}

void MainWindow::openCompensation()
{
    CompensationDialog dialog(m_host, this);
    dialog.exec();
}

void MainWindow::openWmm()
{
    WmmDialog dialog(m_host, m_model, this);
    dialog.exec();
}

void MainWindow::openInitialValues(const InitialValues& values)
{
    InitialValuesDialog dialog(m_host, values, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Set first, so the console deletion and dock changes that follow send nothing to the host.
    m_closing = true;
    m_host.exit();
    delete m_navConsole.data();
    // Closing is never refused.
    event->accept();
}

}  // namespace orbisk
