/*
 * Runs the program's start-up in a fixed order, and the later steps depend on the earlier ones.
 * The text store comes first, then the splash and its pause. Next come the fatal checks of the
 * store and the INI file, the hidden window, the comm log, the configuration and catalogue,
 * capture, the compass link and connection, and last the connection attempt and the main window. A
 * counter, m_busy, pairs busy-cursor pushes with pops, and every path that ends start-up clears
 * it. Notices go to a single NoticeWindow in the MDI area, or to the comm log while the intro
 * dialog is open. Shutdown can be called more than once, tears the services down and leaves the
 * actual exit to the hidden window's timer.
 */
#include "core/shell/program.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include "core/capture/capture_engine.h"
#include "core/config/text_util.h"
#include "platform/clock.h"
#include "platform/locations.h"
#include "platform/profile_file.h"
#include "tarsel/qt_dispatcher.h"
#include "core/shell/child_window.h"
#include "core/shell/hidden_window.h"
#include "core/shell/intro_dialog.h"
#include "core/shell/locale_text.h"
#include "core/shell/main_window.h"
#include "core/shell/notice_window.h"
#include "core/shell/qt_message_service.h"
#include "core/shell/splash_window.h"
#include "core/shell/version_info.h"
#include "suite_help/help.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"

namespace vantor {

namespace fs = std::filesystem;

// Fills only the four paths; the clock, messages, controls and exit hook stay null, so the
// constructor supplies its defaults, and the splash stays one second.
ProgramOptions ProgramOptions::forThisExecutable()
{
    ProgramOptions o;
    o.programDir = platform::shippedDataDir();
    o.baseName = platform::programBaseName();
    o.userConfigDir = platform::userConfigDir();
    o.dataDir = platform::userDataDir();
    return o;
}

Program::Program(ProgramOptions options) : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = &platform::Clock::system();
    // Message boxes are parented to the active modal dialog if there is one, else to the main
    // window, so a box asked during the intro dialog appears above it.
    if (!m_options.messages) {
        m_ownMessages = std::make_unique<QtMessageService>([this]() -> QWidget* {
            if (QWidget* modal = QApplication::activeModalWidget())
                return modal;
            return m_main ? static_cast<QWidget*>(m_main) : nullptr;
        });
        m_options.messages = m_ownMessages.get();
    }
    if (!m_options.controls)
        m_options.controls = loaderControlFactory();
    // This must follow the defaulting above, since Messages binds to the message service chosen
    // there.
    m_messages = std::make_unique<Messages>(*m_options.messages, m_store);
    m_dispatcher = std::make_unique<tarsel::QtDispatcher>(this);
    // The builders are moved into ChildWindows, leaving m_options.windows moved-from.
    m_children = std::make_unique<ChildWindows>(*this, std::move(m_options.windows));
}

Program::~Program()
{
    // Windows first: their unloading still uses the services below.
    m_help.reset();
    // The QPointers yield null for a window that is already gone, and deleting null does nothing.
    delete m_main.data();
    delete m_splash.data();
    m_link.reset();
    m_hidden.reset();
}

MainWindow* Program::mainWindow() const
{
    return m_main.data();
}

IntroDialog* Program::introDialog() const
{
    return m_intro.data();
}

bool Program::introOpen() const
{
    // m_intro is set only while runIntroDialog is in exec, so this is true only while the dialog
    // is up.
    return !m_intro.isNull();
}

QString Program::qtext(TextId id)
{
    return QString::fromStdString(text(id));
}

std::string Program::versionText() const
{
    // The minor part is padded to two digits with '0': major 2 and minor 5 give "2.05".
    return QString("%1.%2").arg(kVersionMajor).arg(kVersionMinor, 2, 10, QChar('0')).toStdString();
}

WindowServices Program::windowServices()
{
    // Dereferences the link, the configuration, the capture control and the comm log, which exist
    // only after start() built them; the tune log may be null.
    return {*this,           *m_messages,     *m_link,         m_state,         m_units,
            *m_config,       m_settings,      m_capture,       *m_captureControl, *m_commLog,
            m_tuneLog.get(), m_extCategories, m_extProperties};
}

void Program::setCaptureControl(std::unique_ptr<CaptureControl> control)
{
    m_captureControl = std::move(control);
    // Without a capture client, the link built in start() is not given one, and start() builds no
    // engine because a control is already set.
    m_captureClient = nullptr;
}

// ---- start-up -------------------------------------------------------------------

