/*
 * Draws a heading indicator: a compass card with ticks and labels turns under a fixed lubber line,
 * bezel index marks and an aircraft silhouette. Only the card is rotated, by minus the heading, so
 * the current heading comes to the top. As in the compass dial, setHeading stores every reading.
 * It asks for a repaint only when the card's rim would move a visible distance from where it was
 * last drawn.
 */
#include "instruments/heading_indicator.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace instruments {

namespace {

constexpr qreal kBezelOuter = 100;
constexpr qreal kFace = 90;
constexpr qreal kCardOuter = 84;
constexpr qreal kTick5 = 78;
constexpr qreal kTick10 = 72;
constexpr qreal kLabelRadius = 60;

// Aircraft seen from above, nose up, centred on the card's pivot.
constexpr std::array<QPointF, 18> kAircraft{{
    {0, -34}, {3, -31}, {4, -12}, {32, 2}, {32, 8}, {4, 2}, {3, 18}, {12, 24}, {12, 28},
    {0, 27}, {-12, 28}, {-12, 24}, {-3, 18}, {-4, 2}, {-32, 8}, {-32, 2}, {-4, -12}, {-3, -31},
}};

// Cardinal angles get letters and the rest the heading in tens: 30 gives "3" and 330 gives "33".
QString cardLabel(int degrees)
{
    switch (degrees) {
    case 0: return QStringLiteral("N");
    case 90: return QStringLiteral("E");
    case 180: return QStringLiteral("S");
    case 270: return QStringLiteral("W");
    default: return QString::number(degrees / 10);
    }
}

void drawCard(QPainter& painter)
{
    painter.setPen(QPen(style::marking, 1.4, Qt::SolidLine, Qt::FlatCap));
    for (int d = 0; d < 360; d += 5)
        detail::drawRadialTick(painter, d % 10 == 0 ? kTick10 : kTick5, kCardOuter, d);

    const QFont cardinal = style::font(style::FontRole::Cardinal, 19);
    const QFont numeral = style::font(style::FontRole::Numeral, 15);
    for (int d = 0; d < 360; d += 30) {
        const bool isCardinal = d % 90 == 0;
        painter.save();
        painter.rotate(d);
        painter.setFont(isCardinal ? cardinal : numeral);
        painter.setPen(d == 0 ? style::lubber : style::marking);
        detail::drawCentredText(painter, QPointF(0, -kLabelRadius), cardLabel(d));
        painter.restore();
    }
}

void drawFixedMarks(QPainter& painter)
{
    // Index marks every 45 degrees on the bezel, the lubber line at the top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::marking);
    // Starts at 45, leaving the top to the lubber line; each mark's tip is just inside the face
    // edge and its base lies on the bezel.
    for (int d = 45; d < 360; d += 45) {
        painter.save();
        painter.rotate(d);
        const QPointF mark[] = {{0, -kFace + 1}, {-3.2, -kFace - 5}, {3.2, -kFace - 5}};
        painter.drawPolygon(mark, 3);
        painter.restore();
    }
    painter.setBrush(style::lubber);
    painter.setPen(QPen(style::aircraftOutline, 0.8));
    // The lubber runs from 66 units out, over the card's ticks, up onto the bezel.
    const QPointF lubber[] = {{0, -kTick10 + 6}, {-5, -kFace - 6}, {5, -kFace - 6}};
    painter.drawPolygon(lubber, 3);
}

void drawAircraft(QPainter& painter)
{
    painter.setPen(QPen(style::aircraftOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(style::aircraft);
    painter.drawPolygon(kAircraft.data(), static_cast<int>(kAircraft.size()));
}

} // namespace

HeadingIndicator::HeadingIndicator(QWidget* parent) : InstrumentWidget(QSizeF(200, 200), parent)
{
}

void HeadingIndicator::setHeading(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    const double h = detail::wrap360(degrees);
    if (h == m_heading)
        return;
    m_heading = h;
    // Same visibility test as the compass dial, measured at the card's 84-unit rim.
    const double turn = qDegreesToRadians(std::abs(std::remainder(h - m_drawnHeading, 360.0)));
    if (turn * kCardOuter * pixelsPerUnit() >= detail::kInvisibleShift)
        update();
}

void HeadingIndicator::paintBackground(QPainter& painter)
{
    detail::drawRoundBezel(painter, kBezelOuter, kFace);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::faceBlack);
    painter.drawEllipse(QPointF(), kFace, kFace);
}

void HeadingIndicator::paintInstrument(QPainter& painter)
{
    m_drawnHeading = m_heading;
    painter.save();
    // Rotating by minus the heading brings that heading to the top: at 90 the card turns 90
    // degrees counterclockwise and E sits under the lubber line.
    painter.rotate(-m_heading);
    drawCard(painter);
    painter.restore();

    // The marks and aircraft are drawn after restore, so they stay fixed.
    drawFixedMarks(painter);
    drawAircraft(painter);
}

} // namespace instruments
