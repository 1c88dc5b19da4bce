#pragma once
// Heading indicator (directional gyro): a compass card that turns so that
// the heading stands under the lubber line at the top, behind a fixed
// aircraft symbol. The card has a tick every 5 degrees, a longer one every
// 10, the cardinal letters and the tens of degrees every 30 (3 = 030).

#include "instruments/instrument_widget.h"

namespace instruments {

class HeadingIndicator : public InstrumentWidget {
    Q_OBJECT

public:
    explicit HeadingIndicator(QWidget* parent = nullptr);

    // Heading [deg] that the card shows, in [0, 360).
    double heading() const { return m_heading; }

public slots:
    // Turns the card to `degrees` [deg]; fractions are kept. Any finite
    // angle is taken modulo 360 (360 is north, -90 is west); a value that
    // is not a number is ignored. 0 resets the card to north.
    void setHeading(double degrees);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    double m_heading = 0;
    double m_drawnHeading = 0; // where the card was last drawn
};

} // namespace instruments
