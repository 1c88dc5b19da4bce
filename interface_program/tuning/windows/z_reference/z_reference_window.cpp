/*
 * Hosts ZReferenceCapture in a Qt window and serves as its ZReferenceView. The window builds the
 * widgets and forwards clicks, edits, Escape, Enter and focus loss to the capture. refresh copies
 * the capture's display struct into the widgets under an UpdatingControls guard, and every edit
 * handler checks m_state.updatingControls, so text set by refresh is never sent back as if the
 * user had typed it. A timer started in onLoad and stopped before unload calls tick(), which
 * advances the countdown and the silence watch.
 */
#include "tuning/windows/z_reference/z_reference_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/program_state.h"
#include "core/texts/messages.h"
#include "platform/clock.h"
#include "tuning/calibration_style.h"
#include "tuning/windows/z_reference/z_reference_plot_widget.h"

namespace vantor {

namespace {

// Countdown and silence limits are therefore noticed up to one tick late.
constexpr int kTickMs = 100;

// Text is replaced only when it differs, so the box the user is typing in keeps its cursor; the
// colour is blue while the value differs from its tag, otherwise the application's normal text
// colour.
void showBox(QLineEdit* box, const EditBox& value)
{
    const QString t = QString::fromStdString(value.text);
    if (box->text() != t)
        box->setText(t);
    QPalette pal = box->palette();
    const QColor want =
        value.colour == ZRefColour::Blue ? calstyle::kBlue : QApplication::palette(box).color(QPalette::Text);
    if (pal.color(QPalette::Text) != want) {
        pal.setColor(QPalette::Text, want);
        box->setPalette(pal);
    }
}

// Set only on change, like the boxes.
void showText(QLabel* label, const std::string& text)
{
    const QString t = QString::fromStdString(text);
    if (label->text() != t)
        label->setText(t);
}

}  // namespace

// Without an injected clock the capture runs on the system clock.
ZReferenceWindow::ZReferenceWindow(ChildFrame& frame, Services s)
    : ChildWindow(frame, ChildKind::ZReference),
      m_messages(s.messages),
      m_state(s.state),
      m_capture({s.link, s.messages, s.state, s.settings, s.config, s.commLog, s.tuneLog,
                 s.clock ? *s.clock : platform::Clock::system()})
{
    setWindowTitle(qtext(details().captionText));
    build();
    wire();
    // The view is set after build(), so any refresh the capture asks for finds every widget in
    // place.
    m_capture.setView(this);
    m_ticker.setInterval(kTickMs);
    setFontScaling(300);
}

ZReferenceWindow::~ZReferenceWindow()
{
    // Detached first, so the capture cannot call back into a window that is being destroyed.
    m_capture.setView(nullptr);
}

QString ZReferenceWindow::qtext(TextId id) const
{
    return QString::fromStdString(m_messages.text(id));
}

void ZReferenceWindow::build()
{
    m_plot = new ZReferencePlotWidget(this);
    // The widget keeps a pointer into m_capture, a member that lives exactly as long as this
    // window.
    m_plot->setPlot(&m_capture.plot());

    auto* instruction = new QLabel(qtext(TextId::ZRefInstruction), this);
    instruction->setWordWrap(true);
    m_now = new QLabel(this);
    m_now->setToolTip(qtext(TextId::ZRefNowTip));
    m_now->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_new = new QLineEdit(this);
    m_new->setToolTip(qtext(TextId::ZRefNewTip));
    m_new->setAlignment(Qt::AlignRight);
    m_new->setMaximumWidth(80);
    // The three boxes are filtered for Escape, Enter and focus loss, in eventFilter.
    m_new->installEventFilter(this);
    m_clear = new QPushButton(qtext(TextId::ClearVRefButton), this);
    m_apply = new QPushButton(qtext(TextId::ApplyNewButton), this);
    m_units = new QLineEdit(this);
    m_units->setToolTip(qtext(TextId::ZRefUnitsTip));
    m_units->setMaximumWidth(60);
    m_units->installEventFilter(this);
    m_readings = new QLineEdit(this);
    m_readings->setToolTip(qtext(TextId::ZRefReadingsTip));
    m_readings->setMaximumWidth(60);
    m_readings->installEventFilter(this);
    m_total = new QLabel("0", this);
    m_ignored = new QLabel("0", this);
    m_status = new QLabel(this);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_update = new QCheckBox(qtext(TextId::ZRefUpdateGraph), this);
    m_update->setToolTip(qtext(TextId::ZRefUpdateGraphTip));
    m_help = new QPushButton(qtext(TextId::HelpButton), this);
    m_readData = new QPushButton(qtext(TextId::ReadDataButton), this);
    m_close = new QPushButton(qtext(TextId::CloseButton), this);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    int row = 0;
    grid->addWidget(new QLabel(qtext(TextId::NowColumn), this), row, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(qtext(TextId::NewColumn), this), row++, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(QString::fromStdString(m_messages.label(TextId::ZReferenceLabel)), this), row, 0);
    grid->addWidget(m_now, row, 1);
    grid->addWidget(m_new, row++, 2);
    auto* refButtons = new QHBoxLayout;
    refButtons->addStretch();
    refButtons->addWidget(m_clear);
    refButtons->addWidget(m_apply);
    grid->addLayout(refButtons, row++, 0, 1, 3);
    // Each labelled row puts its label across columns 0 and 1 and the control in column 2, then
    // moves to the next row.
    const auto labelled = [&](TextId label, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromStdString(m_messages.label(label)), this), row, 0, 1, 2);
        grid->addWidget(w, row++, 2, Qt::AlignRight);
    };
    labelled(TextId::ZRefUnitsLabel, m_units);
    labelled(TextId::ZRefReadingsLabel, m_readings);
    labelled(TextId::ZRefTotalLabel, m_total);
    labelled(TextId::ZRefIgnoredLabel, m_ignored);
    grid->setColumnStretch(0, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(instruction);
    right->addLayout(grid);
    right->addWidget(m_status);
    right->addWidget(m_progress);
    right->addWidget(m_update);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(m_readData);
    buttons->addWidget(m_close);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_plot, 4);
    layout->addLayout(right, 5);
}

