// The strip chart: channels, points, the bounded window, show and hide,
// limits, captions, clear, and drawing.

#include "instruments/strip_chart.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRegularExpression>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>

using namespace instruments;

namespace {

// Used for the refused point and the refused lower limit below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Series are looked up by position, so the chart's series list must be in channel order;
// qobject_cast gives null if the series is not a QLineSeries.
QLineSeries* seriesOf(const StripChart& chart, int channel)
{
    return qobject_cast<QLineSeries*>(chart.chart()->series().at(channel));
}

// Takes the first axis of the given orientation, which must exist since constFirst needs a
// non-empty list.
QValueAxis* axisOf(const StripChart& chart, Qt::Orientation orientation)
{
    return qobject_cast<QValueAxis*>(chart.chart()->axes(orientation).constFirst());
}

} // namespace

// Many checks use QTRY_COMPARE because the line series catch up with the stored points on a later
// pass of the event loop; QTRY_COMPARE keeps processing events until the values match or it times
// out.
class StripChartTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void channels();
    void badPointsAreRefused_data();
    void badPointsAreRefused();
    void windowStaysBoundedForAnHour();
    void windowSizeChanges();
    void seriesFollowThePoints();
    void timeAxisSpansTheWindow();
    void showAndHide();
    void clearKeepsSettings();
    void limits_data();
    void limits();
    void readableValueSteps_data();
    void readableValueSteps();
    void captionsAndStartTime();
    void drawsVisibleChannels_data();
    void drawsVisibleChannels();
};

// QtTest calls init before every test function, so the warning rule below covers them all.
void StripChartTest::init()
{
    // The offscreen platform's own notices are not the chart's.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*")));
}

void StripChartTest::channels()
{
    StripChart chart;
    // The chart creates one series per channel up front.
    QCOMPARE(chart.chart()->series().size(), StripChart::kChannelCount);
    chart.setChannel(0, QStringLiteral("X Axis"), QColor(255, 0, 0));
    chart.setChannel(3, QStringLiteral("Magnitude"), QColor(0, 255, 255));
    QCOMPARE(chart.channelName(0), QStringLiteral("X Axis"));
    QCOMPARE(chart.channelColor(3), QColor(0, 255, 255));
    // setChannel passes the name to the series and the colour to its pen.
    QCOMPARE(seriesOf(chart, 0)->name(), QStringLiteral("X Axis"));
    QCOMPARE(seriesOf(chart, 3)->pen().color(), QColor(0, 255, 255));
    for (int ch = 0; ch < StripChart::kChannelCount; ++ch)
        QVERIFY(chart.isChannelVisible(ch));

    // Channels that do not exist: nothing happens, nothing is reported.
    chart.setChannel(4, QStringLiteral("none"), Qt::red);
    chart.setChannelVisible(-1, false);
    // Queries on missing channels return empty results: a null string, an invalid colour, false, 0
    // and an empty list.
    QCOMPARE(chart.channelName(4), QString());
    QVERIFY(!chart.channelColor(-1).isValid());
    QVERIFY(!chart.isChannelVisible(4));
    QCOMPARE(chart.pointCount(4), 0);
    QVERIFY(chart.points(-1).isEmpty());
}

void StripChartTest::badPointsAreRefused_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("value");
    QTest::newRow("channel -1") << -1 << 1.0 << 2.0;
    QTest::newRow("channel 4") << 4 << 1.0 << 2.0;
    QTest::newRow("value not a number") << 0 << 1.0 << kNaN;
    QTest::newRow("value infinite") << 0 << 1.0 << std::numeric_limits<double>::infinity();
    QTest::newRow("x not a number") << 0 << kNaN << 2.0;
}

void StripChartTest::badPointsAreRefused()
{
    QFETCH(int, channel);
    QFETCH(double, x);
    QFETCH(double, value);
    StripChart chart;
    // One good point is added first so that a refused point can be seen not to disturb it.
    QVERIFY(chart.addPoint(0, 0.5, 1));
    // addPoint returns false for a channel outside 0..kChannelCount-1, for a non-finite value and
    // for a NaN x.
    QVERIFY(!chart.addPoint(channel, x, value));
    QCOMPARE(chart.pointCount(0), 1);
    // Waiting on the series checks that nothing refused reaches it on a later pass either.
    QTRY_COMPARE(seriesOf(chart, 0)->count(), 1);
}

