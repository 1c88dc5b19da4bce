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

#include <cmath>

#include "core/config/fixed_tables.h"
#include "core/config/text_util.h"
#include "platform/profile_file.h"
#include "core/shell/icons.h"
#include "core/shell/program.h"

namespace vantor {

std::optional<int> parsePortText(const QString& text)
{
    const std::string t = text.toStdString();
    if (!isNumeric(t))
        return std::nullopt;
    const double value = std::round(leadingDouble(t));
    if (value < 1 || value > 32767)
        return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// Selects all of a line edit's text whenever it takes the focus.
class SelectOnFocus final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

}  // namespace

IntroDialog::IntroDialog(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_program(program), m_port(new QLineEdit(this)), m_baud(new QComboBox(this)),
      m_ok(new QPushButton(program.qtext(150), this)), m_cancel(new QPushButton(program.qtext(151), this))
{
    m_program.state().windows.add(kWinIntro);
    setWindowTitle(program.qtext(200));
    setWindowIcon(IconSet::programIcon());
    setModal(true);

    for (std::size_t i = 0; i < kBaudTable.size(); ++i)
        m_baud->addItem(QString::number(kBaudTable[i]), static_cast<int>(i));
    m_port->setToolTip(program.qtext(202));
    m_baud->setToolTip(program.qtext(204));
    m_port->installEventFilter(new SelectOnFocus(this));

    auto* portLabel = new QLabel(program.qtext(201) + ":", this);
    portLabel->setBuddy(m_port);
    auto* baudLabel = new QLabel(program.qtext(203) + ":", this);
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

    // The stored choice, else port 1 at the unit's baud rate.
    UnitSlot& unit = m_program.currentUnit();
    const std::string port = m_program.config().read("Application", "Port");
    if (!port.empty())
        unit.port = static_cast<int>(platform::leadingNumber(port));
    const std::string baud = m_program.config().read("Application", "BaudIndex");
    if (!baud.empty() && baudForIndex(platform::leadingNumber(baud)))
        unit.baudIndex = static_cast<int>(platform::leadingNumber(baud));
    m_port->setText(QString::number(unit.port > 0 ? unit.port : 1));
    m_baud->setCurrentIndex(m_baud->findData(unit.baudIndex));
    m_rememberedPort = m_port->text();

    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_port->setFocus();
}

IntroDialog::~IntroDialog()
{
    m_program.state().windows.remove(kWinIntro);
}

void IntroDialog::wire()
{
    connect(m_ok, &QPushButton::clicked, this, &IntroDialog::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &IntroDialog::reject);
}

ConnectionSettings IntroDialog::settings() const
{
    return {parsePortText(m_port->text()).value_or(0), m_baud->currentData().toInt()};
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
    const std::optional<int> port = parsePortText(m_port->text());
    if (!port) {
        m_program.messages().report(9005, "", ReportKind::Warning);
        m_port->setText(m_rememberedPort);
        m_port->setFocus();
        m_port->selectAll();
        return;
    }
    setInputsEnabled(false);
    UnitSlot& unit = m_program.currentUnit();
    unit.port = *port;
    unit.baudIndex = m_baud->currentData().toInt();
    const int index = m_program.state().currentUnit;
    if (m_program.link().createLink(index) && m_program.link().identify(index)) {
        m_program.config().write("Application", "Port", std::to_string(unit.port));
        m_program.config().write("Application", "BaudIndex", std::to_string(unit.baudIndex));
        m_connected = true;
        accept();
        return;
    }
    if (m_program.shuttingDown()) {
        QDialog::reject();
        return;
    }
    setInputsEnabled(true);
    m_port->setFocus();
}

void IntroDialog::reject()
{
    if (!m_cancel->isEnabled())
        return;  // a connection is being made
    if (!m_program.state().windows.has(kWinMain) &&
        m_program.messages().ask(m_program.text(9003), MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
        return;
    m_connected = false;
    QDialog::reject();
}

}  // namespace vantor
