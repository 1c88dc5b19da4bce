/*
 * Shows the communications log in a light yellow log window whose flags are kept in the startup
 * settings under "LogCode", and adds a "log all sentences" box that passes its state to each
 * unit's control. While loaded, the window is the log's view; it gives that up on unload and on
 * destruction, so the log never points at a window that is gone. Reloading refills the lines from
 * the end of the log file with the log's reloading flag raised. Starting a new file closes and
 * reopens the log, then shows the new path and reloads.
 */
#include "core/windows/comm_log/comm_log_window.h"

#include <QCheckBox>

#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/link/compass_link.h"
#include "core/link/unit_state.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "tarsel/tarsel_control.h"

namespace vantor {

namespace {

const QColor kLightYellow(255, 255, 192);

QString caption(Messages& messages)
{
    // The caption is the program name and the log caption joined by one space.
    return QString::fromStdString(messages.text(TextId::ProgramName) + " " + messages.text(TextId::CommLogCaption));
}

}  // namespace

CommLogWindow::CommLogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, StartupSettings& settings,
                             CompassLink& link, CommLog& log)
    : LogWindow(frame, messages, state, {ChildKind::CommLog, caption(messages), kLightYellow, settings.logFlags, "LogCode"}),
      m_link(link), m_log(log)
{
    // The box is usable only while the link is up; after that, command state changes drive it.
    m_logAll = addBox(TextId::LogAllBox, TextId::LogAllTip, "logAll");
    m_logAll->setEnabled(m_link.isUp());
    connect(m_logAll, &QCheckBox::toggled, this, &CommLogWindow::logAllToggled);
}

CommLogWindow::~CommLogWindow()
{
    m_log.setView(nullptr);
}

void CommLogWindow::onLoad()
{
    // The window becomes the log's view only after its lines have been read back.
    showFlags();
    m_logAll->setEnabled(m_link.isUp());
    showPath(m_log.path());
    reload();
    m_log.setView(this);
}

void CommLogWindow::onUnload()
{
    m_log.setView(nullptr);
}

void CommLogWindow::showFlags()
{
    LogWindow::showFlags();
    // logAllToggled returns while state().updatingControls is set, so the toggle this setChecked
    // raises is not stored again or sent to the units.
    UpdatingControls guard(state());
    m_logAll->setChecked(flags() & kLogAllSentences);
}

void CommLogWindow::commandStatesChanged(const CommandStates& states)
{
    m_logAll->setEnabled(states.logAllBox);
}

void CommLogWindow::logAllToggled(bool on)
{
    // Only user changes go on: the flag is stored, then every unit with a control gets SetLogAll;
    // units whose control is null are skipped.
    if (state().updatingControls)
        return;
    storeFlag(kLogAllSentences, on);
    for (int i = 0; i < m_link.unitCount(); ++i)
        if (tarsel::ITarselControl* control = m_link.control(i))
            control->SetLogAll(on);
}

void CommLogWindow::reload()
{
    // Sentences logged meanwhile would land twice: once read back, once added.
    m_log.reloading = true;
    clearLines();
    // A closed log leaves the window empty. Otherwise at most LogLines::kMaxLines of the newest
    // lines are read back.
    if (m_log.isOpen())
        addLines(readLastLines(m_log.path(), LogLines::kMaxLines));
    m_log.reloading = false;
    selectPerFlags();
    // Command states are refreshed after the reload, which also updates the log-all box through
    // commandStatesChanged.
    m_link.host().refreshCommandStates();
}

void CommLogWindow::newLogFile()
{
    m_log.close();
    // An open failure is only reported as a warning. The window is still cleared and shows the
    // path, and the following reload reads nothing because the log is not open.
    if (!m_log.open())
        messages().report(TextId::LogCreateFailed, m_log.path().string(), ReportKind::Warning);
    clearLines();
    showPath(m_log.path());
    reload();
}

ChildWindow* buildCommLogWindow(const WindowServices& services)
{
    // Builds the window from the shared services bundle, using its comm log and the startup
    // settings that hold its flags.
    return new CommLogWindow(services.frame, services.messages, services.state, services.settings, services.link,
                             services.commLog);
}

}  // namespace vantor