void StripChartTest::windowStaysBoundedForAnHour()
{
    // 15 points a second for an hour on all four channels.
    StripChart chart;
    const int window = chart.windowSize();
    QCOMPARE(window, StripChart::kDefaultWindowSize);
    // That is 54000 points per channel, far past the window, so the count must stop at the window
    // size.
    constexpr int kPoints = 15 * 3600;
    for (int i = 1; i <= kPoints; ++i) {
        // x is computed the same way here and in the checks below, so the exact comparisons hold.
        const double x = i * 0.05;
        for (int ch = 0; ch < StripChart::kChannelCount; ++ch)
            QVERIFY(chart.addPoint(ch, x, ch * 100 + i % 360));
        // Letting pending events run during the loop means series updates happen while the points
        // keep arriving, not only once at the end.
        if (i % 5000 == 0)
            QCoreApplication::processEvents(); // let the chart draw now and then
    }
    for (int ch = 0; ch < StripChart::kChannelCount; ++ch) {
        QCOMPARE(chart.pointCount(ch), window);
        const QList<QPointF> kept = chart.points(ch);
        // The newest points are kept, oldest first.
        QCOMPARE(kept.constLast(), QPointF(kPoints * 0.05, ch * 100 + kPoints % 360));
        // With i running from 1, the kept points are i = kPoints - window + 1 up to kPoints, so
        // the oldest x is that first i times 0.05.
        QCOMPARE(kept.constFirst().x(), (kPoints - window + 1) * 0.05);
        QTRY_COMPARE(seriesOf(chart, ch)->count(), window);
    }
}

void StripChartTest::windowSizeChanges()
{
    StripChart chart;
    for (int i = 0; i < 500; ++i)
        chart.addPoint(1, i, i);
    // Shrinking the window drops the oldest points at once: of x = 0..499 only 400..499 remain.
    chart.setWindowSize(100);
    QCOMPARE(chart.windowSize(), 100);
    QCOMPARE(chart.pointCount(1), 100);
    QCOMPARE(chart.points(1).constFirst(), QPointF(400, 400));
    QTRY_COMPARE(seriesOf(chart, 1)->count(), 100);

    // A window of 0 is raised to kMinWindowSize and the stored points are cut to it; the largest
    // int is lowered to kMaxWindowSize.
    chart.setWindowSize(0);
    QCOMPARE(chart.windowSize(), StripChart::kMinWindowSize);
    QCOMPARE(chart.pointCount(1), StripChart::kMinWindowSize);
    chart.setWindowSize(std::numeric_limits<int>::max());
    QCOMPARE(chart.windowSize(), StripChart::kMaxWindowSize);
}

void StripChartTest::seriesFollowThePoints()
{
    // Only channels with new points are handed to their series again; the
    // others must still show what they keep, whatever else changed.
    StripChart chart;
    // A window of 10 keeps the trim easy to trace: both channels hold x = 0..5 after the first
    // loop.
    chart.setWindowSize(10);
    for (int i = 0; i < 6; ++i) {
        chart.addPoint(0, i, i);
        chart.addPoint(1, i, -i);
    }
    QTRY_COMPARE(seriesOf(chart, 0)->points(), chart.points(0));
    QCOMPARE(seriesOf(chart, 1)->points(), chart.points(1));

    // Channel 0 reaches 14 points and keeps x = 4..13; channel 1 gets nothing new and must still
    // match.
    for (int i = 6; i < 14; ++i)
        chart.addPoint(0, i, i); // channel 0 scrolls, channel 1 stands
    QTRY_COMPARE(seriesOf(chart, 0)->points(), chart.points(0));
    QCOMPARE(seriesOf(chart, 0)->count(), 10);
    QCOMPARE(seriesOf(chart, 1)->points(), chart.points(1));

    // Channel 0 then keeps x = 10..13 and channel 1 keeps x = 2..5.
    chart.setWindowSize(4); // drops the oldest of both
    QTRY_COMPARE(seriesOf(chart, 1)->points(), chart.points(1));
    QCOMPARE(seriesOf(chart, 1)->count(), 4);
    QCOMPARE(seriesOf(chart, 0)->points(), chart.points(0));
    QCOMPARE(seriesOf(chart, 0)->points().constFirst(), QPointF(10, 10));
}

void StripChartTest::timeAxisSpansTheWindow()
{
    StripChart chart;
    chart.setWindowSize(100);
    QValueAxis* time = axisOf(chart, Qt::Horizontal);
    // Half full: the trace starts at the left and the axis already spans
    // the whole window, so the trace grows without the axis jumping.
    for (int i = 0; i < 50; ++i)
        chart.addPoint(0, 10 + i * 0.05, 1);
    QTRY_COMPARE(seriesOf(chart, 0)->count(), 50);
    // After 50 points the axis runs from the first x, 10, to 10 + 99 * 0.05 = 14.95, room for all
    // 100 points.
    QCOMPARE(time->min(), 10.0);
    // The upper end is compared within 1e-9 of the computed sum.
    QVERIFY(std::abs(time->max() - (10 + 99 * 0.05)) < 1e-9);
    // Full and beyond: the axis follows the newest points.
    for (int i = 50; i < 300; ++i)
        chart.addPoint(0, 10 + i * 0.05, 1);
    // With 300 points the window holds i = 200..299, so the axis runs from 20 to 24.95.
    QTRY_COMPARE(time->min(), 10 + 200 * 0.05);
    QVERIFY(std::abs(time->max() - (10 + 299 * 0.05)) < 1e-9);
}

