/*
 * Renders a number as a row of slanted seven-segment LED cells. Each setter stores a value or
 * format option and calls rebuildText, which rounds the value and turns it into a string of cell
 * characters, with a '.' after the cell whose point is lit. Setters that may change the number of
 * cells also call relayout, which resizes the logical area from cellCount(). paintInstrument walks
 * that string one cell per character, skipping the '.' marks, and lights the segments that
 * segmentBits gives for each character. It draws the unlit segments faintly.
 */
#include "instruments/seven_segment_display.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace instruments {

namespace {

// Cell boxes and spacing, in logical units. relayout sizes the widget from these and
// paintInstrument places the cells from them, so the widget's width and the drawn cells stay in
// step.
constexpr qreal kCellWidth = 30;
constexpr qreal kCellHeight = 50;
constexpr qreal kCellGap = 6;
constexpr qreal kMargin = 10;
constexpr qreal kBezel = 4;
constexpr qreal kSlant = 0.09; // italic lean of LED digits

// Segment geometry inside a cell whose digit is kDigitW x kDigitH.
constexpr qreal kDigitW = 22;
constexpr qreal kDigitH = 42;
constexpr qreal kThick = 5;
constexpr qreal kJoin = 0.7; // gap where segments meet

// A six-point bar with pointed ends, kThick / 2 above and below y. It is pulled in by kJoin at
// both ends so that neighbouring segments don't touch: for 0..22 it runs from 0.7 to 21.3.
QPolygonF horizontalSegment(qreal x0, qreal x1, qreal y)
{
    const qreal h = kThick / 2;
    x0 += kJoin;
    x1 -= kJoin;
    return QPolygonF({{x0, y}, {x0 + h, y - h}, {x1 - h, y - h}, {x1, y}, {x1 - h, y + h}, {x0 + h, y + h}});
}

QPolygonF verticalSegment(qreal x, qreal y0, qreal y1)
{
    const qreal h = kThick / 2;
    y0 += kJoin;
    y1 -= kJoin;
    return QPolygonF({{x, y0}, {x + h, y0 + h}, {x + h, y1 - h}, {x, y1}, {x - h, y1 - h}, {x - h, y0 + h}});
}

// Segments a to g, clockwise from the top, g in the middle.
const std::array<QPolygonF, 7>& segments()
{
    // Built once on first use and shared by every display. The coordinates are in the digit's own
    // unslanted frame, with its top left at 0,0.
    static const std::array<QPolygonF, 7> s{
        horizontalSegment(0, kDigitW, 0),
        verticalSegment(kDigitW, 0, kDigitH / 2),
        verticalSegment(kDigitW, kDigitH / 2, kDigitH),
        horizontalSegment(0, kDigitW, kDigitH),
        verticalSegment(0, kDigitH / 2, kDigitH),
        verticalSegment(0, 0, kDigitH / 2),
        horizontalSegment(0, kDigitW, kDigitH / 2),
    };
    return s;
}

// Lit segments per character, bit 0 = a ... bit 6 = g.
unsigned segmentBits(QChar c)
{
    // Indexed by digit value. Anything other than a digit or '-', such as the space used for blank
    // cells, lights nothing.
    static constexpr unsigned digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c.isDigit())
        return digits[c.digitValue()];
    if (c == QLatin1Char('-'))
        return 0x40;
    return 0;
}

} // namespace

SevenSegmentDisplay::SevenSegmentDisplay(QWidget* parent)
    : InstrumentWidget(QSizeF(100, 70), parent), m_segmentColor(style::segmentLime)
{
    relayout();
    rebuildText();
}

void SevenSegmentDisplay::setValue(double value)
{
    // A non-finite value is dropped, and the last shown number stays.
    if (!std::isfinite(value) || value == m_value)
        return;
    m_value = value;
    rebuildText();
}

void SevenSegmentDisplay::setDigitCount(int digits)
{
    // Decimals are held to one fewer than the digits, so at least one cell stays left of the
    // point.
    m_digits = std::clamp(digits, 1, kMaxDigits);
    m_decimals = std::min(m_decimals, m_digits - 1);
    relayout();
    rebuildText();
}

void SevenSegmentDisplay::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, m_digits - 1);
    rebuildText();
}

void SevenSegmentDisplay::setSignCell(bool on)
{
    // Both relayout and rebuildText read cellCount(), so both are rerun.
    m_signCell = on;
    relayout();
    rebuildText();
}

void SevenSegmentDisplay::setLeadingZeros(bool on)
{
    m_leadingZeros = on;
    rebuildText();
}

void SevenSegmentDisplay::setSegmentColor(const QColor& color)
{
    if (!color.isValid() || color == m_segmentColor)
        return;
    m_segmentColor = color;
    update();
}