void ZReferenceWindow::wire()
{
    connect(&m_ticker, &QTimer::timeout, this, [this] { m_capture.tick(); });
    connect(m_readData, &QPushButton::clicked, this, [this] { m_capture.readDataClicked(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { m_capture.applyNew(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_capture.clearClicked(); });
    connect(m_help, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(m_update, &QCheckBox::toggled, this, [this](bool on) {
        // refresh's setChecked emits toggled too; the guard keeps that from reaching the capture
        // as a user change.
        if (!m_state.updatingControls)
            m_capture.setUpdateGraph(on);
    });
    connect(m_new, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_state.updatingControls)
            m_capture.editNewValue(t.toStdString());
    });
    connect(m_readings, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_state.updatingControls)
            m_capture.editReadings(t.toStdString());
    });
    connect(m_units, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_state.updatingControls)
            m_capture.editUnits(t.toStdString());
    });
}

void ZReferenceWindow::onLoad()
{
    m_capture.load();
    // The ticker starts after load(), so the first tick sees a loaded capture.
    m_ticker.start();
}

void ZReferenceWindow::onUnload()
{
    // Stopped first, so no tick reaches the capture after unload() has released the engine.
    m_ticker.stop();
    m_capture.unload();
}

bool ZReferenceWindow::queryUnload()
{
    return m_capture.queryClose();
}

bool ZReferenceWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool box = watched == m_new || watched == m_readings || watched == m_units;
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            if (watched == m_new)
                m_capture.escapeNewValue();
            else if (watched == m_readings)
                m_capture.escapeReadings();
            else
                m_capture.escapeUnits();
            // Consumed, so the key does not also reach the window.
            return true;
        }
        // Enter in the suggestion box applies it, the same as the Apply New button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == m_new) {
            m_capture.applyNew();
            return true;
        }
    }
    // A value the box refuses keeps the focus there.
    if (event->type() == QEvent::FocusOut && !m_state.updatingControls) {
        // The check is skipped for a disabled box, since disabling moves focus away without the
        // user leaving the field. Focus is taken back from a zero-delay timer, because a setFocus
        // inside FocusOut would be undone by the focus change still under way.
        if (watched == m_readings && m_readings->isEnabled() && !m_capture.leaveReadings())
            QTimer::singleShot(0, m_readings, qOverload<>(&QWidget::setFocus));
        else if (watched == m_units && m_units->isEnabled() && !m_capture.leaveUnits())
            QTimer::singleShot(0, m_units, qOverload<>(&QWidget::setFocus));
    }
    return ChildWindow::eventFilter(watched, event);
}

void ZReferenceWindow::beep()
{
    QApplication::beep();
}

void ZReferenceWindow::focus(Focus control)
{
    QWidget* w = control == Focus::ReadData     ? static_cast<QWidget*>(m_readData)
                 : control == Focus::NewValue   ? m_new
                 : control == Focus::Readings   ? m_readings
                                                : m_units;
    // A disabled control is left without focus rather than forced to take it.
    if (w->isEnabled())
        w->setFocus();
}

void ZReferenceWindow::refresh()
{
    const ZReferenceDisplay& d = m_capture.display();
    // While the guard lives, the signals fired by the setters below are ignored by the handlers in
    // wire().
    UpdatingControls guard(m_state);
    showText(m_now, d.now);
    showBox(m_new, d.newValue);
    showBox(m_readings, d.readings);
    showBox(m_units, d.unitsPerDiv);
    m_update->setChecked(d.updateGraph);
    showText(m_total, d.total);
    showText(m_ignored, d.ignored);
    showText(m_status, d.status);
    m_progress->setValue(d.progress);
    // While reading, the same button is captioned Stop, and readDataClicked treats it as Stop.
    m_readData->setText(qtext(d.reading ? TextId::StopButton : TextId::ReadDataButton));
    m_readData->setEnabled(d.readDataEnabled);
    m_close->setEnabled(d.closeEnabled);
    m_clear->setEnabled(d.clearEnabled);
    m_apply->setEnabled(d.applyEnabled);
    m_readings->setEnabled(d.settingsEnabled);
    m_units->setEnabled(d.settingsEnabled);
    m_update->setEnabled(d.settingsEnabled);
    m_new->setEnabled(d.settingsEnabled);
    // Last, so the plot widget draws only the segments added since the previous refresh.
    m_plot->plotChanged();
}

ChildWindow* buildZReferenceWindow(const WindowServices& s)
{
    // The clock is left out of Services here, so the constructor uses the system clock when this
    // field is null.
    return new ZReferenceWindow(s.frame, {s.messages, s.link, s.state, s.settings, s.config, s.commLog, s.tuneLog});
}

}  // namespace vantor
