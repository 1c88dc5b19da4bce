/*
 * Builds the fixed-size start-up window where the user picks or types a COM port and a baud rate
 * before connecting. The constructor lays out two captioned editable lists with the Continue and
 * Help buttons, and hands Continue's click to continueClicked. settings() and setSettings() read
 * and write the two texts. Messages, confirmations and ending the program all go through the
 * DemoSession the window was given, so they use the same dialogs as the views.
 */
#include "demo_ui/startup_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "demo_ui/demo_session.h"
#include "demo_views/layout_rule.h"
#include "suite_help/help.h"

namespace demo_ui {

namespace {
// The user can type any value, but NoInsert keeps typed text out of the list; currentText still
// returns it, so settings() hands it on unchecked.
QComboBox* editableList(const QStringList& items, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->addItems(items);
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

QGroupBox* frame(const QString& caption, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}
}  // namespace

StartupWindow::StartupWindow(DemoSession& session, const StartupSetup& setup, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setWindowTitle(setup.caption);
    m_port = editableList({"1", "2", "3", "4"}, this);
    m_baud = editableList({"2400", "4800", "9600", "19200"}, this);
    m_baud->setCurrentText(setup.initialBaud);
    m_continue = new QPushButton(tr("Continue"), this);
    // Continue is the default button, so Enter triggers it; Help is kept from becoming the default
    // when it has focus.
    m_continue->setDefault(true);
    m_help = new QPushButton(tr("Help"), this);
    m_help->setAutoDefault(false);
    suite_help::setContextId(this, setup.helpTopic);

    auto* lists = new QHBoxLayout;
    lists->addWidget(frame(tr("COM Port"), m_port, this));
    lists->addWidget(frame(tr("Baud Rate"), m_baud, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_continue, 1);
    buttons->addWidget(m_help);
    layout->addLayout(buttons);
    // Fixed at the layout's preferred size, widened to at least 320 pixels; showCentred works from
    // this size.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(m_continue, &QPushButton::clicked, this, &StartupWindow::continueClicked);
    connect(m_help, &QPushButton::clicked, this, [this] { suite_help::showContextHelp(this); });
}

void StartupWindow::showCentred()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect a = screen->availableGeometry();
        // For example, a 320×200 window on a work area of {0, 0, 1920, 1040} goes to (800, 420).
        // With no primary screen the window is shown wherever the system puts it.
        const demo_views::Rect r = demo_views::CentreIn({width(), height()}, {a.x(), a.y(), a.width(), a.height()});
        move(r.x, r.y);
    }
    show();
}

demo_link::ConnectSettings StartupWindow::settings() const
{
    return {m_port->currentText().toStdString(), m_baud->currentText().toStdString()};
}

void StartupWindow::setSettings(const demo_link::ConnectSettings& settings)
{
    m_port->setCurrentText(QString::fromStdString(settings.portText));
    m_baud->setCurrentText(QString::fromStdString(settings.baudText));
}

void StartupWindow::processPendingEvents() { QCoreApplication::processEvents(); }

void StartupWindow::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void StartupWindow::setCommandsEnabled(bool enabled) { m_continue->setEnabled(enabled); }

void StartupWindow::showMessage(const demo_link::Message& message) { m_session.dialogs().message(message); }

bool StartupWindow::confirm(const demo_link::Message& message) { return m_session.dialogs().confirm(message); }

void StartupWindow::beep() { QApplication::beep(); }

void StartupWindow::endProgram() { m_session.end(); }

void StartupWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closed before a view was shown: nothing to go on with. Hidden after
    // the connection it is never closed by the user.
    if (isVisible())
        m_session.end();
}

}  // namespace demo_ui