void StripChartTest::showAndHide()
{
    StripChart chart;
    // Hiding a channel hides its series and legend markers but keeps its stored points.
    chart.setChannelVisible(2, false);
    QVERIFY(!chart.isChannelVisible(2));
    QVERIFY(!seriesOf(chart, 2)->isVisible());
    for (QLegendMarker* marker : chart.chart()->legend()->markers(seriesOf(chart, 2)))
        QVERIFY(!marker->isVisible());
    // A hidden channel keeps receiving points.
    QVERIFY(chart.addPoint(2, 1, 5));
    QCOMPARE(chart.pointCount(2), 1);

    // Showing the channel again brings back the point added while it was hidden.
    chart.setChannelVisible(2, true);
    QVERIFY(chart.isChannelVisible(2));
    QVERIFY(seriesOf(chart, 2)->isVisible());
    QCOMPARE(chart.points(2), QList<QPointF>{QPointF(1, 5)});
}

void StripChartTest::clearKeepsSettings()
{
    StripChart chart;
    chart.setChannel(1, QStringLiteral("Pitch"), Qt::green);
    chart.setChannelVisible(3, false);
    chart.setLimits(-45, 45);
    chart.setUnitsCaption(QStringLiteral("Degrees"));
    // Each channel gets x = 0..19 with the same values.
    for (int i = 0; i < 20; ++i)
        for (int ch = 0; ch < StripChart::kChannelCount; ++ch)
            chart.addPoint(ch, i, i);
    QTRY_COMPARE(seriesOf(chart, 0)->count(), 20);

    // clear empties the stored points and the series, but keeps names, visibility, limits and
    // captions.
    chart.clear();
    for (int ch = 0; ch < StripChart::kChannelCount; ++ch) {
        QCOMPARE(chart.pointCount(ch), 0);
        QCOMPARE(seriesOf(chart, ch)->count(), 0); // at once, not on the next pass
    }
    QCOMPARE(chart.channelName(1), QStringLiteral("Pitch"));
    QVERIFY(!chart.isChannelVisible(3));
    QCOMPARE(chart.lowerLimit(), -45.0);
    QCOMPARE(chart.upperLimit(), 45.0);
    QCOMPARE(chart.unitsCaption(), QStringLiteral("Degrees"));

    // Points added after a clear start a fresh trace.
    chart.addPoint(0, 100, 1);
    QTRY_COMPARE(seriesOf(chart, 0)->count(), 1);
}

void StripChartTest::limits_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("heldLower");
    QTest::addColumn<double>("heldUpper");
    QTest::addColumn<double>("axisMin");
    QTest::addColumn<double>("axisMax");
    // Each row starts from limits of 0 to 100 and sets the lower limit before the upper.
    QTest::newRow("heading") << 0.0 << 360.0 << 0.0 << 360.0 << 0.0 << 360.0;
    QTest::newRow("counts") << -5000.0 << 5000.0 << -5000.0 << 5000.0 << -5000.0 << 5000.0;
    // The limits are held as given, but the axis shows them from smaller to larger.
    QTest::newRow("reversed shows the span") << 100.0 << -100.0 << 100.0 << -100.0 << -100.0 << 100.0;
    // Equal limits are held, but the axis is widened to 4.5..5.5 so that it has height.
    QTest::newRow("equal widens") << 5.0 << 5.0 << 5.0 << 5.0 << 4.5 << 5.5;
    // A NaN lower limit is ignored, leaving the 0 set first.
    QTest::newRow("lower not a number") << kNaN << 30.0 << 0.0 << 30.0 << 0.0 << 30.0;
}

void StripChartTest::limits()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, heldLower);
    QFETCH(double, heldUpper);
    QFETCH(double, axisMin);
    QFETCH(double, axisMax);
    StripChart chart;
    chart.setLimits(0, 100);
    chart.setLowerLimit(lower);
    chart.setUpperLimit(upper);
    QCOMPARE(chart.lowerLimit(), heldLower);
    QCOMPARE(chart.upperLimit(), heldUpper);
    QValueAxis* axis = axisOf(chart, Qt::Vertical);
    QCOMPARE(axis->min(), axisMin);
    QCOMPARE(axis->max(), axisMax);
}

