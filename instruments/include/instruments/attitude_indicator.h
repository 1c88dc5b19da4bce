#pragma once
// Attitude indicator (artificial horizon): sky and ground that pitch and
// bank behind a fixed aircraft reference, with a pitch ladder every 5
// degrees (numbered every 10), a fixed bank scale at 10, 20, 30, 45 and 60
// degrees and a bank pointer that turns with the horizon.
//
// What it is given is limited and rounded: pitch to [-90, 90], roll
// wrapped to (-180, 180], both to a tenth of a degree. pitch() and roll()
// report what it holds, which is what callers show beside it.
//
// Disabling the widget (setEnabled(false)) freezes it: it stays visible,
// keeps what it holds, ignores new values and shows an "OFF" flag, as for
// a compass that measures heading only. A disabled parent window does not
// freeze it.

#include "instruments/instrument_widget.h"

namespace instruments {

class AttitudeIndicator : public InstrumentWidget {
    Q_OBJECT

public:
    static constexpr double kPitchLimit = 90;

    explicit AttitudeIndicator(QWidget* parent = nullptr);

    // Pitch [deg] held, nose up positive.
    double pitch() const { return m_pitch; }
    // Roll [deg] held, right wing down positive.
    double roll() const { return m_roll; }

    // True while new values are taken (the widget itself is not disabled).
    bool isLive() const;

public slots:
    // Pitch [deg], nose up positive. Not-a-number is ignored.
    void setPitch(double degrees);
    // Roll [deg], right wing down positive. Not-a-number is ignored.
    void setRoll(double degrees);
    void setAttitude(double pitchDegrees, double rollDegrees);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    double m_pitch = 0;
    double m_roll = 0;
};

} // namespace instruments
