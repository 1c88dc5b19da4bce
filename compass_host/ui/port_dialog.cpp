/*
 * Shows the port list held by a PortChooser. Each button press, double click or selection change
 * becomes a chooser call, and refresh then redraws every widget from the chooser. The chooser owns
 * all state and the widgets only mirror it. m_filling is raised whenever this code changes the
 * list itself, so the row-change handler does not send those changes back as the user's selection.
 * run must be called to fill and show the dialog.
 */
#include "ui/port_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace orbisk {

PortDialog::PortDialog(CompassHost& host, QWidget* parent)
    : QDialog(parent), m_chooser(host), m_status(new QLabel(this)), m_reason(new QLabel(this)), m_device(new QLabel(this)),
      m_list(new QListWidget(this)), m_open(new QPushButton("&Open", this)), m_close(new QPushButton("C&lose", this)),
      m_quit(new QPushButton("&Quit", this))
{
    setObjectName("portDialog");
    suite_help::setContextId(this, suite_help::topic::orbisk::kPortDialog);
    setWindowTitle("Open COM Port");
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet("color: #a00000");
    m_list->setMinimumHeight(150);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_close);
    buttons->addStretch();
    buttons->addWidget(m_quit);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_reason);
    layout->addLayout(row);
    layout->addWidget(m_device);
    m_device->setStyleSheet("color: palette(dark)");
    m_open->setDefault(true);
    resize(320, 240);
    wire();
}

void PortDialog::wire()
{
    connect(m_open, &QPushButton::clicked, this, &PortDialog::openSelected);
    connect(m_close, &QPushButton::clicked, this, &PortDialog::closePort);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &PortDialog::doubleClicked);
    // A row of -1, meaning nothing is selected (as after clear), becomes an empty selection in the
    // chooser.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling)
            return;
        m_chooser.select(row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row)));
        refresh();
    });
}

void PortDialog::run()
{
    // When start returns false, the dialog is never filled or shown.
    if (!m_chooser.start())
        return;
    fillList();
    refresh();
    exec();
}

void PortDialog::fillList()
{
    // clear() moves the current row to -1; without the guard, that would wipe the chooser's
    // selection.
    m_filling = true;
    m_list->clear();
    for (const PortChooser::Entry& e : m_chooser.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.label), m_list);
        // Each item carries its port number under Qt::UserRole and shows its device path as a
        // tooltip.
        item->setData(Qt::UserRole, e.port);
        item->setToolTip(QString::fromStdString(e.devicePath));
    }
    m_filling = false;
}

void PortDialog::refresh()
{
    m_filling = true;
    // Copies the chooser's selection into the list while m_filling is raised, so the change does
    // not come back as a user selection.
    if (const auto selected = m_chooser.selected())
        m_list->setCurrentRow(static_cast<int>(*selected));
    else
        m_list->setCurrentRow(-1);
    m_filling = false;
    m_status->setText(QString::fromStdString(m_chooser.statusText()));
    m_reason->setText(QString::fromStdString(m_chooser.failureReason()));
    // The red reason line takes no space when there is no failure to report.
    m_reason->setVisible(!m_chooser.failureReason().empty());
    const auto selected = m_chooser.selected();
    m_device->setText(selected ? QString("Port %1 is %2")
                                     .arg(m_chooser.entries()[*selected].port)
                                     .arg(QString::fromStdString(m_chooser.entries()[*selected].devicePath))
                               : QString());
    m_open->setEnabled(m_chooser.canOpen());
    m_close->setEnabled(m_chooser.canClose());
}

void PortDialog::openSelected()
{
    const bool done = m_chooser.open();
    // The dialog is refreshed before accept so the labels and buttons show the chooser's state
    // after the attempt. The dialog closes only when open returns true.
    refresh();
    if (done)
        accept();
}

void PortDialog::closePort()
{
    m_chooser.close();
    refresh();
}

void PortDialog::doubleClicked(QListWidgetItem* item)
{
    // The chooser decides what a double click on that row does; the dialog closes only when it
    // returns true.
    const bool done = m_chooser.doubleClick(static_cast<std::size_t>(m_list->row(item)));
    refresh();
    if (done)
        accept();
}

}  // namespace orbisk
