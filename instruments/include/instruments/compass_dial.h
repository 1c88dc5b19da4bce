#pragma once
// Compass dial: a fixed compass rose (a tick every 5 degrees, a longer one
// every 10, N E S W, the intercardinal points and numbers every 30) with a
// needle that points to the azimuth held.

#include "instruments/instrument_widget.h"

namespace instruments {

class CompassDial : public InstrumentWidget {
    Q_OBJECT

public:
    explicit CompassDial(QWidget* parent = nullptr);

    // Azimuth [deg] held, in [0, 360).
    double azimuth() const { return m_azimuth; }

    void setNeedleColor(const QColor& color);
    QColor needleColor() const { return m_needleColor; }

public slots:
    // Azimuth [deg]; any finite angle is taken modulo 360, not-a-number is
    // ignored.
    void setAzimuth(double degrees);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    double m_azimuth = 0;
    double m_drawnAzimuth = 0; // where the needle was last drawn
    QColor m_needleColor;
};

} // namespace instruments
