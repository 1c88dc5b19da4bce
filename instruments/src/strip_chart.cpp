/*
 * Plots kChannelCount scrolling line series over a sliding window of points, using a QChart shown
 * in a QChartView. Each channel keeps its own point buffer, trimmed to m_windowSize. addPoint only
 * marks the channel stale and starts a zero-interval single-shot timer, so the points added in one
 * pass of the event loop reach the chart in one refresh. refresh sets the time axis from all
 * buffered points and pushes stale buffers into their series. updateValueAxis picks a readable
 * tick count for the value limits and reruns whenever the plot area changes size.
 */
#include "instruments/strip_chart.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace instruments {

namespace {

constexpr int kShortChartHeight = 240;

// Per-channel colours in channel order, used until setChannelColor replaces them.
constexpr std::array<QColor, StripChart::kChannelCount> kDefaultColors{
    QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 255, 255)};

// Mantissas that make readable axis steps, best first.
bool isRoundStep(double step, std::initializer_list<double> mantissas)
{
    // The power of ten at or below step, which puts the mantissa in [1, 10): 45 gives 4.5. The
    // 1e-9 keeps an exact power such as 1000, whose log10 may come out just under 3, from dropping
    // to the lower magnitude.
    const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / magnitude;
    return std::any_of(mantissas.begin(), mantissas.end(),
                       [&](double m) { return std::abs(mantissa - m) < 1e-6; });
}

bool isMultiple(double value, double step)
{
    const double q = value / step;
    // The tolerance is in multiples of step, so float error in value / step doesn't hide an exact
    // multiple.
    return std::abs(q - std::round(q)) < 1e-6;
}

