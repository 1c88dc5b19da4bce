#pragma once
// Angular gauge: a round dial with a scale over an arc, an arrow pointer,
// a title and a units caption, and two limit markers (the current maximum
// and minimum) on the scale, drawn once they are set. The default scale is
// 0 to 100 over 270 degrees. The roll gauge of the navigation console uses
// the scale -90 to 90 over an arc of 180 degrees, so that the pointer
// leans as far as the vehicle.

#include "instruments/instrument_widget.h"

#include <QString>

namespace instruments {

class AngularGauge : public InstrumentWidget {
    Q_OBJECT

public:
    explicit AngularGauge(QWidget* parent = nullptr);

    // Scale from `minimum` to `maximum` (in the gauge's units). Ignored
    // unless minimum < maximum and both are finite. The value and the
    // markers are brought into the new scale.
    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // Angle [deg] that the scale covers, centred on the top: 30 to 340.
    void setSweep(double degrees);
    double sweep() const { return m_sweep; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setUnits(const QString& units);
    QString units() const { return m_units; }

    void setPointerColor(const QColor& color);
    QColor pointerColor() const { return m_pointerColor; }

    // The value held, in the scale's units, limited to the scale.
    double value() const { return m_value; }
    // The limit markers held; the scale's ends until they are set.
    double currentMax() const { return m_currentMax; }
    double currentMin() const { return m_currentMin; }

    void setMarkersVisible(bool visible);
    bool markersVisible() const { return m_markersVisible; }

public slots:
    // The pointer's value in the scale's units; limited to the scale, as a
    // pointer stops at the end of its dial. Not-a-number is ignored.
    void setValue(double value);
    // The two limit markers, in the scale's units, limited to the scale.
    void setCurrentMax(double value);
    void setCurrentMin(double value);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    double clampToScale(double value) const;
    double angleOf(double value) const;

    double m_minimum = 0;
    double m_maximum = 100;
    double m_sweep = 270;
    double m_value = 0;
    double m_drawnValue = 0; // where the pointer was last drawn
    double m_currentMax = 100;
    double m_currentMin = 0;
    bool m_hasCurrentMax = false;
    bool m_hasCurrentMin = false;
    bool m_markersVisible = true;
    QString m_title;
    QString m_units;
    QColor m_pointerColor;
};

} // namespace instruments
