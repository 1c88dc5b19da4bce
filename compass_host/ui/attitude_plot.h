#pragma once
// A live plot of heading, pitch and roll over the last minutes: two strip
// charts, the azimuth on 0 … 360 degrees and pitch and roll on ±45, one
// point every half second, so that drawing stays cheap at any orientation
// rate.

#include <QElapsedTimer>
#include <QWidget>

#include <deque>

namespace instruments {
class StripChart;
}

namespace orbisk {

class AttitudePlot final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinutes = 5;
    static constexpr int kPointMs = 500;

    explicit AttitudePlot(QWidget* parent = nullptr);

    // An orientation shown, in degrees; kept when half a second has passed since the last point.
    void addAttitude(double azimuth, double pitch, double roll);
    void clear();

    // Points kept while the plot is hidden, drawn when it is shown.
    int keptPoints() const { return static_cast<int>(m_kept.size()); }

    instruments::StripChart* headingChart() const { return m_heading; }
    instruments::StripChart* pitchRollChart() const { return m_pitchRoll; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Point {
        double t, azimuth, pitch, roll;
    };
    void plot(const Point& p);

    instruments::StripChart* m_heading;
    instruments::StripChart* m_pitchRoll;
    QElapsedTimer m_clock;
    qint64 m_lastMs = -1;
    std::deque<Point> m_kept;
};

}  // namespace orbisk
