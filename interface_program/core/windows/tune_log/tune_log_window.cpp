/*
 * Implements the tune log window on top of LogWindow. The constructor passes LogWindow the kind,
 * the caption text, a light cyan list colour, the flags from StartupSettings and a key. onLoad
 * shows the flags, then registers the window as the log's view and as its file-change handler.
 * onUnload and the destructor remove both registrations. newLogFile closes the log, opens a new
 * file and clears the list; with a null log each step after showFlags returns early.
 */
#include "core/windows/tune_log/tune_log_window.h"

#include "core/config/startup_settings.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"

namespace vantor {

namespace {

const QColor kLightCyan(192, 255, 255);

}  // namespace

TuneLogWindow::TuneLogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, StartupSettings& settings,
                             TuneLog* log)
    : LogWindow(frame, messages, state,
                {ChildKind::TuneLog, QString::fromStdString(messages.text(TextId::TuneLogCaption)), kLightCyan,
                 settings.tuneLogFlags, "TuneLogCode"}),
      m_log(log)
{
}

TuneLogWindow::~TuneLogWindow()
{
    // The handler captures this, so it is removed before the window goes away.
    detach();
}

void TuneLogWindow::onLoad()
{
    showFlags();
    if (!m_log)
        return;
    showPath(m_log->path());
    m_log->setView(this);
    // A handover to the next file at the size limit shows in the tooltip.
    m_log->setFileChangedHandler([this] { showPath(m_log->path()); });
}

void TuneLogWindow::onUnload()
{
    detach();
}

void TuneLogWindow::detach()
{
    if (!m_log)
        return;
    m_log->setView(nullptr);
    m_log->setFileChangedHandler({});
}

void TuneLogWindow::newLogFile()
{
    if (!m_log)
        return;
    m_log->close();
    // On failure a warning names the path, and the list is still cleared.
    if (!m_log->open(true))
        messages().report(TextId::LogCreateFailed, m_log->path().string(), ReportKind::Warning);
    clearLines();
    showPath(m_log->path());
}

ChildWindow* buildTuneLogWindow(const WindowServices& services)
{
    return new TuneLogWindow(services.frame, services.messages, services.state, services.settings, services.tuneLog);
}

}  // namespace vantor
