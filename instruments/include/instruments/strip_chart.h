#pragma once
// Strip chart with four named, coloured channels, drawn with Qt Charts.
//
// Each channel keeps a window of its newest points (1000 by default, about
// a minute at 15 points a second); older points are dropped as new ones
// arrive, so memory and drawing time stay bounded however long it runs.
// The time axis spans the window: a trace grows from the left edge until
// the window is full and then scrolls. Points reach the chart on the next
// pass of the event loop, so a burst of points costs one redraw.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>

class QTimer;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace instruments {

class StripChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kChannelCount = 4;
    static constexpr int kDefaultWindowSize = 1000;
    static constexpr int kMinWindowSize = 2;
    static constexpr int kMaxWindowSize = 100000;

    explicit StripChart(QWidget* parent = nullptr);
    ~StripChart() override;

    // Channels are numbered 0 to 3. Calls with another number do nothing
    // (getters return an empty name, an invalid colour, false or 0).
    void setChannel(int channel, const QString& name, const QColor& color);
    void setChannelName(int channel, const QString& name);
    void setChannelColor(int channel, const QColor& color);
    QString channelName(int channel) const;
    QColor channelColor(int channel) const;

    // Adds the point (x, value) to a channel; x is in the time axis' units
    // and should grow from point to point. Returns false, and keeps
    // nothing, for a channel out of range or a value or x that is not a
    // finite number.
    bool addPoint(int channel, double x, double value);

    // A hidden channel keeps receiving points; it is only not drawn.
    void setChannelVisible(int channel, bool visible);
    bool isChannelVisible(int channel) const;

    // Points kept for a channel, oldest first.
    int pointCount(int channel) const;
    QList<QPointF> points(int channel) const;

    // Display limits of the value axis, in the channels' units. The axis
    // shows the span between them whichever is larger; equal limits show a
    // span of 1 around them. A limit that is not a finite number is ignored.
    void setLowerLimit(double value);
    void setUpperLimit(double value);
    void setLimits(double lower, double upper);
    double lowerLimit() const { return m_lower; }
    double upperLimit() const { return m_upper; }

    // Caption of the value axis: the channels' units, e.g. "Degrees".
    void setUnitsCaption(const QString& caption);
    QString unitsCaption() const { return m_unitsCaption; }

    // Caption of the time axis ("Time" by default); the start time, when
    // set, is shown beside it.
    void setTimeCaption(const QString& caption);
    QString timeCaption() const { return m_timeCaption; }
    void setStartTime(const QDateTime& start);
    QDateTime startTime() const { return m_startTime; }

    // Points kept per channel, from kMinWindowSize to kMaxWindowSize
    // (clamped). Shrinking drops the oldest points at once.
    void setWindowSize(int points);
    int windowSize() const { return m_windowSize; }

    // Removes every point of every channel; names, colours, visibility,
    // limits and captions stay.
    void clear();

    // The chart, for looks a program wants to change; its series are the
    // four channels in order.
    QChart* chart() const { return m_chart; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Channel {
        QString name;
        QColor color;
        bool visible = true;
        std::deque<QPointF> points;
        QLineSeries* series = nullptr;
        bool seriesStale = false; // `points` have changed since the series took them
    };

    bool validChannel(int channel) const { return channel >= 0 && channel < kChannelCount; }
    void scheduleRefresh();
    void refresh();
    void updateValueAxis();
    void updateTimeAxis();
    void updateTimeTitle();
    void updateLegendMarker(int channel);

    std::array<Channel, kChannelCount> m_channels;
    double m_lower = 0;
    double m_upper = 100;
    QString m_unitsCaption;
    QString m_timeCaption;
    QDateTime m_startTime;
    int m_windowSize = kDefaultWindowSize;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QValueAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    QTimer* m_refreshTimer = nullptr;
};

} // namespace instruments
