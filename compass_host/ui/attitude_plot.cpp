/*
 * Records orientations into a bounded history and feeds two strip charts, one with azimuth alone
 * and one with pitch and roll. addAttitude thins the incoming samples to one per kPointMs by a
 * monotonic clock and stores them in m_kept, which is capped at the chart window. It draws only
 * while the widget is visible. showEvent clears both charts and replays the history, so a plot
 * shown after being hidden catches up. clear resets the charts, the history and the thinning clock
 * together.
 */
#include "ui/attitude_plot.h"

#include <QHBoxLayout>

#include <cmath>

#include "instruments/strip_chart.h"

namespace orbisk {

namespace {
// 5 minutes × 60 × 1000 ms / 500 ms = 600 points, used both as each chart's window and as the cap
// on m_kept.
constexpr int kWindowPoints = AttitudePlot::kMinutes * 60 * 1000 / AttitudePlot::kPointMs;
}

AttitudePlot::AttitudePlot(QWidget* parent) : QWidget(parent)
{
    setObjectName("attitudePlot");
    m_heading = new instruments::StripChart(this);
    m_heading->setChannel(0, "Azimuth", QColor(0, 90, 200));
    for (int c = 1; c < instruments::StripChart::kChannelCount; ++c)
        m_heading->setChannelVisible(c, false);
    m_heading->setLimits(0, 360);
    m_heading->setUnitsCaption("Degrees");
    m_heading->setTimeCaption("Time (s)");
    m_heading->setWindowSize(kWindowPoints);

    m_pitchRoll = new instruments::StripChart(this);
    m_pitchRoll->setChannel(0, "Pitch", QColor(200, 40, 40));
    m_pitchRoll->setChannel(1, "Roll", QColor(20, 150, 40));
    for (int c = 2; c < instruments::StripChart::kChannelCount; ++c)
        m_pitchRoll->setChannelVisible(c, false);
    m_pitchRoll->setLimits(-45, 45);
    m_pitchRoll->setUnitsCaption("Degrees");
    m_pitchRoll->setTimeCaption("Time (s)");
    m_pitchRoll->setWindowSize(kWindowPoints);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_heading);
    layout->addWidget(m_pitchRoll);
    setMinimumHeight(300);
    // Timestamps are milliseconds since construction, and plotted times are these divided by 1000,
    // in seconds.
    m_clock.start();
}

void AttitudePlot::addAttitude(double azimuth, double pitch, double roll)
{
    const qint64 now = m_clock.elapsed();
    // At 10 samples a second, the samples at 0, 500 and 1000 ms are kept and the ones between are
    // dropped; m_lastMs of -1 lets the first sample through.
    if (m_lastMs >= 0 && now - m_lastMs < kPointMs)
        return;
    m_lastMs = now;
    const Point p{static_cast<double>(now) / 1000.0, azimuth, pitch, roll};
    m_kept.push_back(p);
    // Past 600 points the oldest is dropped, so a replay never exceeds the chart window.
    if (m_kept.size() > static_cast<std::size_t>(kWindowPoints))
        m_kept.pop_front();
    // A hidden chart is not fed: drawing is the dear part.
    if (isVisible())
        plot(p);
}

void AttitudePlot::plot(const Point& p)
{
    m_heading->addPoint(0, p.t, p.azimuth);
    m_pitchRoll->addPoint(0, p.t, p.pitch);
    m_pitchRoll->addPoint(1, p.t, p.roll);
    // Steeper attitudes widen the scale instead of leaving the chart.
    const double steepest = std::max(std::fabs(p.pitch), std::fabs(p.roll));
    // A pitch of 50 exceeds the upper limit of 45 and switches the scale to ±90; nothing in this
    // file narrows it back.
    if (steepest > m_pitchRoll->upperLimit())
        m_pitchRoll->setLimits(-90, 90);
}

void AttitudePlot::showEvent(QShowEvent* event)
{
    // Clearing first keeps points that were drawn before hiding from being added twice by the
    // replay.
    m_heading->clear();
    m_pitchRoll->clear();
    for (const Point& p : m_kept)
        plot(p);
    QWidget::showEvent(event);
}

void AttitudePlot::clear()
{
    m_heading->clear();
    m_pitchRoll->clear();
    m_kept.clear();
    // With -1, the next sample is kept at once, whatever the clock says.
    m_lastMs = -1;
}

}  // namespace orbisk
