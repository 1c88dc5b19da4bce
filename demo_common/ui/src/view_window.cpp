/*
 * Provides the main window every view builds on. It has a central area whose controls are placed
 * by design rectangles through DesignLayout, a status bar that reports skipped unreadable lines,
 * and the busy, message and command hooks the read loop calls. Window and session end together:
 * the session's ending signal closes the window, and closing the window ends the session.
 */
#include "demo_ui/view_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include "demo_ui/design_layout.h"

namespace demo_ui {

QLabel* MakeLogo(QWidget* parent)
{
    auto* logo = new QLabel(parent);
    logo->setText("<span style='font-size:22pt; font-weight:bold; color:#1d4f91;'>KESSOM</span>"
                  "<br><span style='font-size:9pt; color:#555;'>Magnetic Sensors</span>");
    logo->setAlignment(Qt::AlignCenter);
    logo->setFrameShape(QFrame::StyledPanel);
    return logo;
}

ViewWindow::ViewWindow(DemoSession& session, QWidget* parent) : QMainWindow(parent), m_session(session)
{
    auto* central = new QWidget(this);
    m_layout = new DesignLayout(central, kDesign);
    setCentralWidget(central);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    setSkipped(0);
    connect(&m_session, &DemoSession::ending, this, [this] { close(); });
}

void ViewWindow::place(QWidget* widget, demo_views::Rect designed) { m_layout->place(widget, designed); }

void ViewWindow::showFilling()
{
    // Fills the work area of the screen the window is on, or of the primary screen; with neither,
    // the window is only shown.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
    show();
}

void ViewWindow::processPendingEvents() { QCoreApplication::processEvents(); }

void ViewWindow::setBusy(bool busy)
{
    // Busy calls nest: busy, busy, not busy leaves the count at 1 and the wait cursor on, and an
    // extra not busy keeps the count at 0.
    m_busy = busy ? m_busy + 1 : std::max(0, m_busy - 1);
    if (m_busy > 0)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void ViewWindow::setCommandsEnabled(bool enabled)
{
    // Stored before enableCommands runs, so overrides can read commandsEnabled().
    m_commandsEnabled = enabled;
    enableCommands(enabled);
}

void ViewWindow::showMessage(const demo_link::Message& message) { m_session.dialogs().message(message); }

bool ViewWindow::confirm(const demo_link::Message& message) { return m_session.dialogs().confirm(message); }

void ViewWindow::beep() { QApplication::beep(); }

void ViewWindow::setSkipped(long lines)
{
    m_status->setText(lines == 0 ? tr("No unreadable lines") : tr("Unreadable lines skipped: %1").arg(lines));
}

QString ViewWindow::statusText() const { return m_status->text(); }

void ViewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_session.end();
}

}  // namespace demo_ui
