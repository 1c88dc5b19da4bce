/*
 * Builds the modal connection dialog that asks for a port number and a baud rate and hands them to
 * a connect callback. Its bit in the open-window set lasts as long as the object does. OK checks
 * the port, disables the inputs for the attempt, and then accepts, rejects or re-enables them
 * according to the callback's result. Cancel and Esc go through reject(), which does nothing
 * during an attempt and asks before exiting while the main window is not open.
 */
#include "core/shell/intro_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>


#include "core/config/fixed_tables.h"
#include "core/config/open_windows.h"
#include "core/shell/icons.h"
#include "core/texts/messages.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace vantor {

namespace {

QString qtext(Messages& messages, TextId id)
{
    return QString::fromStdString(messages.text(id));
}

// Selects all of a line edit's text whenever it takes the focus.
class SelectOnFocus final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // selectAll is deferred until the focus-in has been fully handled; returning false lets
        // the event still reach the edit.
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

}  // namespace

IntroDialog::IntroDialog(Messages& messages, OpenWindows& windows, const ConnectionSettings& initial,
                         ConnectAttempt attempt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_messages(messages), m_windows(windows), m_attempt(std::move(attempt)), m_port(new QLineEdit(this)),
      m_baud(new QComboBox(this)), m_ok(new QPushButton(qtext(messages, TextId::OkButton), this)),
      m_cancel(new QPushButton(qtext(messages, TextId::CancelButton), this))
{
    m_windows.add(kWinIntro);
    setWindowTitle(qtext(messages, TextId::IntroCaption));
    suite_help::setContextId(this, suite_help::topic::vantor32::kCommunicationDetails);
    setWindowIcon(IconSet::programIcon());
    setModal(true);

    for (std::size_t i = 0; i < kBaudTable.size(); ++i)
        m_baud->addItem(QString::number(kBaudTable[i]), static_cast<int>(i));
    m_port->setToolTip(qtext(messages, TextId::IntroPortTip));
    m_baud->setToolTip(qtext(messages, TextId::IntroBaudTip));
    m_port->installEventFilter(new SelectOnFocus(this));

    auto* portLabel = new QLabel(qtext(messages, TextId::IntroPort) + ":", this);
    portLabel->setBuddy(m_port);
    auto* baudLabel = new QLabel(qtext(messages, TextId::IntroBaud) + ":", this);
    baudLabel->setBuddy(m_baud);
    auto* form = new QFormLayout;
    form->addRow(portLabel, m_port);
    form->addRow(baudLabel, m_baud);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    wire();

    m_port->setText(QString::number(initial.port));
    m_baud->setCurrentIndex(m_baud->findData(initial.baudIndex));
    // The text put back when OK finds no valid port.
    m_rememberedPort = m_port->text();

    adjustSize();
    // Centred on the primary screen's available area; without a screen the dialog keeps its
    // default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_port->setFocus();
}

IntroDialog::~IntroDialog()
{
    m_windows.remove(kWinIntro);
}

void IntroDialog::wire()
{
    connect(m_ok, &QPushButton::clicked, this, &IntroDialog::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &IntroDialog::reject);
}

ConnectionSettings IntroDialog::settings() const
{
    // A port entry that does not parse becomes 0, which onOk() refuses.
    return {parsePortEntry(m_port->text().toStdString()).value_or(0), m_baud->currentData().toInt()};
}

void IntroDialog::setInputsEnabled(bool enabled)
{
    m_port->setEnabled(enabled);
    m_baud->setEnabled(enabled);
    m_ok->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

void IntroDialog::onOk()
{
    const ConnectionSettings chosen = settings();
    if (chosen.port == 0) {
        m_messages.report(TextId::SpecifyPort, "", ReportKind::Warning);
        m_port->setText(m_rememberedPort);
        m_port->setFocus();
        m_port->selectAll();
        return;
    }
    // The inputs stay disabled for the whole attempt; a disabled Cancel is also what makes
    // reject() ignore Esc in the meantime.
    setInputsEnabled(false);
    // A missing callback counts as a failed attempt.
    switch (m_attempt ? m_attempt(chosen) : Attempt::Failed) {
    case Attempt::Connected:
        m_connected = true;
        accept();
        return;
    case Attempt::Ended:
        // Calls QDialog::reject directly, because reject() would return at once here while Cancel
        // is still disabled.
        QDialog::reject();
        return;
    case Attempt::Failed:
        break;
    }
    setInputsEnabled(true);
    m_port->setFocus();
}

void IntroDialog::reject()
{
    if (!m_cancel->isEnabled())
        return;  // a connection is being made
    // Only while the main window is not open does cancelling ask the exit question; any answer but
    // Yes keeps the dialog open.
    if (!m_windows.has(kWinMain) &&
        m_messages.ask(m_messages.text(TextId::ExitQuestion), MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
        return;
    m_connected = false;
    QDialog::reject();
}

}  // namespace vantor
