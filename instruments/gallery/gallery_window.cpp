/*
 * Shows the instrument widgets in one window, driven by a made-up flight. flightAt turns a time in
 * seconds into heading, pitch and roll; showInstruments pushes one such attitude into the dials,
 * gauges and digit displays, and plot turns it into four field channels on the strip chart. The
 * constructor builds the panels first, because plot and showInstruments use the widgets they
 * create, then fills the chart with one window of past points and starts two timers that read one
 * shared elapsed clock added to the given start time. m_chartX, the chart's x position, is the
 * only value plot keeps between calls.
 */
#include "gallery_window.h"

#include "instruments/angular_gauge.h"
#include "instruments/attitude_indicator.h"
#include "instruments/compass_dial.h"
#include "instruments/console_panel.h"
#include "instruments/heading_indicator.h"
#include "instruments/seven_segment_display.h"
#include "instruments/sliding_scale.h"
#include "instruments/strip_chart.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <numbers>

using namespace instruments;

namespace {

constexpr int kInstrumentPeriodMs = 50; // 20 updates a second
constexpr int kChartPeriodMs = 67;      // 15 points a second, as the demos plot
// The chart's x moves by this fixed step for each point, not by elapsed time, so a timer that
// fires late still adds evenly spaced points.
constexpr double kChartStep = 0.05;     // x advance per plotted point

// Every caption is a bold, centred label that wraps its text.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumWidth(40);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

GalleryWindow::GalleryWindow(double startSeconds, QWidget* parent)
    : QWidget(parent), m_startSeconds(startSeconds)
{
    setWindowTitle(QStringLiteral("Instrument Gallery"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(buildFlightInstruments(), 0, 0);
    layout->addWidget(buildConsole(), 0, 1);
    layout->addWidget(buildChart(), 1, 0, 1, 2);
    layout->setRowStretch(0, 3);
    layout->setRowStretch(1, 2);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);

    // History for the chart, so that it shows a full window at once.
    const int history = m_chart->windowSize();
    // Counts down so that the oldest point comes first; with a window of 300 points, the first
    // lies 300 × 67 ms = 20.1 s before the start time.
    for (int i = history; i > 0; --i)
        plot(m_startSeconds - i * kChartPeriodMs / 1000.0);
    // The instruments get a first attitude at once instead of waiting for the first timer tick.
    showInstruments(m_startSeconds);

    // Both timer lambdas capture the clock by value; shared ownership keeps it alive for as long
    // as either lambda exists. The timers are children of the window and stop with it.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto* instrumentTimer = new QTimer(this);
    connect(instrumentTimer, &QTimer::timeout, this,
            [this, clock] { showInstruments(m_startSeconds + clock->elapsed() / 1000.0); });
    instrumentTimer->start(kInstrumentPeriodMs);
    auto* chartTimer = new QTimer(this);
    connect(chartTimer, &QTimer::timeout, this,
            [this, clock] { plot(m_startSeconds + clock->elapsed() / 1000.0); });
    chartTimer->start(kChartPeriodMs);
}

// Depends only on t, so the back-filled history and the live points follow one flight. Adding 3600
// keeps the fmod argument positive, since fmod of a negative number is negative, as long as t is
// above about −1190 s. For example, t = 10 gives 30 + 20·sin(2π·10/41) ≈ 49.99, then fmod(3649.99,
// 360) ≈ 49.99°.
GalleryWindow::Attitude GalleryWindow::flightAt(double t)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    // A slow turn through all headings with a gentle weave, a pitch cycle
    // and a bank that swings both ways.
    const double heading = std::fmod(t * 3 + 20 * std::sin(twoPi * t / 41) + 3600, 360);
    const double pitch = 14 * std::sin(twoPi * t / 17);
    // The two sine terms add to at most ±46°, inside the roll gauge's −90 to 90 range.
    const double roll = 38 * std::sin(twoPi * t / 23) + 8 * std::sin(twoPi * t / 7);
    return {heading, pitch, roll};
}

QWidget* GalleryWindow::buildFlightInstruments()
{
    auto* panel = new ConsolePanel(this);
    auto* grid = new QGridLayout(panel);
    m_heading = new HeadingIndicator(panel);
    m_heading->setBackgroundColor(Qt::black);
    m_attitude = new AttitudeIndicator(panel);
    m_attitude->setBackgroundColor(Qt::black);
    // The third indicator is set level once and disabled; showInstruments never updates it.
    m_frozenAttitude = new AttitudeIndicator(panel);
    m_frozenAttitude->setBackgroundColor(Qt::black);
    m_frozenAttitude->setAttitude(0, 0);
    m_frozenAttitude->setEnabled(false);
    m_headingLabel = caption(QString(), panel);
    m_attitudeLabel = caption(QString(), panel);
    grid->addWidget(m_heading, 0, 0);
    grid->addWidget(m_attitude, 0, 1);
    grid->addWidget(m_frozenAttitude, 0, 2);
    grid->addWidget(m_headingLabel, 1, 0);
    grid->addWidget(m_attitudeLabel, 1, 1);
    grid->addWidget(caption(QStringLiteral("Disabled (heading only)"), panel), 1, 2);
    grid->setRowStretch(0, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    return panel;
}

QWidget* GalleryWindow::buildConsole()
{
    auto* panel = new ConsolePanel(this);
    auto* grid = new QGridLayout(panel);

    m_rollGauge = new AngularGauge(panel);
    m_rollGauge->setRange(-90, 90);
    m_rollGauge->setSweep(180);
    m_rollGauge->setTitle(QStringLiteral("Roll"));
    m_rollGauge->setUnits(QStringLiteral("Degrees"));
    m_rollGauge->setCurrentMax(20);
    m_rollGauge->setCurrentMin(-20);

    m_pitchScale = new SlidingScale(panel);
    m_pitchScale->setTitle(QStringLiteral("Pitch"));
    m_pitchScale->setSpan(50);

    m_compass = new CompassDial(panel);

    m_rollDisplay = new SevenSegmentDisplay(panel);
    m_pitchDisplay = new SevenSegmentDisplay(panel);
    m_azimuthDisplay = new SevenSegmentDisplay(panel);
    m_azimuthDisplay->setSignCell(false);
    m_azimuthDisplay->setLeadingZeros(true);
    for (auto* display : {m_rollDisplay, m_pitchDisplay, m_azimuthDisplay}) {
        display->setBackgroundColor(Qt::black);
        display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The three pointers have different types, so the list needs its element type written out; the
    // braced list above can be deduced because its three displays share one type.
    for (InstrumentWidget* w : std::initializer_list<InstrumentWidget*>{m_rollGauge, m_pitchScale, m_compass})
        w->setBackgroundColor(Qt::black);

    grid->addWidget(m_rollGauge, 0, 0);
    grid->addWidget(m_pitchScale, 0, 1);
    grid->addWidget(m_compass, 0, 2);
    grid->addWidget(m_rollDisplay, 1, 0);
    grid->addWidget(m_pitchDisplay, 1, 1);
    grid->addWidget(m_azimuthDisplay, 1, 2);
    grid->setRowStretch(0, 4);
    grid->setRowStretch(1, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    return panel;
}

// Channels 0 to 3 match the order of the addPoint calls in plot. With pitch within ±14°, the
// magnitude stays below about 4.4 thousand, inside the ±5000 limits.
QWidget* GalleryWindow::buildChart()
{
    m_chart = new StripChart(this);
    m_chart->setChannel(0, QStringLiteral("X Axis"), QColor(255, 0, 0));
    m_chart->setChannel(1, QStringLiteral("Y Axis"), QColor(0, 255, 0));
    m_chart->setChannel(2, QStringLiteral("Z Axis"), QColor(0, 0, 255));
    m_chart->setChannel(3, QStringLiteral("Magnitude"), QColor(0, 255, 255));
    m_chart->setUnitsCaption(QStringLiteral("Counts"));
    m_chart->setLimits(-5000, 5000);
    m_chart->setStartTime(QDateTime::currentDateTime());
    m_chart->setMinimumHeight(160);
    return m_chart;
}

void GalleryWindow::showInstruments(double seconds)
{
    const Attitude a = flightAt(seconds);
    m_heading->setHeading(a.heading);
    m_attitude->setAttitude(a.pitch, a.roll);
    // The labels read the values back from the widgets rather than from a, so they show whatever
    // the widgets hold, including any wrapping or limiting they apply.
    m_headingLabel->setText(QStringLiteral("Heading %1°").arg(m_heading->heading(), 0, 'f', 1));
    m_attitudeLabel->setText(QStringLiteral("Pitch %1°   Roll %2°")
                                 .arg(m_attitude->pitch(), 0, 'f', 1)
                                 .arg(m_attitude->roll(), 0, 'f', 1));

    m_rollGauge->setValue(a.roll);
    m_rollDisplay->setValue(a.roll);
    m_pitchScale->setValue(a.pitch);
    m_pitchDisplay->setValue(a.pitch);
    m_compass->setAzimuth(a.heading);
    // The display takes the compass's own azimuth, for the same reason as the labels above.
    m_azimuthDisplay->setValue(m_compass->azimuth());
}

void GalleryWindow::plot(double seconds)
{
    // A magnetometer turning with the flight: the horizontal field swings
    // between X and Y with the heading, the vertical one nods with pitch.
    const Attitude a = flightAt(seconds);
    // For example, heading 90° and pitch 0° give x ≈ 0 plus the 40-count ripple, y = −3200, z =
    // 2600 and a magnitude of about 4123.
    const double h = a.heading * std::numbers::pi / 180;
    const double p = a.pitch * std::numbers::pi / 180;
    const double x = 3200 * std::cos(h) * std::cos(p) + 40 * std::sin(seconds * 5);
    const double y = -3200 * std::sin(h);
    const double z = 2600 * std::cos(p) - 1200 * std::sin(p);
    // x is advanced before the points are added, so the first point of a window lies one step
    // above the starting value, and all four channels share each x.
    m_chartX += kChartStep;
    m_chart->addPoint(0, m_chartX, x);
    m_chart->addPoint(1, m_chartX, y);
    m_chart->addPoint(2, m_chartX, z);
    m_chart->addPoint(3, m_chartX, std::sqrt(x * x + y * y + z * z));
}