Program::StartResult Program::start()
{
    // The matching pops happen in showMainWindow, fatal or shutdown, each of which pops until the
    // count is zero.
    pushBusyCursor();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_hiColor = screen->depth() >= 16;  // 2^depth ≥ 65536 colours

    // The splash needs its texts before the store's check, so the store is read first.
    const fs::path storePath = m_options.programDir / TextStore::fileName(m_options.baseName);
    TextError storeError;
    const bool storeOk = m_store.load(storePath, storeError);
    // The fallback is used when the store failed to load or lacks the entry, so the splash can
    // always show.
    const auto splashText = [&](TextId id, const char* fallback) {
        const std::string* t = m_store.find(number(id));
        return QString::fromStdString(t ? *t : fallback);
    };
    m_splash = new SplashWindow(" " + splashText(TextId::ProgramName, "Vantor Interface"),
                                splashText(TextId::Version, "Version") + " " + QString::fromStdString(versionText()),
                                QString::fromUtf8(kLegalCopyright), QString::fromUtf8(kLegalTrademarks));
    m_state.windows.add(kWinSplash);
    m_splash->show();
    // The pause runs a nested event loop, so the splash paints before the checks that follow.
    pauseSeconds(m_options.splashSeconds);

    // The name is trimmed and upper-cased before the comparison; alternate-name mode picks a fixed
    // help file name and skips the automatic connection to a stored port.
    m_state.altNameMode = upperAscii(trimmed(m_options.baseName)) != "VANTOR32";
    m_state.abortFlag = false;

    // The store's failure is reported only after the splash pause, so the splash appears even
    // then, using its fallback texts.
    if (!storeOk) {
        // Linux file names keep their case, so the message names the file as it must be.
        const std::string why = storeError.number == kErrorFileNotFound
                                    ? " is missing."
                                    : " cannot be read (" + storeError.description + ").";
        fatal("Please contact Calderan with this information:\n\nRequired resource file " + storePath.string() + why +
              "\nApplication will terminate.");
        // fatal has already closed the splash, cleared the busy cursor and set exit code 1.
        return StartResult::Ended;
    }
    m_messages->text(TextId::ProgramName);

    const auto configPath = ConfigFile::locate(m_options.userConfigDir, m_options.programDir, m_options.baseName);
    // The message names the shipped INI path, even though the user directory is searched as well.
    if (!configPath) {
        fatal("Please contact Calderan with this information:\n\nRequired initialization file " +
              (m_options.programDir / ConfigFile::fileName(m_options.baseName)).string() +
              " is missing.\nApplication will terminate.");
        return StartResult::Ended;
    }
    m_config = std::make_unique<ConfigFile>(*configPath);

    // Clears whatever the open-window set held so far, then registers the splash again.
    m_state.windows.reset();
    m_state.windows.add(kWinSplash);
    // The exit code is read when the hidden window calls this, so a code set after start-up still
    // counts.
    m_hidden = std::make_unique<HiddenWindow>(m_state, [this] {
        if (m_options.exitProgram)
            m_options.exitProgram();
        else
            QCoreApplication::exit(m_exitCode);
    });
    m_messages->setProgramTitle(text(TextId::ProgramTitle));

    m_commLog = std::make_unique<CommLog>(*m_config, m_options.dataDir / "LogFiles", m_options.baseName,
                                          *m_options.clock);
    m_commLog->setDateFormatter(localeShortDate);
    m_commLog->setWriteErrorHandler(
        [this](int error, const std::string& description) { m_messages->commLogWriteFailed(error, description); });
    m_messages->setCommLog(m_commLog.get());
    // A comm log that cannot be opened only brings a warning; start-up goes on.
    if (!m_commLog->open())
        m_messages->report(TextId::LogCreateFailed, m_commLog->path().string(), ReportKind::Warning);

    // Must precede the link and the capture engine, which take the settings and the unit slots
    // sized here.
    readConfiguration();
    readExtendedCatalogue();

    const fs::path capturedData = m_options.dataDir / "CapturedData";
    platform::ensureDir(capturedData);
    m_capture.setDefaults(capturedData, {text(TextId::TypeCcd), text(TextId::TypeHdg), text(TextId::TypeHdt), text(TextId::TypeHpr), text(TextId::TypeRcd), text(TextId::TypeXdr), text(TextId::TypeAscii)});
    m_capture.read(*m_config);
    // The calibration workflow starts with no samples and 50 readings a sample.
    m_state.calibration.resetCounters();
    // The engine is built only when no control was set beforehand; m_captureClient then points
    // into the engine that m_captureControl owns.
    if (!m_captureControl) {
        auto engine = std::make_unique<CaptureEngine>(CaptureEngine::Deps{
            m_capture, *m_config, *m_messages, m_units, m_state, *m_options.clock, localeDateTime});
        m_captureClient = engine.get();
        m_captureControl = std::move(engine);
    }

    m_link = std::make_unique<CompassLink>(CompassLink::Deps{m_state, m_settings, *m_messages, *m_commLog, m_units,
                                                             m_capture, *this, m_options.controls, m_dispatcher.get()});
    if (m_captureClient)
        m_link->setCaptureClient(m_captureClient);
    m_connection = std::make_unique<ConnectionService>(*m_config, *m_link, m_units, m_state, *m_messages);

    // m_shuttingDown is checked too, because a shutdown can start during the connection attempt
    // while the result still reports success.
    if (!connectAtStart() || m_shuttingDown) {
        delete m_splash.data();
        m_state.windows.remove(kWinSplash);
        shutdown();
        return StartResult::Ended;
    }
    showMainWindow();
    return StartResult::Running;
}

