/*
 * Builds the live attitude display and feeds it from LiveDisplayModel. Registered with the link in
 * onLoad as its live display, the window receives HprData through updateLiveDisplay and repaints
 * only the label groups the update names. A 250 ms timer asks the model whether two seconds have
 * passed without data, and if so greys the values and the indicators. m_headingColour,
 * m_tiltColour and m_noData are shared by the paint helpers and showNoData: they record the status
 * colours so that repaints can be skipped, and restored after a no-data spell. onUnload, and again
 * the destructor, take the window off the link. onUnload also hands the HPR rate back through
 * restoreHpr.
 */
#include "core/windows/live_display/live_display_window.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/program_state.h"
#include "core/link/compass_link.h"
#include "core/texts/messages.h"
#include "instruments/attitude_indicator.h"
#include "instruments/heading_indicator.h"
#include "platform/clock.h"

namespace vantor {

namespace {

// The size every label is built with, and the base from which the constructor derives the window's
// font scaling.
constexpr double kLabelPoints = 13.8;
constexpr int kNoDataCheckMs = 250;
// Grey used for the value and point labels while no data arrives.
const QColor kNoDataText(128, 128, 128);

// Vertical centring is added to whatever alignment is given. The object name is how the labels are
// found by name.
QLabel* makeLabel(const QString& text, QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// The palette is replaced only when the colour actually changes. The shadow is added or removed
// only on a change too, so repeated calls with the same arguments leave the label untouched.
void paint(QLabel* label, const QColor& colour, bool shadow)
{
    QPalette pal = label->palette();
    if (pal.color(QPalette::WindowText) != colour) {
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    // Yellow needs a dark edge to be read on a light window.
    if (shadow && !label->graphicsEffect()) {
        auto* effect = new QGraphicsDropShadowEffect(label);
        effect->setBlurRadius(0);
        effect->setOffset(1, 1);
        effect->setColor(QColor(40, 40, 40));
        label->setGraphicsEffect(effect);
    } else if (!shadow && label->graphicsEffect()) {
        label->setGraphicsEffect(nullptr);
    }
}

}  // namespace

// Normal, and any value outside the three cases, falls through to dark blue.
QColor LiveDisplayWindow::colourFor(LabelColour colour)
{
    switch (colour) {
    case LabelColour::Warning: return {255, 255, 0};
    case LabelColour::Alarm: return {255, 0, 0};
    case LabelColour::Normal: break;
    }
    return {0, 0, 128};
}

// The scaling base is the label size times kLiveDisplayFontDivisor, rounded to the nearest integer
// by the + 0.5 before truncation.
LiveDisplayWindow::LiveDisplayWindow(ChildFrame& frame, Messages& messages, CompassLink& link, ProgramState& state,
                                     const platform::Clock& clock)
    : ChildWindow(frame, ChildKind::LiveDisplay), m_messages(messages), m_link(link), m_state(state), m_clock(clock)
{
    setWindowTitle(QString::fromStdString(messages.text(TextId::LiveDisplayCaption)));
    buildControls();
    wire();
    // The heading value's height at the default size gives 13.8 points.
    setFontScaling(static_cast<int>(kLabelPoints * kLiveDisplayFontDivisor + 0.5), kLiveDisplayFontDivisor);
}

// Unregistering here as well covers a window destroyed without onUnload, so the link keeps no
// pointer to it.
LiveDisplayWindow::~LiveDisplayWindow()
{
    m_link.setLiveDisplay(nullptr);
    m_link.removeRatesObserver(this);
}

// qtext gives a message text and qlabel a label text; both come from Messages by TextId.
void LiveDisplayWindow::buildControls()
{
    const auto qtext = [this](TextId id) { return QString::fromStdString(m_messages.text(id)); };
    const auto qlabel = [this](TextId id) { return QString::fromStdString(m_messages.label(id)); };

    m_headingIndicator = new instruments::HeadingIndicator(this);
    m_headingIndicator->setObjectName("headingIndicator");
    m_headingIndicator->setBackgroundColor(Qt::black);
    m_attitudeIndicator = new instruments::AttitudeIndicator(this);
    m_attitudeIndicator->setObjectName("attitudeIndicator");

    m_headingCaption = makeLabel(qlabel(TextId::LiveHeading), this, "headingCaption", Qt::AlignRight);
    m_headingValue = makeLabel(QString(), this, "headingValue", Qt::AlignRight);
    m_headingDegree = makeLabel(QStringLiteral("°"), this, "headingDegree");
    m_headingPoint = makeLabel(QString(), this, "headingPoint");
    m_pitchCaption = makeLabel(qlabel(TextId::LivePitch), this, "pitchCaption", Qt::AlignRight);
    m_pitchValue = makeLabel(QString(), this, "pitchValue", Qt::AlignRight);
    m_pitchDegree = makeLabel(QStringLiteral("°"), this, "pitchDegree");
    m_rollCaption = makeLabel(qlabel(TextId::LiveRoll), this, "rollCaption", Qt::AlignRight);
    m_rollValue = makeLabel(QString(), this, "rollValue", Qt::AlignRight);
    m_rollDegree = makeLabel(QStringLiteral("°"), this, "rollDegree");
    m_strobeWarning = makeLabel(qtext(TextId::StrobeWarning), this, "strobeWarning", Qt::AlignHCenter);
    m_help = new QPushButton(qtext(TextId::HelpButton), this);
    m_help->setObjectName("help");
    m_close = new QPushButton(qtext(TextId::CloseButton), this);
    m_close->setObjectName("close");

    QFont bold(QStringLiteral("Sans Serif"));
    bold.setStyleHint(QFont::SansSerif);
    bold.setBold(true);
    bold.setPointSizeF(kLabelPoints);
    // Sets the bold font and dark blue on every QLabel child found at this point. The strobe
    // warning is then turned red on its own.
    for (QLabel* l : findChildren<QLabel*>()) {
        l->setFont(bold);
        paint(l, colourFor(LabelColour::Normal), false);
    }
    paint(m_strobeWarning, colourFor(LabelColour::Alarm), false);
    // Room for "-359.9" so the numbers do not shift the layout.
    const int valueWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("-0000.0"));
    for (QLabel* l : {m_headingValue, m_pitchValue, m_rollValue})
        l->setMinimumWidth(valueWidth);
    m_headingPoint->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("NW ")));

