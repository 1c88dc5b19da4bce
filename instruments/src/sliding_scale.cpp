/*
 * Draws a vertical tape of scale marks that slides past a fixed pointer as the value changes. The
 * bezel, face, title and tape shading form the background layer, which is redrawn only after
 * invalidateBackground. paintInstrument draws the marks for the current value over that layer,
 * then the end shading, the frame and the pointer. setValue repaints only when the tape would
 * visibly move. It measures the move against m_drawnValue, the value paintInstrument last drew.
 */
#include "instruments/sliding_scale.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace instruments {

namespace {

constexpr qreal kWidth = 100;
constexpr qreal kHeight = 240;
constexpr qreal kBezel = 6;
// The tape in logical coordinates about the centre: x from -26 to 34, y from -86 to 108. Its
// centre, and so the pointer, sits at y = 11.
constexpr QRectF kTape(-26, -86, 60, 194);
constexpr qreal kTitleY = -101;
constexpr qreal kMajorLength = 15;
constexpr qreal kMinorLength = 8;

} // namespace

SlidingScale::SlidingScale(QWidget* parent)
    : InstrumentWidget(QSizeF(kWidth, kHeight), parent), m_pointerColor(style::pointerYellow)
{
}

void SlidingScale::setValue(double value)
{
    if (!std::isfinite(value) || value == m_value)
        return;
    m_value = value;
    // How far the tape would move, in logical units, since the value last painted. With a span of
    // 50, a step of 0.01 moves it 0.01 / 50 * 194 ≈ 0.04. Because the comparison is with
    // m_drawnValue, small steps add up until they show.
    const double shift = std::abs(value - m_drawnValue) / m_span * kTape.height();
    if (shift * pixelsPerUnit() >= detail::kInvisibleShift)
        update();
}

void SlidingScale::setSpan(double span)
{
    // !(span > 0) also rejects NaN. A zero span would divide by zero in the drawing code.
    if (!std::isfinite(span) || !(span > 0) || span == m_span)
        return;
    m_span = span;
    update();
}

void SlidingScale::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The title is part of the kept background layer, so update() alone would not redraw it.
    invalidateBackground();
}

void SlidingScale::setPointerColor(const QColor& color)
{
    if (!color.isValid() || color == m_pointerColor)
        return;
    m_pointerColor = color;
    // The pointer is drawn with each frame, so a plain update is enough.
    update();
}

void SlidingScale::paintBackground(QPainter& painter)
{
    const QRectF outer = logicalRect();
    detail::drawRectBezel(painter, outer, kBezel, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::faceBlack);
    painter.drawRoundedRect(outer.adjusted(kBezel, kBezel, -kBezel, -kBezel), 4, 4);

    painter.setPen(style::marking);
    painter.setFont(style::font(style::FontRole::Caption, 15));
    detail::drawCentredText(painter, QPointF(0, kTitleY), m_title);

    // The tape, lit like a drum from the front; its marks slide over it.
    painter.save();
    painter.setClipRect(kTape);
    QLinearGradient drum(kTape.left(), 0, kTape.right(), 0);
    drum.setColorAt(0, style::tapeDark);
    drum.setColorAt(0.45, style::tapeLight);
    drum.setColorAt(1, style::tapeDark);
    painter.fillRect(kTape, drum);
    painter.restore();
}

void SlidingScale::paintInstrument(QPainter& painter)
{
    // Recorded before drawing, so setValue measures later moves from what is on screen.
    m_drawnValue = m_value;

    painter.save();
    painter.setClipRect(kTape);
    const double unitsPerPixel = m_span / kTape.height();
    const double major = detail::niceStep(m_span, 5);
    const double minor = major / detail::minorDivisions(major);
    // Marks run 10 units past each end of the tape, so a label centred just outside still shows
    // its clipped half.
    const double top = m_value + (kTape.height() / 2 + 10) * unitsPerPixel;
    const double bottom = m_value - (kTape.height() / 2 + 10) * unitsPerPixel;
    const qreal centreY = kTape.center().y();
    painter.setFont(style::font(style::FontRole::Numeral, 14));
    // Starts at the minor multiple at or below the bottom, so marks land on multiples of minor
    // whatever the value is.
    for (double v = std::floor(bottom / minor) * minor; v <= top; v += minor) {
        // Larger values sit higher. With span 50 and value 0, v = 10 lands at 11 - 10 / (50 / 194)
        // ≈ -27.8.
        const qreal y = centreY - (v - m_value) / unitsPerPixel;
        const double q = v / major;
        // v builds up by repeated addition, so majors are found with a tolerance rather than by
        // exact equality.
        const bool isMajor = std::abs(q - std::round(q)) < 1e-6;
        painter.setPen(QPen(style::marking, isMajor ? 1.8 : 1.1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(kTape.left(), y),
                         QPointF(kTape.left() + (isMajor ? kMajorLength : kMinorLength), y));
        if (isMajor) {
            painter.setPen(style::marking);
            // The label box sits right of the major tick, 20 tall and centred on it, and ends 3
            // units short of the tape's right edge.
            const QRectF box(kTape.left() + kMajorLength + 2, y - 10, kTape.width() - kMajorLength - 5, 20);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, detail::scaleLabel(v, major));
        }
    }

    // Shade the tape's ends as it turns away.
    QLinearGradient ends(0, kTape.top(), 0, kTape.bottom());
    ends.setColorAt(0, style::tapeShade);
    ends.setColorAt(0.18, style::noShade);
    ends.setColorAt(0.82, style::noShade);
    ends.setColorAt(1, style::tapeShade);
    painter.fillRect(kTape, ends);
    painter.restore();

    // Drawn after the restore so that the frame line is not clipped.
    painter.setPen(QPen(style::bezelEdge, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(kTape);

    // Fixed pointer: an arrow from the left and a hairline across the tape.
    const qreal y = kTape.center().y();
    painter.setPen(QPen(m_pointerColor, 1.2));
    painter.drawLine(QPointF(kTape.left(), y), QPointF(kTape.right(), y));
    painter.setPen(QPen(style::aircraftOutline, 0.8));
    painter.setBrush(m_pointerColor);
    // The arrow's tip is 4 units inside the tape and its base is 13 units outside the tape's left
    // edge.
    const QPointF arrow[] = {{kTape.left() + 4, y}, {kTape.left() - 13, y - 8}, {kTape.left() - 13, y + 8}};
    painter.drawPolygon(arrow, 3);
}

} // namespace instruments