// Shows the error, closes the splash, clears the busy cursor and sets exit code 1; it always
// returns false.
bool Program::fatal(const std::string& message)
{
    m_messages->ask(message, MessageIcon::Error, MessageButtons::Ok);
    delete m_splash.data();
    m_state.windows.remove(kWinSplash);
    while (m_busy > 0)
        popBusyCursor();
    m_exitCode = 1;
    return false;
}

void Program::readConfiguration()
{
    m_settings = readStartupSettings(*m_config, m_state.altNameMode);
    // The help file ships beside the numbered texts, named after the program.
    m_helpFile = m_options.programDir / (m_state.altNameMode ? std::string("Vantor32.qch") : m_options.baseName + ".qch");
    m_help = std::make_unique<suite_help::Help>(suite_help::HelpSetup{
        QString::fromStdString(m_helpFile.string()), qtext(TextId::ProgramName) + " Help",
        suite_help::topic::vantor32::kContents, QString::fromStdString((m_options.dataDir / "HelpIndex").string())});
    m_help->setNotInstalledHandler([this](const QString& file) {
        m_messages->ask(text(TextId::HelpNotInstalled) + "\n" + file.toStdString(), MessageIcon::Information, MessageButtons::Ok);
    });
    // Replaces the single default slot with unitCount slots; currentUnit indexes them with at(),
    // so the current unit must be below that count.
    m_units.assign(static_cast<std::size_t>(m_settings.unitCount), UnitSlot{});
}

void Program::readExtendedCatalogue()
{
    // Invalid keys are listed in a box, but the valid rows are still kept.
    const auto categories = readExtendedCategories(*m_config, text(TextId::CategoryAll));
    m_extCategories = categories.rows;
    if (!categories.invalidKeys.empty())
        m_messages->ask(invalidEntriesMessage(text(TextId::InvalidCategories), m_config->path().string(), text(TextId::CategoriesLabel), categories.invalidKeys),
                        MessageIcon::None, MessageButtons::Ok);
    const auto properties = readExtendedProperties(*m_config);
    m_extProperties = properties.rows;
    if (!properties.invalidKeys.empty())
        m_messages->ask(invalidEntriesMessage(text(TextId::InvalidProperties), m_config->path().string(), text(TextId::EntriesLabel), properties.invalidKeys),
                        MessageIcon::None, MessageButtons::Ok);
}

bool Program::connectAtStart()
{
    // Only a stored port connects automatically; on failure the intro dialog follows, unless a
    // shutdown began during the attempt.
    if (!m_state.altNameMode && m_connection->loadStored() == ConnectionService::Stored::Port) {
        if (m_connection->connect(m_connection->current()))
            return true;
        if (m_shuttingDown)
            return false;
    }
    return runIntroDialog();
}

void Program::showMainWindow()
{
    // Created only after a connection; load runs before show, and the signal goes out last, once
    // the splash is gone.
    m_main = new MainWindow(*this);
    m_main->load();
    m_main->show();
    m_state.startingUp = false;
    while (m_busy > 0)
        popBusyCursor();
    delete m_splash.data();
    m_state.windows.remove(kWinSplash);
    emit mainWindowLoaded();
}

bool Program::openTuneLog()
{
    // Built once, on first use; later calls only open it again.
    if (!m_tuneLog) {
        const TuneLogHeading heading{text(TextId::TuneLogDateTime), text(TextId::TuneLogParameter), text(TextId::TuneLogOld), text(TextId::TuneLogNew), text(TextId::TuneLogResult)};
        m_tuneLog = std::make_unique<TuneLog>(*m_config, m_options.dataDir / "LogFiles", heading,
                                              m_settings.tuneLogLimit);
        m_tuneLog->setWriteErrorHandler([this](int error, const std::string& description) {
            m_messages->report(TextId::LogWriteFailed, std::to_string(error) + ", " + description, ReportKind::Warning);
        });
    }
    return m_tuneLog->open(false);
}

// ---- the intro dialog and the Connect command ------------------------------------