// The number of intervals, at most `maxIntervals`, that divides
// [lower, upper] into readable steps with a tick on zero where possible:
// 0..360 in 45s, -45..45 in 15s, -5000..5000 in 1000s.
int valueIntervals(double lower, double upper, int maxIntervals)
{
    int best = std::min(8, maxIntervals);
    int bestScore = std::numeric_limits<int>::max();
    // Candidates are tried in order of preference, and only a strictly lower score wins, so ties
    // go to the earlier one. For 0..360, 8 gives 45 (mantissa 4.5, score 1). No candidate scores
    // 0, so 8 stays.
    for (int n : {8, 10, 6, 9, 5, 4, 7, 3, 2}) {
        if (n > maxIntervals)
            continue;
        const double step = (upper - lower) / n;
        int score = 3;
        if (isRoundStep(step, {1, 2, 2.5, 5}))
            score = 0;
        else if (isRoundStep(step, {1.5, 3, 4, 4.5, 6, 7.5}))
            score = 1;
        // Penalises a lower bound that is off the step grid, since that puts the ticks off zero
        // and off round values.
        if (!isMultiple(lower, step))
            score += 2;
        if (score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    return best;
}

QString labelFormat(double step)
{
    int decimals = 0;
    // Finds the fewest decimals, up to 4, that make the step whole. For example, 0.25 needs two,
    // giving "%.2f".
    while (decimals < 4 && !isMultiple(step * std::pow(10.0, decimals), 1))
        ++decimals;
    return QStringLiteral("%.%1f").arg(decimals);
}

void styleAxis(QValueAxis* axis)
{
    axis->setLabelsColor(style::chartText);
    axis->setLabelsFont(style::chartFont(9));
    axis->setTitleBrush(style::chartText);
    axis->setTitleFont(style::chartFont(10));
    axis->setGridLineColor(style::chartGrid);
    axis->setMinorGridLineColor(style::chartMinorGrid);
    axis->setLinePenColor(style::chartGrid);
    axis->setShadesVisible(false);
}

} // namespace

StripChart::StripChart(QWidget* parent) : QWidget(parent)
{
    m_timeCaption = QStringLiteral("Time");

    m_chart = new QChart;
    // Without animation, each range or data change shows at once instead of easing in.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setBackgroundRoundness(0);
    m_chart->setBackgroundBrush(style::chartBackground);
    m_chart->setPlotAreaBackgroundBrush(style::chartPlotArea);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setMargins(QMargins(4, 4, 8, 4));
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setLabelColor(style::chartText);
    m_chart->legend()->setFont(style::chartFont(9));

    m_timeAxis = new QValueAxis;
    m_valueAxis = new QValueAxis;
    styleAxis(m_timeAxis);
    styleAxis(m_valueAxis);
    // Ticks fall on multiples of the interval counted from 0, not from the left end of the range.
    m_timeAxis->setTickType(QValueAxis::TicksDynamic);
    m_timeAxis->setTickAnchor(0);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    for (int i = 0; i < kChannelCount; ++i) {
        Channel& ch = m_channels[static_cast<size_t>(i)];
        ch.name = QStringLiteral("Channel %1").arg(i + 1);
        ch.color = kDefaultColors[static_cast<size_t>(i)];
        ch.series = new QLineSeries;
        ch.series->setName(ch.name);
        ch.series->setPen(QPen(ch.color, 1.5));
        m_chart->addSeries(ch.series);
        ch.series->attachAxis(m_timeAxis);
        ch.series->attachAxis(m_valueAxis);
    }

    // The view takes ownership of the chart, and addSeries and addAxis hand the series and axes to
    // the chart. Because the view is parented to this widget, the defaulted destructor leaves
    // nothing to free by hand.
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(style::chartBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The value axis' labels follow the plot's height.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { updateValueAxis(); });

    m_refreshTimer = new QTimer(this);
    // A zero-interval single shot fires once control returns to the event loop, after any further
    // points queued in the same pass.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &StripChart::refresh);

    // The plot area may not be laid out yet. In that case updateValueAxis falls back to at most 10
    // intervals.
    updateValueAxis();
    updateTimeAxis();
    updateTimeTitle();
}

StripChart::~StripChart() = default;

void StripChart::setChannel(int channel, const QString& name, const QColor& color)
{
    // setChannelColor ignores an invalid colour, but the name still changes.
    setChannelName(channel, name);
    setChannelColor(channel, color);
}

void StripChart::setChannelName(int channel, const QString& name)
{
    if (!validChannel(channel))
        return;
    Channel& ch = m_channels[static_cast<size_t>(channel)];
    ch.name = name;
    ch.series->setName(name);
    // The legend marker hides itself when the name is empty.
    updateLegendMarker(channel);
}

void StripChart::setChannelColor(int channel, const QColor& color)
{
    if (!validChannel(channel) || !color.isValid())
        return;
    Channel& ch = m_channels[static_cast<size_t>(channel)];
    ch.color = color;
    // Keeps the pen's width and style, and changes only its colour.
    QPen pen = ch.series->pen();
    pen.setColor(color);
    ch.series->setPen(pen);
}

QString StripChart::channelName(int channel) const
{
    return validChannel(channel) ? m_channels[static_cast<size_t>(channel)].name : QString();
}

QColor StripChart::channelColor(int channel) const
{
    return validChannel(channel) ? m_channels[static_cast<size_t>(channel)].color : QColor();
}

bool StripChart::addPoint(int channel, double x, double value)
{
    if (!validChannel(channel) || !std::isfinite(x) || !std::isfinite(value))
        return false;
    Channel& ch = m_channels[static_cast<size_t>(channel)];
    // Points keep the order they were added in and are not sorted by x. Once the window is full,
    // the oldest leave from the front.
    ch.points.emplace_back(x, value);
    while (ch.points.size() > static_cast<size_t>(m_windowSize))
        ch.points.pop_front();
    ch.seriesStale = true;
    // No chart work is done here; the deferred refresh handles it.
    scheduleRefresh();
    return true;
}

void StripChart::setChannelVisible(int channel, bool visible)
{
    if (!validChannel(channel))
        return;
    Channel& ch = m_channels[static_cast<size_t>(channel)];
    if (ch.visible == visible)
        return;
    ch.visible = visible;
    ch.series->setVisible(visible);
    updateLegendMarker(channel);
}

bool StripChart::isChannelVisible(int channel) const
{
    return validChannel(channel) && m_channels[static_cast<size_t>(channel)].visible;
}

int StripChart::pointCount(int channel) const
{
    return validChannel(channel) ? static_cast<int>(m_channels[static_cast<size_t>(channel)].points.size())
                                 : 0;
}

QList<QPointF> StripChart::points(int channel) const
{
    if (!validChannel(channel))
        return {};
    const auto& points = m_channels[static_cast<size_t>(channel)].points;
    return QList<QPointF>(points.begin(), points.end());
}

void StripChart::setLowerLimit(double value)
{
    // Keeps the other bound. setLimits doesn't require lower ≤ upper, because updateValueAxis
    // orders the two.
    setLimits(value, m_upper);
}

void StripChart::setUpperLimit(double value)
{
    setLimits(m_lower, value);
}

void StripChart::setLimits(double lower, double upper)
{
    // A non-finite bound leaves that side unchanged.
    if (std::isfinite(lower))
        m_lower = lower;
    if (std::isfinite(upper))
        m_upper = upper;
    updateValueAxis();
}

void StripChart::setUnitsCaption(const QString& caption)
{
    m_unitsCaption = caption;
    m_valueAxis->setTitleText(caption);
}

void StripChart::setTimeCaption(const QString& caption)
{
    m_timeCaption = caption;
    updateTimeTitle();
}

void StripChart::setStartTime(const QDateTime& start)
{
    m_startTime = start;
    updateTimeTitle();
}

void StripChart::setWindowSize(int points)
{
    m_windowSize = std::clamp(points, kMinWindowSize, kMaxWindowSize);
    for (Channel& ch : m_channels) {
        if (ch.points.size() <= static_cast<size_t>(m_windowSize))
            continue;
        while (ch.points.size() > static_cast<size_t>(m_windowSize))
            ch.points.pop_front();
        // Only channels that were actually trimmed are marked stale.
        ch.seriesStale = true;
    }
    // The refresh runs either way, since the time axis estimate uses the window size.
    scheduleRefresh();
}

void StripChart::clear()
{
    for (Channel& ch : m_channels) {
        ch.points.clear();
        // Releases the buffers' memory as well as emptying them.
        ch.points.shrink_to_fit();
        ch.seriesStale = true;
    }
    // Any pending refresh is dropped and the refresh runs now, so the chart empties at once.
    m_refreshTimer->stop();
    refresh();
}

void StripChart::resizeEvent(QResizeEvent* event)
{
    // A short chart keeps its height for the plot: the legend moves to the
    // side and the time axis drops its caption.
    const bool shortChart = height() < kShortChartHeight;
    m_chart->legend()->setAlignment(shortChart ? Qt::AlignRight : Qt::AlignTop);
    m_timeAxis->setTitleVisible(!shortChart);
    QWidget::resizeEvent(event);
}

void StripChart::scheduleRefresh()
{
    // If a refresh is already pending, that one refresh picks up this change too.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void StripChart::refresh()
{
    // A series lays out its whole line (and strokes its outline) each time
    // its points or the axis' range change. The new points go in after the
    // new range, and the old ones leave before it, so that a scroll costs
    // one layout per series and not two; a series that has not changed
    // only follows the range.
    for (Channel& ch : m_channels) {
        // count() > 0 skips clearing a series that is already empty.
        if (ch.seriesStale && ch.series->count() > 0)
            ch.series->clear();
    }
    updateTimeAxis();
    for (Channel& ch : m_channels) {
        if (!ch.seriesStale)
            continue;
        ch.series->replace(QList<QPointF>(ch.points.begin(), ch.points.end()));
        ch.seriesStale = false;
    }
}

void StripChart::updateValueAxis()
{
    double lower = std::min(m_lower, m_upper);
    double upper = std::max(m_lower, m_upper);
    // Equal or nearly equal limits get a range one unit wide: 5 and 5 become 4.5..5.5.
    if (upper - lower < std::abs(upper) * 1e-12 || upper == lower) {
        lower -= 0.5;
        upper += 0.5;
    }
    // Room for a label every 20 pixels or so of the plot's height.
    const qreal plotHeight = m_chart->plotArea().height();
    // For example, a 150-pixel plot allows 7 intervals, and a height of 0 (not yet laid out)
    // allows 10.
    const int maxIntervals = plotHeight > 0 ? std::clamp(static_cast<int>(plotHeight / 20), 2, 10) : 10;
    const int intervals = valueIntervals(lower, upper, maxIntervals);
    // Adds one minor grid line between ticks once an interval is more than 40 pixels tall.
    m_valueAxis->setMinorTickCount(plotHeight / intervals > 40 ? 1 : 0);
    m_valueAxis->setRange(lower, upper);
    // tickCount counts tick lines, which is one more than the number of intervals.
    m_valueAxis->setTickCount(intervals + 1);
    m_valueAxis->setLabelFormat(labelFormat((upper - lower) / intervals));
}

void StripChart::updateTimeAxis()
{
    // Span the window: from the oldest point to where the newest will be
    // once the window is full, judged from the spacing so far.
    double first = std::numeric_limits<double>::infinity();
    double last = -first;
    double estimatedSpan = 0;
    for (const Channel& ch : m_channels) {
        if (ch.points.empty())
            continue;
        // Points may arrive out of x order, so the extremes are searched for rather than taken
        // from the ends of the buffer.
        const auto [lo, hi] = std::minmax_element(ch.points.begin(), ch.points.end(),
                                                  [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        first = std::min(first, lo->x());
        last = std::max(last, hi->x());
        if (ch.points.size() >= 2) {
            const double spacing = (hi->x() - lo->x()) / static_cast<double>(ch.points.size() - 1);
            // Example: 10 points from x = 0 to 9 give a spacing of 1. With a window of 100 the
            // estimate is 99, so the axis runs 0..99 and the line grows from the left instead of
            // stretching to fill the plot.
            estimatedSpan = std::max(estimatedSpan, spacing * (m_windowSize - 1));
        }
    }
    // No channel has any points.
    if (!std::isfinite(first)) {
        first = 0;
        last = 0;
    }
    double span = std::max(last - first, estimatedSpan);
    // Catches a single point, identical x values and NaN.
    if (!(span > 0))
        span = 1;
    const double step = detail::niceStep(span, 8);
    // Qt Charts makes a tick item for every interval at once: a wide range
    // with the old narrow interval would cost thousands. So a coarser
    // interval goes in before the range, a finer one after it.
    if (step > m_timeAxis->tickInterval()) {
        m_timeAxis->setTickInterval(step);
        m_timeAxis->setRange(first, first + span);
    } else {
        m_timeAxis->setRange(first, first + span);
        m_timeAxis->setTickInterval(step);
    }
    // Labels get as many decimals as the step needs.
    m_timeAxis->setLabelFormat(labelFormat(step));
}

void StripChart::updateTimeTitle()
{
    QString title = m_timeCaption;
    if (m_startTime.isValid())
        title += QStringLiteral("  (start %1)").arg(m_startTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_timeAxis->setTitleText(title);
}

void StripChart::updateLegendMarker(int channel)
{
    // There is no range check here, so callers must validate the channel first.
    const Channel& ch = m_channels[static_cast<size_t>(channel)];
    const auto markers = m_chart->legend()->markers(ch.series);
    for (QLegendMarker* marker : markers)
        marker->setVisible(ch.visible && !ch.name.isEmpty());
}

} // namespace instruments
