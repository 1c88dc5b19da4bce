/*
 * Draws a compass in a 200-unit square: a fixed rose with an eight-pointed star, 5-degree ticks,
 * numbers and compass points, under a needle that turns clockwise to the azimuth. The bezel, face
 * and rose go in paintBackground; the needle and hub go in paintInstrument, which records the
 * angle it drew. setAzimuth compares each new reading with that drawn angle. It asks for a repaint
 * only when the needle tip would move a visible distance.
 */
#include "instruments/compass_dial.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace instruments {

namespace {

constexpr qreal kBezelOuter = 100;
constexpr qreal kFace = 90;
constexpr qreal kRoseOuter = 86;
constexpr qreal kTick5 = 80;
constexpr qreal kTick10 = 75;
constexpr qreal kNumbers = 63;
constexpr qreal kPoints = 44;

// The needle, pointing up: a slim lozenge with its tip at the rose's ticks.
constexpr qreal kNeedleLength = 76;
// Head and tail meet at the pivot on the origin; the head takes the needle colour and the tail the
// dim marking colour.
constexpr std::array<QPointF, 4> kNeedleHead{{{0, -kNeedleLength}, {6, -8}, {0, 0}, {-6, -8}}};
constexpr std::array<QPointF, 4> kNeedleTail{{{0, 0}, {5, 8}, {0, 40}, {-5, 8}}};

void drawRose(QPainter& painter)
{
    // A faint eight-pointed star behind the needle.
    painter.setPen(Qt::NoPen);
    for (int d = 0; d < 360; d += 45) {
        painter.save();
        painter.rotate(d);
        // Points at N, E, S and W reach 52 units and those between reach 34; each point is a light
        // left half and a dark right half.
        const qreal tip = d % 90 == 0 ? 52 : 34;
        const QPointF light[] = {{0, -tip}, {0, 0}, {-7, -7}};
        const QPointF dark[] = {{0, -tip}, {0, 0}, {7, -7}};
        painter.setBrush(style::roseLight);
        painter.drawPolygon(light, 3);
        painter.setBrush(style::roseDark);
        painter.drawPolygon(dark, 3);
        painter.restore();
    }

    painter.setPen(QPen(style::marking, 1.2, Qt::SolidLine, Qt::FlatCap));
    for (int d = 0; d < 360; d += 5)
        detail::drawRadialTick(painter, d % 10 == 0 ? kTick10 : kTick5, kRoseOuter, d);

    painter.setFont(style::font(style::FontRole::Numeral, 12));
    // Numbers every 30 degrees except where a cardinal letter goes; each is drawn in a rotated
    // frame so it turns with its angle, while the letters below are placed with polar and stay
    // upright.
    for (int d = 30; d < 360; d += 30) {
        if (d % 90 == 0)
            continue;
        painter.save();
        painter.rotate(d);
        painter.setPen(style::marking);
        detail::drawCentredText(painter, QPointF(0, -kNumbers), QString::number(d));
        painter.restore();
    }

    const char* const cardinals[] = {"N", "E", "S", "W"};
    painter.setFont(style::font(style::FontRole::Cardinal, 18));
    for (int i = 0; i < 4; ++i) {
        // N alone is drawn in red.
        painter.setPen(i == 0 ? style::northRed : style::marking);
        detail::drawCentredText(painter, detail::polar(kNumbers, i * 90), QLatin1String(cardinals[i]));
    }
    const char* const intercardinals[] = {"NE", "SE", "SW", "NW"};
    painter.setFont(style::font(style::FontRole::Small, 9));
    painter.setPen(style::markingDim);
    for (int i = 0; i < 4; ++i)
        detail::drawCentredText(painter, detail::polar(kPoints, 45 + i * 90), QLatin1String(intercardinals[i]));
}

} // namespace

CompassDial::CompassDial(QWidget* parent)
    : InstrumentWidget(QSizeF(200, 200), parent), m_needleColor(style::pointerYellow)
{
}

void CompassDial::setAzimuth(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    const double a = detail::wrap360(degrees);
    if (a == m_azimuth)
        return;
    m_azimuth = a;
    // The angle turned since the last paint, the short way round: drawn 359 and new 1 give
    // remainder(-358, 360) = 2 degrees. Times the needle length this is about the arc the tip
    // moves, 2.65 units here. A repaint is asked only if that times pixelsPerUnit reaches
    // kInvisibleShift.
    const double turn = qDegreesToRadians(std::abs(std::remainder(a - m_drawnAzimuth, 360.0)));
    if (turn * kNeedleLength * pixelsPerUnit() >= detail::kInvisibleShift)
        update();
}

void CompassDial::setNeedleColor(const QColor& color)
{
    // An invalid colour is ignored, keeping the previous one.
    if (!color.isValid() || color == m_needleColor)
        return;
    m_needleColor = color;
    update();
}

void CompassDial::paintBackground(QPainter& painter)
{
    detail::drawRoundBezel(painter, kBezelOuter, kFace);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::faceBlack);
    painter.drawEllipse(QPointF(), kFace, kFace);
    drawRose(painter);
}

void CompassDial::paintInstrument(QPainter& painter)
{
    // Recording the drawn angle here is what setAzimuth measures later readings against.
    m_drawnAzimuth = m_azimuth;
    painter.save();
    painter.rotate(m_azimuth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::shadow);
    // A shadow copy of both parts, offset by 1.8 units, goes under the needle; the offset is taken
    // back before the real parts are drawn.
    painter.translate(1.8, 1.8);
    painter.drawPolygon(kNeedleHead.data(), static_cast<int>(kNeedleHead.size()));
    painter.drawPolygon(kNeedleTail.data(), static_cast<int>(kNeedleTail.size()));
    painter.translate(-1.8, -1.8);
    painter.setPen(QPen(style::aircraftOutline, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(m_needleColor);
    painter.drawPolygon(kNeedleHead.data(), static_cast<int>(kNeedleHead.size()));
    painter.setBrush(style::markingDim);
    painter.drawPolygon(kNeedleTail.data(), static_cast<int>(kNeedleTail.size()));
    painter.restore();

    // The hub's highlight sits up and left of centre, matching the bezel's light.
    QRadialGradient hub(QPointF(-2, -2), 9);
    hub.setColorAt(0, style::bezelLight);
    hub.setColorAt(1, style::hub);
    painter.setPen(QPen(style::bezelEdge, 1));
    painter.setBrush(hub);
    painter.drawEllipse(QPointF(), 6, 6);
}

} // namespace instruments
