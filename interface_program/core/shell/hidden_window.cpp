/*
 * Runs the hidden utility object's two timers: the exit timer, whose first tick clears the hidden
 * bit and calls the end-of-program callback, and the pause timer, which ends a nested event loop.
 */
#include "core/shell/hidden_window.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QTimer>

#include "core/config/program_state.h"

namespace vantor {

HiddenWindow::HiddenWindow(ProgramState& state, std::function<void()> endProgram)
    : m_state(state), m_endProgram(std::move(endProgram)), m_exitTimer(new QTimer(this)), m_pauseTimer(new QTimer(this))
{
    m_state.windows.add(kWinHidden);
    m_exitTimer->setInterval(100);
    m_pauseTimer->setInterval(250);
    m_pauseTimer->setSingleShot(true);
    // The timer repeats by default, so the tick stops it first; the bit is removed before the
    // callback runs.
    connect(m_exitTimer, &QTimer::timeout, this, [this] {
        m_exitTimer->stop();
        m_state.windows.remove(kWinHidden);
        if (m_endProgram)
            m_endProgram();
    });
}

HiddenWindow::~HiddenWindow()
{
    m_state.windows.remove(kWinHidden);
}

void HiddenWindow::startExitTimer()
{
    m_exitTimer->start();
}

bool HiddenWindow::exitPending() const
{
    return m_exitTimer->isActive();
}

void HiddenWindow::shortPause()
{
    // Re-entry guard: a pause asked for during a pause returns at once instead of nesting a second
    // loop.
    if (m_pauseLoop)
        return;  // already pausing
    QEventLoop loop;
    m_pauseLoop = &loop;
    connect(m_pauseTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_pauseTimer->start();
    loop.exec();
    m_pauseLoop = nullptr;
}

void HiddenWindow::stopPauseTimer()
{
    m_pauseTimer->stop();
    // Ends a running pause early rather than waiting out the 250 ms.
    if (m_pauseLoop)
        m_pauseLoop->quit();
}

QString HiddenWindow::chooseSaveFile(QWidget* parent, const QString& title, const QString& directory,
                                     const QString& proposedName, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, QDir(directory).filePath(proposedName), filter);
}

}  // namespace vantor