void SevenSegmentDisplay::relayout()
{
    const int cells = cellCount();
    // Example: 3 cells give 2*10 + 3*30 + 2*6 = 122 wide by 70 tall.
    setLogicalSize(QSizeF(2 * kMargin + cells * kCellWidth + (cells - 1) * kCellGap,
                          2 * kMargin + kCellHeight));
}

void SevenSegmentDisplay::rebuildText()
{
    const double scale = std::pow(10.0, m_decimals);
    // The value is rounded here so that the sign test below matches the digits shown. For example,
    // -0.004 at two decimals rounds to -0 and loses its minus.
    double rounded = std::round(m_value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0"
    const bool negative = rounded < 0;
    // The digits lose their point: 3.14159 at one decimal gives "31". The point is put back by
    // cell position below.
    QString digits = QString::number(std::abs(rounded), 'f', m_decimals);
    digits.remove(QLatin1Char('.'));
    const int cells = cellCount();

    // Cells are right-aligned; `points` marks the cell whose point is lit.
    QString chars;
    int pointCell = -1;
    // Without a dedicated sign cell, a minus uses up one of the m_digits cells.
    const int signCells = negative && !m_signCell ? 1 : 0;
    // When the digits don't fit, every cell shows a dash and no point is lit.
    if (digits.size() > m_digits - signCells) {
        chars = QString(cells, QLatin1Char('-'));
    } else {
        if (m_leadingZeros)
            digits = digits.rightJustified(m_digits - signCells, QLatin1Char('0'));
        if (m_signCell) {
            chars = (negative ? QStringLiteral("-") : QStringLiteral(" ")) + digits.rightJustified(m_digits, QLatin1Char(' '));
        } else {
            chars = (negative ? QStringLiteral("-") : QString()) + digits;
            chars = chars.rightJustified(cells, QLatin1Char(' '));
        }
        if (m_decimals > 0)
            pointCell = cells - 1 - m_decimals;
    }
    QString text;
    for (int i = 0; i < cells; ++i) {
        text += chars[i];
        if (i == pointCell)
            text += QLatin1Char('.');
    }
    // Only a change in the shown text repaints, so values that round to the same text cost no
    // paint.
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void SevenSegmentDisplay::paintBackground(QPainter& painter)
{
    const QRectF outer = logicalRect();
    detail::drawRectBezel(painter, outer, kBezel, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::segmentBackground);
    painter.drawRoundedRect(outer.adjusted(kBezel, kBezel, -kBezel, -kBezel), 3, 3);
}

void SevenSegmentDisplay::paintInstrument(QPainter& painter)
{
    const QRectF outer = logicalRect();

    // Unlit segments use the segment colour at low alpha so the faint "8" pattern still shows. Lit
    // ones get a wider translucent outline as a glow.
    QColor unlit = m_segmentColor;
    unlit.setAlpha(26);
    QColor glow = m_segmentColor;
    glow.setAlpha(60);

    const int cells = cellCount();
    int cell = 0;
    // i walks the text and cell walks the cells. A '.' is consumed together with the digit before
    // it, so it never takes a cell of its own.
    for (int i = 0; i < m_text.size() && cell < cells; ++i, ++cell) {
        const unsigned bits = segmentBits(m_text[i]);
        const bool point = i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('.');
        painter.save();
        const qreal left = outer.left() + kMargin + cell * (kCellWidth + kCellGap);
        // Moves to the cell's digit box, centred in the cell: (30 - 22) / 2 = 4 units in from the
        // cell's left and top.
        painter.translate(left + (kCellWidth - kDigitW) / 2, outer.top() + kMargin + (kCellHeight - kDigitH) / 2);
        // Lean the digit about its middle.
        painter.translate(0, kDigitH / 2);
        // A negative x-shear about mid-height moves points above the middle to the right and
        // points below it to the left, by 0.09 per unit. The top and bottom edges each shift about
        // 1.9.
        painter.shear(-kSlant, 0);
        painter.translate(0, -kDigitH / 2);
        // A sign cell holds only the minus segment.
        const bool signOnly = m_signCell && cell == 0;
        for (int s = 0; s < 7; ++s) {
            const bool lit = bits & (1u << s);
            if (signOnly && s != 6)
                continue;
            if (lit) {
                painter.setPen(QPen(glow, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(m_segmentColor);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(unlit);
            }
            painter.drawPolygon(segments()[static_cast<size_t>(s)]);
        }
        // With decimals on, every digit cell draws a point slot, which is unlit unless its
        // character is followed by '.'. This keeps the dots lined up.
        if (m_decimals > 0 && !signOnly) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(point ? m_segmentColor : unlit);
            painter.drawEllipse(QPointF(kDigitW + 5.5, kDigitH), 2.6, 2.6);
        }
        painter.restore();
        // Skips the '.' that was just drawn as this cell's point.
        if (point)
            ++i;
    }
}

} // namespace instruments
