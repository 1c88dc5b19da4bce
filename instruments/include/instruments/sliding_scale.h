#pragma once
// Sliding scale: a vertical tape that slides behind a fixed pointer, so that
// the value held stands at the pointer with `span` units of the scale in
// view (the pitch tape of the navigation console shows 50 degrees). A title
// stands above the tape.

#include "instruments/instrument_widget.h"

#include <QString>

namespace instruments {

class SlidingScale : public InstrumentWidget {
    Q_OBJECT

public:
    explicit SlidingScale(QWidget* parent = nullptr);

    double value() const { return m_value; }

    // Units of the scale in view over the tape's height; only values above
    // 0 are taken.
    void setSpan(double span);
    double span() const { return m_span; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }

    void setPointerColor(const QColor& color);
    QColor pointerColor() const { return m_pointerColor; }

public slots:
    // The value at the pointer, in the scale's units (degrees for pitch).
    // Any finite value is shown; not-a-number is ignored.
    void setValue(double value);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    double m_value = 0;
    double m_drawnValue = 0; // where the tape was last drawn
    double m_span = 50;
    QString m_title;
    QColor m_pointerColor;
};

} // namespace instruments
