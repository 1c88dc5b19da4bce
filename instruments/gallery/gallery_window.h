#pragma once
// The gallery: every instrument on one window, moved by a slow synthetic
// flight so that people can see how they look and behave.

#include <QWidget>

class QLabel;

namespace instruments {
class AngularGauge;
class AttitudeIndicator;
class CompassDial;
class HeadingIndicator;
class SevenSegmentDisplay;
class SlidingScale;
class StripChart;
} // namespace instruments

class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    // `startSeconds` is the moment of the synthetic flight shown first.
    explicit GalleryWindow(double startSeconds, QWidget* parent = nullptr);

private:
    struct Attitude {
        double heading;
        double pitch;
        double roll;
    };
    static Attitude flightAt(double seconds);

    QWidget* buildFlightInstruments();
    QWidget* buildConsole();
    QWidget* buildChart();
    void showInstruments(double seconds);
    void plot(double seconds);

    double m_startSeconds;
    double m_elapsedOffset = 0;
    double m_chartX = 0;

    instruments::HeadingIndicator* m_heading = nullptr;
    instruments::AttitudeIndicator* m_attitude = nullptr;
    instruments::AttitudeIndicator* m_frozenAttitude = nullptr;
    QLabel* m_headingLabel = nullptr;
    QLabel* m_attitudeLabel = nullptr;
    instruments::AngularGauge* m_rollGauge = nullptr;
    instruments::SlidingScale* m_pitchScale = nullptr;
    instruments::CompassDial* m_compass = nullptr;
    instruments::SevenSegmentDisplay* m_rollDisplay = nullptr;
    instruments::SevenSegmentDisplay* m_pitchDisplay = nullptr;
    instruments::SevenSegmentDisplay* m_azimuthDisplay = nullptr;
    instruments::StripChart* m_chart = nullptr;
};
