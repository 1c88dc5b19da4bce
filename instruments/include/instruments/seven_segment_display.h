#pragma once
// Seven-segment display: a row of LED digits on a black window, unlit
// segments faintly visible as on a real display. The number is rounded to
// the decimals shown (halves away from zero) and right-aligned. A minus
// sign lights the sign cell before the digits, or, without a sign cell,
// takes the digit cell just before the number. A number too wide for the
// digits shows dashes.

#include "instruments/instrument_widget.h"

#include <QString>

namespace instruments {

class SevenSegmentDisplay : public InstrumentWidget {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 12;

    explicit SevenSegmentDisplay(QWidget* parent = nullptr);

    double value() const { return m_value; }

    // Digit cells, 1 to kMaxDigits (3 by default).
    void setDigitCount(int digits);
    int digitCount() const { return m_digits; }

    // Digits after the decimal point, 0 (the default) to digitCount() - 1.
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }

    // Whether a sign cell precedes the digits (true by default). Without
    // one, negative numbers take a digit cell for their minus.
    void setSignCell(bool on);
    bool hasSignCell() const { return m_signCell; }

    // Zeros instead of blanks before the number ("005").
    void setLeadingZeros(bool on);
    bool leadingZeros() const { return m_leadingZeros; }

    void setSegmentColor(const QColor& color);
    QColor segmentColor() const { return m_segmentColor; }

    // What the cells show, one character per cell (blank, digit or '-'),
    // with a '.' after a cell whose decimal point is lit.
    QString displayText() const { return m_text; }

public slots:
    // The number shown, in the caller's units. Not-a-number is ignored.
    void setValue(double value);

protected:
    void paintBackground(QPainter& painter) override;
    void paintInstrument(QPainter& painter) override;

private:
    int cellCount() const { return m_digits + (m_signCell ? 1 : 0); }
    void relayout();
    void rebuildText();

    double m_value = 0;
    int m_digits = 3;
    int m_decimals = 0;
    bool m_signCell = true;
    bool m_leadingZeros = false;
    QColor m_segmentColor;
    QString m_text;
};

} // namespace instruments