bool Program::runIntroDialog()
{
    // The dialog offers the stored choice, else port 1 at the unit's baud rate.
    m_connection->loadStored();
    IntroDialog dialog(*m_messages, m_state.windows, m_connection->current(),
                       [this](const ConnectionSettings& chosen) {
                           // A failed attempt returns Failed, unless a shutdown started during it,
                           // which ends the dialog.
                           if (m_connection->connect(chosen))
                               return IntroDialog::Attempt::Connected;
                           return m_shuttingDown ? IntroDialog::Attempt::Ended : IntroDialog::Attempt::Failed;
                       },
                       m_main);
    // m_intro points at the dialog on the stack and is cleared right after exec; while it is set,
    // notices go to the comm log.
    m_intro = &dialog;
    // A box asked while starting shows over the splash; the dialog goes above it.
    dialog.exec();
    m_intro = nullptr;
    return dialog.connected();
}

void Program::connectCommand()
{
    closeNotice();
    // startingUp stays set while the dialog runs and its queued events are processed.
    m_state.startingUp = true;
    const bool connected = runIntroDialog();
    processEvents();
    m_state.startingUp = false;
    if (m_shuttingDown)
        return;
    const UnitState& unit = currentUnit().state;
    // The notice needs both the dialog's result and the unit's own connected state.
    if (connected && unit.connected)
        showNotice(unit.idString);
    refreshCommandStates();
}

// ---- notices ----------------------------------------------------------------------

NoticeWindow* Program::noticeWindow() const
{
    if (!m_main)
        return nullptr;
    // showNotice reuses an existing notice, so there is at most one to find.
    for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList())
        if (auto* notice = qobject_cast<NoticeWindow*>(sub->widget()))
            return notice;
    return nullptr;
}

void Program::openHelp()
{
    if (m_main)
        m_main->openHelp();
}

void Program::showNotice(const std::string& text)
{
    // Without a registered main window, the notice is dropped.
    if (!m_main || !m_state.windows.has(kWinMain))
        return;
    if (m_intro) {
        m_commLog->write(text);
        return;
    }
    NoticeWindow* notice = noticeWindow();
    if (!notice) {
        notice = new NoticeWindow(*this);
        QMdiSubWindow* sub = m_main->mdiArea()->addSubWindow(notice, Qt::SubWindow | Qt::WindowTitleHint);
        // Closing deletes the subwindow and the notice with it, so the next notice builds a fresh
        // one.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Linked before the first append, so that append grows the window from its starting size.
        notice->setSubWindow(sub);
        sub->show();
        sub->resize(notice->sizeHint());
    }
    notice->append(QString::fromStdString(text));
}

void Program::closeNotice()
{
    if (NoticeWindow* notice = noticeWindow()) {
        // The subwindow is closed when there is one, so its delete-on-close takes the notice with
        // it.
        QWidget* sub = notice->parentWidget();
        (sub ? sub : notice)->close();
    }
}

// ---- LinkHost ---------------------------------------------------------------------

void Program::processEvents()
{
    QCoreApplication::processEvents();
}

void Program::pushBusyCursor()
{
    // Each push stacks another override cursor; the guard in popBusyCursor keeps the count from
    // going below zero.
    ++m_busy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Program::popBusyCursor()
{
    if (m_busy <= 0)
        return;
    --m_busy;
    QApplication::restoreOverrideCursor();
}

void Program::refreshCommandStates()
{
    if (m_main)
        m_main->refreshCommandStates();
}

void Program::pauseSeconds(double seconds)
{
    // A non-positive pause only runs pending events once.
    if (seconds <= 0) {
        processEvents();
        return;
    }
    QEventLoop loop;
    // The timer takes whole milliseconds, so 1.0 gives 1000 ms and 0.0004 gives 0.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Shutdown ---------------------------------------------------------------------

void Program::shutdown()
{
    if (m_shuttingDown)
        return;
    // The flag is set first, so code running during the teardown (the connection callbacks,
    // start()) sees that the program is ending.
    m_shuttingDown = true;
    if (m_hidden)
        m_hidden->stopPauseTimer();
    m_state.abortFlag = true;
    if (m_commLog)
        m_commLog->close();
    if (m_tuneLog)
        m_tuneLog->close();
    for (ChildKind log : {ChildKind::CommLog, ChildKind::TuneLog})
        if (ChildWindow* w = m_children->find(log))
            w->closeForGood();
    if (m_link)
        m_link->takeDown();
    // The help goes with the program.
    if (m_help && m_help->viewer())
        m_help->viewer()->close();
    while (m_busy > 0)
        popBusyCursor();
    if (m_hidden)
        m_hidden->startExitTimer();
}

}  // namespace vantor