    auto* headingRow = new QHBoxLayout;
    headingRow->addStretch();
    headingRow->addWidget(m_headingCaption);
    headingRow->addWidget(m_headingValue);
    headingRow->addWidget(m_headingDegree);
    headingRow->addWidget(m_headingPoint);
    headingRow->addStretch();

    auto* tiltRows = new QGridLayout;
    tiltRows->addWidget(m_pitchCaption, 0, 1);
    tiltRows->addWidget(m_pitchValue, 0, 2);
    tiltRows->addWidget(m_pitchDegree, 0, 3);
    tiltRows->addWidget(m_rollCaption, 1, 1);
    tiltRows->addWidget(m_rollValue, 1, 2);
    tiltRows->addWidget(m_rollDegree, 1, 3);
    // Empty stretching columns 0 and 4 keep the pitch and roll rows centred under the attitude
    // indicator.
    tiltRows->setColumnStretch(0, 1);
    tiltRows->setColumnStretch(4, 1);

    auto* headingGroup = new QVBoxLayout;
    headingGroup->addWidget(m_headingIndicator, 1);
    headingGroup->addLayout(headingRow);
    headingGroup->addStretch(0);
    auto* tiltGroup = new QVBoxLayout;
    tiltGroup->addWidget(m_attitudeIndicator, 1);
    tiltGroup->addLayout(tiltRows);

    auto* groups = new QHBoxLayout;
    groups->addLayout(headingGroup, 1);
    groups->addLayout(tiltGroup, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_help);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_strobeWarning);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);
}

void LiveDisplayWindow::wire()
{
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_help, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(&m_dataTimer, &QTimer::timeout, this, &LiveDisplayWindow::checkForData);
}

// Reads the current unit on each call, so a change of currentUnit is followed without
// re-registering.
const UnitState& LiveDisplayWindow::unit() const
{
    return m_link.unit(m_state.currentUnit).state;
}

// The strobe warning starts from the unit's operating mode; afterwards commandStatesChanged drives
// it. An all-zero sentence paints the labels once before any real data comes.
void LiveDisplayWindow::onLoad()
{
    m_strobeWarning->setVisible(unit().operatingMode == kModeStop);
    m_link.setLiveDisplay(this);
    m_link.addRatesObserver(this);
    updateLiveDisplay(HprData{0, 0, 0, 0, 0, 0});
    m_model.switchOnHpr(m_link, m_state.currentUnit);
    // The time without data counts from now.
    m_model.dataArrived(m_clock.nowMs());
    showNoData(false);
    m_dataTimer.start(kNoDataCheckMs);
    setFocus();
}

// The timer stops first, so no no-data check runs during closing. The window stops being a rates
// observer before restoreHpr writes the rate.
void LiveDisplayWindow::onUnload()
{
    m_dataTimer.stop();
    m_link.setLiveDisplay(nullptr);
    m_link.removeRatesObserver(this);
    m_model.restoreHpr(m_link, m_state.currentUnit);
}