void StripChartTest::readableValueSteps_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    // The step is the span over the tick intervals: 360 / 45 gives 8 intervals, so 9 ticks.
    QTest::newRow("heading") << 0.0 << 360.0 << 45.0;
    // Likewise 90 / 15 gives 6 intervals, 10000 / 1000 gives 10, 30000 / 5000 gives 6 and 2000 /
    // 250 gives 8.
    QTest::newRow("pitch and roll") << -45.0 << 45.0 << 15.0;
    QTest::newRow("counts") << -5000.0 << 5000.0 << 1000.0;
    QTest::newRow("magnetometer counts") << -15000.0 << 15000.0 << 5000.0;
    QTest::newRow("milligauss") << -1000.0 << 1000.0 << 250.0;
}

void StripChartTest::readableValueSteps()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    StripChart chart;
    chart.resize(900, 700);
    // The chart is shown and exposed so that the layout gives it a real plot area.
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setLimits(lower, upper);
    QValueAxis* axis = axisOf(chart, Qt::Vertical);
    // The plot must be taller than 250 pixels before the tick count is judged at full size.
    QTRY_VERIFY(chart.chart()->plotArea().height() > 250);
    // The step is derived from the tick count rather than read from the axis.
    QCOMPARE((upper - lower) / (axis->tickCount() - 1), step);

    // A small chart has fewer labels, so that they do not collide,
    chart.resize(400, 200);
    QTRY_VERIFY(chart.chart()->plotArea().height() < 150);
    // At most one interval for every 20 pixels of plot height: under 150 pixels that allows at
    // most 7.
    QTRY_VERIFY(axis->tickCount() - 1 <= chart.chart()->plotArea().height() / 20);
    // Three ticks, two intervals, is the least the small chart may show.
    QVERIFY(axis->tickCount() >= 3);
    // and gives its height to the plot: legend at the side, no time caption.
    QCOMPARE(chart.chart()->legend()->alignment(), Qt::AlignRight);
    QVERIFY(!axisOf(chart, Qt::Horizontal)->isTitleVisible());
}

void StripChartTest::captionsAndStartTime()
{
    StripChart chart;
    // The time caption defaults to "Time" and is also the title of the horizontal axis.
    QCOMPARE(chart.timeCaption(), QStringLiteral("Time"));
    QCOMPARE(axisOf(chart, Qt::Horizontal)->titleText(), QStringLiteral("Time"));
    chart.setUnitsCaption(QStringLiteral("milliGauss"));
    // The units caption becomes the title of the vertical axis.
    QCOMPARE(axisOf(chart, Qt::Vertical)->titleText(), QStringLiteral("milliGauss"));
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    chart.setStartTime(start);
    QCOMPARE(chart.startTime(), start);
    // Once a start time is set, the horizontal title adds it after two spaces, as year-month-day
    // and 24-hour time.
    QCOMPARE(axisOf(chart, Qt::Horizontal)->titleText(), QStringLiteral("Time  (start 2026-03-04 05:06:07)"));
}

void StripChartTest::drawsVisibleChannels_data()
{
    QTest::addColumn<QSize>("size");
    // Sizes run from a very small chart to a large one, all drawn offscreen.
    QTest::newRow("small") << QSize(160, 120);
    QTest::newRow("medium") << QSize(640, 360);
    QTest::newRow("large") << QSize(1600, 900);
}

void StripChartTest::drawsVisibleChannels()
{
    QFETCH(QSize, size);
    StripChart chart;
    chart.setChannel(0, QStringLiteral("X Axis"), QColor(255, 0, 0));
    chart.setChannel(1, QStringLiteral("Y Axis"), QColor(0, 255, 0));
    chart.setLimits(-100, 100);
    chart.setChannelVisible(1, false);
    for (int i = 0; i < 200; ++i) {
        // Channel 1 mirrors channel 0, so a trace in either colour would show plainly if drawn.
        chart.addPoint(0, i * 0.05, 60 * std::sin(i / 20.0));
        chart.addPoint(1, i * 0.05, -60 * std::sin(i / 20.0));
    }
    chart.resize(size);
    // Rendering waits until the series holds all 200 points.
    QTRY_COMPARE(seriesOf(chart, 0)->count(), 200);
    QImage image(size, QImage::Format_ARGB32);
    // The white fill counts as neither red nor green, so only what the chart draws is counted.
    image.fill(Qt::white);
    chart.render(&image);
    int red = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each comparison adds 1 when true, so a pixel counts as red only if red is above 200
            // and green and blue are below 60.
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            green += qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
        }
    }
    // The visible trace must light more red pixels than a quarter of the width, more than 40 for
    // the 160-pixel chart.
    QVERIFY2(red > size.width() / 4, qPrintable(QStringLiteral("red pixels %1").arg(red)));
    // The hidden channel leaves at most its legend-free trace out entirely.
    QCOMPARE(green, 0);
}

QTEST_MAIN(StripChartTest)
#include "strip_chart_test.moc"
