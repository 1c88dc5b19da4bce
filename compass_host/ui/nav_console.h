#pragma once
// "Nav Console": roll on an angular gauge (-90 … 90, "Roll", "Degrees",
// yellow arrow, limit markers at ±20), pitch on a vertical sliding scale
// ("Pitch", 50 degrees in view), azimuth on a compass dial, each above a
// three-digit lime seven-segment display, on a black panel. Modeless; the
// window creates it when shown and destroys it when hidden.

#include <QDialog>

namespace instruments {
class AngularGauge;
class CompassDial;
class SevenSegmentDisplay;
class SlidingScale;
}  // namespace instruments

namespace orbisk {

class NavConsole final : public QDialog {
    Q_OBJECT
public:
    explicit NavConsole(QWidget* parent = nullptr);

    // An orientation display, in degrees.
    void showAttitude(double azimuth, double pitch, double roll);

    instruments::AngularGauge* rollGauge() const { return m_roll; }
    instruments::SlidingScale* pitchScale() const { return m_pitch; }
    instruments::CompassDial* compass() const { return m_compass; }
    instruments::SevenSegmentDisplay* rollDisplay() const { return m_rollDigits; }
    instruments::SevenSegmentDisplay* pitchDisplay() const { return m_pitchDigits; }
    instruments::SevenSegmentDisplay* azimuthDisplay() const { return m_azimuthDigits; }

private:
    instruments::AngularGauge* m_roll;
    instruments::SlidingScale* m_pitch;
    instruments::CompassDial* m_compass;
    instruments::SevenSegmentDisplay* m_rollDigits;
    instruments::SevenSegmentDisplay* m_pitchDigits;
    instruments::SevenSegmentDisplay* m_azimuthDigits;
};

}  // namespace orbisk
