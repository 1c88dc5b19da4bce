/*
 * Builds the NMEA monitor window and keeps it current. The seven panels are built from
 * panelSpecs(), and each holds a configured-rate label, an arrival line, read-only field boxes and
 * an optional Query button. onLoad registers the window as the link's monitor and rates observer
 * and starts a half-second timer for the arrival lines. From then on, updatePanel fills the boxes,
 * sentenceArrived counts arrivals, and ratesChanged refreshes the rate labels. onUnload and the
 * destructor undo that registration. query runs one query with all buttons disabled and passes any
 * result on to the live display and capture.
 */
#include "core/windows/monitor/monitor_window.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/capture/capture_control.h"
#include "core/capture/sentence_fields.h"
#include "core/config/program_state.h"
#include "core/link/compass_link.h"
#include "core/texts/messages.h"
#include "platform/clock.h"

namespace vantor {

namespace {

// Twice a second, so the shown ages move in roughly half-second steps.
constexpr int kArrivalRefreshMs = 500;

// The names form object names such as "panelHPR", "HPR_rate" and "HPR_0". An unknown value gives
// an empty name.
QString typeName(NmeaType type)
{
    switch (type) {
    case NmeaType::HDG: return QStringLiteral("HDG");
    case NmeaType::HDT: return QStringLiteral("HDT");
    case NmeaType::XDR: return QStringLiteral("XDR");
    case NmeaType::HPR: return QStringLiteral("HPR");
    case NmeaType::CCD: return QStringLiteral("CCD");
    case NmeaType::ASCII: return QStringLiteral("Ascii");
    case NmeaType::RCD: return QStringLiteral("RCD");
    }
    return {};
}

// The half-second refresh only touches labels whose text actually changed.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

}  // namespace

MonitorWindow::MonitorWindow(ChildFrame& frame, Messages& messages, CompassLink& link, ProgramState& state,
                             CaptureControl& capture, const platform::Clock& clock)
    : ChildWindow(frame, ChildKind::NmeaMonitor), m_messages(messages), m_link(link), m_state(state),
      m_capture(capture), m_clock(clock)
{
    setWindowTitle(QString::fromStdString(messages.text(TextId::MonitorCaption)));

    // Frames are indexed in panelSpecs() order: 0 HDG, 1 XDR, 2 RCD, 3 HDT, 4 HPR, 5 CCD, 6 Ascii.
    std::array<QFrame*, 7> frames{};
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        frames[i] = buildPanel(m_panels[i], panelSpecs()[i]);
    // HDG XDR HPR / RCD CCD (HDT over Ascii).
    auto* grid = new QGridLayout;
    grid->addWidget(frames[0], 0, 0);
    grid->addWidget(frames[1], 0, 1);
    grid->addWidget(frames[4], 0, 2);
    grid->addWidget(frames[2], 1, 0);
    grid->addWidget(frames[5], 1, 1);
    auto* small = new QVBoxLayout;
    small->addWidget(frames[3]);
    small->addWidget(frames[6]);
    small->addStretch();
    grid->addLayout(small, 1, 2);

    m_close = new QPushButton(QString::fromStdString(messages.text(TextId::CloseButton)), this);
    m_close->setObjectName("close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    wire();
    // The HDG heading box at the default size gives the program's own font size.
    setFontScaling(static_cast<int>(font().pointSizeF() * kFontDivisor + 0.5));
}

MonitorWindow::~MonitorWindow()
{
    // The monitor slot is cleared only if it still points here, so a monitor registered later is
    // not unhooked.
    if (m_link.monitor() == this)
        m_link.setMonitor(nullptr);
    m_link.removeRatesObserver(this);
}

QFrame* MonitorWindow::buildPanel(Panel& panel, const PanelSpec& spec)
{
    const QString name = typeName(spec.type);
    const QString tip = QString::fromStdString(m_messages.text(spec.tooltip));
    panel.type = spec.type;
    panel.frame = new QFrame(this);
    panel.frame->setObjectName("panel" + name);
    panel.frame->setFrameShape(QFrame::StyledPanel);
    panel.frame->setToolTip(tip);

    auto* title = new QLabel(QString::fromStdString(m_messages.label(spec.rateCaption)), panel.frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Starts at "0", which matches the default shownRate of 0 that refreshRateLabels compares
    // against.
    panel.rate = new QLabel(QStringLiteral("0"), panel.frame);
    panel.rate->setObjectName(name + "_rate");
    panel.rate->setFont(bold);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addWidget(panel.rate);
    titleRow->addStretch();

    panel.arrival = new QLabel(QString::fromStdString(arrivalText(std::nullopt, std::nullopt)), panel.frame);
    panel.arrival->setObjectName(name + "_arrival");
    QPalette grey = panel.arrival->palette();
    grey.setColor(QPalette::WindowText, QColor(96, 96, 96));
    panel.arrival->setPalette(grey);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    for (std::size_t f = 0; f < spec.fields.size(); ++f) {
        auto* label = new QLabel(QString::fromStdString(m_messages.label(spec.fields[f])), panel.frame);
        auto* box = new QLineEdit(panel.frame);
        // Boxes are named "<type>_<index>". For example, "HPR_2" is the third HPR field.
        box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(f));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        // Width is capped to fit "-000000.0" plus 12 pixels.
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-000000.0")) + 12);
        form->addRow(label, box);
        panel.boxes.push_back(box);
    }

    auto* layout = new QVBoxLayout(panel.frame);
    layout->addLayout(titleRow);
    layout->addWidget(panel.arrival);
    layout->addLayout(form);
    layout->addStretch();
    if (spec.queryError) {
        panel.query = new QPushButton(QString::fromStdString(m_messages.text(TextId::QueryButton)), panel.frame);
        panel.query->setObjectName(name + "_query");
        panel.query->setToolTip(QString::fromStdString(m_messages.text(TextId::QueryTip)));
        layout->addWidget(panel.query, 0, Qt::AlignRight);
    }
    // Every label and box of a panel carries the panel's tooltip.
    for (QWidget* w : panel.frame->findChildren<QWidget*>())
        if (w != panel.query)
            w->setToolTip(tip);
    return panel.frame;
}

void MonitorWindow::wire()
{
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    for (Panel& p : m_panels)
        if (p.query)
            connect(p.query, &QPushButton::clicked, this, [this, type = p.type] { query(type); });
    connect(&m_arrivalTimer, &QTimer::timeout, this, &MonitorWindow::refreshArrivals);
}

MonitorWindow::Panel& MonitorWindow::panel(NmeaType type)
{
    for (Panel& p : m_panels)
        if (p.type == type)
            return p;
    // Falls back to the first panel when no panel has the type.
    return m_panels[0];
}

const UnitState& MonitorWindow::unit() const
{
    // Reads the currently selected unit on every call, so changing the unit changes what later
    // calls see.
    return m_link.unit(m_state.currentUnit).state;
}

void MonitorWindow::onLoad()
{
    enableQueryButtons(unit().connected);
    refreshRateLabels();
    m_link.setMonitor(this);
    m_link.addRatesObserver(this);
    // The timer runs only between onLoad and onUnload.
    m_arrivalTimer.start(kArrivalRefreshMs);
    setFocus();
}

void MonitorWindow::onUnload()
{
    m_arrivalTimer.stop();
    if (m_link.monitor() == this)
        m_link.setMonitor(nullptr);
    m_link.removeRatesObserver(this);
}

void MonitorWindow::updatePanel(const SentenceData& data)
{
    // Fills only as many boxes as there are both boxes and fields, and writes only those whose
    // text differs.
    Panel& p = panel(typeOf(data));
    const std::vector<std::string> fields = panelFields(data, unit());
    for (std::size_t i = 0; i < p.boxes.size() && i < fields.size(); ++i) {
        const QString text = QString::fromStdString(fields[i]);
        if (p.boxes[i]->text() != text)
            p.boxes[i]->setText(text);
    }
}

void MonitorWindow::sentenceArrived(NmeaType type)
{
    // Only unsolicited sentences come through here, so only they count toward the measured rate.
    panel(type).meter.arrived(m_clock.nowMs());
}

void MonitorWindow::refreshArrivals()
{
    const std::int64_t now = m_clock.nowMs();
    for (Panel& p : m_panels)
        setTextIfChanged(p.arrival, QString::fromStdString(arrivalText(p.meter.perMinute(now), p.meter.ageMs(now))));
}

void MonitorWindow::refreshRateLabels()
{
    for (Panel& p : m_panels) {
        const long rate = unit().rate(p.type);
        // With rate 0, the initial "0" already matches, so no write happens.
        if (rate != p.shownRate || p.rate->text().isEmpty()) {
            p.shownRate = rate;
            p.rate->setText(QString::number(rate));
        }
    }
}

void MonitorWindow::enableQueryButtons(bool enabled)
{
    for (Panel& p : m_panels)
        if (p.query)
            p.query->setEnabled(enabled && !m_querying);
}

void MonitorWindow::commandStatesChanged(const CommandStates& states)
{
    enableQueryButtons(states.queryButtons);
}

void MonitorWindow::query(NmeaType type)
{
    // Blocks a second query while one is running, since processEvents below can deliver another
    // click.
    if (m_querying || !panel(type).query)
        return;
    frame().closeNotice();
    m_querying = true;
    enableQueryButtons(false);
    Panel& p = panel(type);
    // Old values are cleared so they are not shown while the query waits.
    for (QLineEdit* box : p.boxes)
        box->clear();
    // processEvents and the query can close and delete this window, so each step checks the guard
    // before touching members.
    QPointer<MonitorWindow> alive(this);
    m_link.host().processEvents();
    if (!alive)
        return;
    // The unit index is taken once, so the result is shown for the same unit that was queried.
    const int unitIndex = m_state.currentUnit;
    const std::optional<SentenceData> data = querySentence(m_link, m_messages, unitIndex, type);
    if (!alive)
        return;
    if (data) {
        updatePanel(*data);
        const std::int64_t now = m_clock.nowMs();
        // seen() updates the age but not the rate. The label is refreshed now rather than waiting
        // for the timer.
        p.meter.seen(now);
        p.arrival->setText(QString::fromStdString(arrivalText(p.meter.perMinute(now), p.meter.ageMs(now))));
        // A queried sentence goes to the live display and capture too.
        m_link.showQueried(unitIndex, *data);
        m_capture.captureQueried(*data);
    }
    m_querying = false;
    // Buttons come back only if the current unit is connected.
    enableQueryButtons(unit().connected);
}

ChildWindow* buildMonitorWindow(const WindowServices& services)
{
    // Uses the system clock. The tests pass a manual clock to this constructor instead.
    return new MonitorWindow(services.frame, services.messages, services.link, services.state,
                             services.captureControl, platform::Clock::system());
}

}  // namespace vantor