// The Close button's font is the scaled size times kLiveDisplayFontDivisor divided by
// kFontDivisor. Nothing changes while scaledPointSize is not positive.
void LiveDisplayWindow::resizeEvent(QResizeEvent* event)
{
    ChildWindow::resizeEvent(event);
    // The Close button keeps the size the other windows' buttons get.
    const double points = scaledPointSize();
    if (points > 0) {
        QFont f = m_close->font();
        f.setPointSizeF(points * kLiveDisplayFontDivisor / kFontDivisor);
        m_close->setFont(f);
    }
}

void LiveDisplayWindow::ratesChanged()
{
    m_model.ratesChanged(unit());
}

void LiveDisplayWindow::commandStatesChanged(const CommandStates& states)
{
    m_strobeWarning->setVisible(states.strobeChecked);
}

// A colour already painted is skipped, except while no data is shown: the labels are grey then,
// and the stored colour no longer matches what is on screen.
void LiveDisplayWindow::paintHeadingLabels(LabelColour colour)
{
    if (colour == m_headingColour && !m_noData)
        return;
    m_headingColour = colour;
    const QColor c = colourFor(colour);
    for (QLabel* l : {m_headingCaption, m_headingValue, m_headingDegree, m_headingPoint})
        paint(l, c, colour == LabelColour::Warning);
}

void LiveDisplayWindow::paintTiltLabels(LabelColour colour)
{
    if (colour == m_tiltColour && !m_noData)
        return;
    m_tiltColour = colour;
    const QColor c = colourFor(colour);
    for (QLabel* l : {m_pitchCaption, m_pitchValue, m_pitchDegree, m_rollCaption, m_rollValue, m_rollDegree})
        paint(l, c, colour == LabelColour::Warning);
}

// The arrival time is recorded first and the no-data state is read before painting. A sentence
// that ends a silence therefore leaves the grey labels with their status colours through
// showNoData(false).
void LiveDisplayWindow::updateLiveDisplay(const HprData& data)
{
    m_model.dataArrived(m_clock.nowMs());
    const bool wasNoData = m_noData;
    const LiveUpdate u = m_model.update(data, unit());
    if (u.heading) {
        paintHeadingLabels(u.heading->colour);
        m_headingValue->setText(QString::fromStdString(u.heading->value));
        m_headingPoint->setText(QString::fromStdString(u.heading->point));
        // The indicator is given nothing while a heading alarm or a tilt alarm is shown, so it
        // keeps its last heading.
        if (u.heading->indicator)
            m_headingIndicator->setHeading(*u.heading->indicator);
    }
    if (u.tilt) {
        paintTiltLabels(u.tilt->colour);
        if (u.tilt->alarm) {
            m_pitchValue->setText(QStringLiteral("***"));
            m_rollValue->setText(QStringLiteral("***"));
        } else {
            // The labels show what the indicator holds.
            m_attitudeIndicator->setAttitude(u.tilt->pitch, u.tilt->roll);
            m_pitchValue->setText(QString::fromStdString(LiveDisplayModel::format(m_attitudeIndicator->pitch())));
            m_rollValue->setText(QString::fromStdString(LiveDisplayModel::format(m_attitudeIndicator->roll())));
        }
    }
    if (wasNoData)
        showNoData(false);
}

// showNoData runs only when the state flips, not on every 250 ms tick.
void LiveDisplayWindow::checkForData()
{
    const bool noData = m_model.noData(m_clock.nowMs());
    if (noData != m_noData)
        showNoData(noData);
}

// Only the value and point labels turn grey, while the captions and degree signs keep their
// colours. Leaving the no-data state repaints all ten labels from the stored colours, shadow
// included for Warning.
void LiveDisplayWindow::showNoData(bool noData)
{
    m_noData = noData;
    m_headingIndicator->setNoData(noData);
    m_attitudeIndicator->setNoData(noData);
    if (noData) {
        for (QLabel* l : {m_headingValue, m_headingPoint, m_pitchValue, m_rollValue})
            paint(l, kNoDataText, false);
        return;
    }
    // The labels take their status colours again.
    const LabelColour heading = m_headingColour, tilt = m_tiltColour;
    const QColor hc = colourFor(heading), tc = colourFor(tilt);
    for (QLabel* l : {m_headingCaption, m_headingValue, m_headingDegree, m_headingPoint})
        paint(l, hc, heading == LabelColour::Warning);
    for (QLabel* l : {m_pitchCaption, m_pitchValue, m_pitchDegree, m_rollCaption, m_rollValue, m_rollDegree})
        paint(l, tc, tilt == LabelColour::Warning);
}

// The window is built on the system clock; a test can pass a different Clock to the constructor.
ChildWindow* buildLiveDisplayWindow(const WindowServices& services)
{
    return new LiveDisplayWindow(services.frame, services.messages, services.link, services.state,
                                 platform::Clock::system());
}

}  // namespace vantor
