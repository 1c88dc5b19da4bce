/*
 * Draws a round gauge in a 200-unit logical square. paintBackground draws the bezel, arc, ticks,
 * numbers, title, units and limit markers, and paintInstrument draws only the arrow pointer and
 * hub. Setters that change those markings call invalidateBackground(), while the pointer's value
 * and colour only call update(). setValue repaints only once the pointer tip would move visibly
 * from where it was last drawn.
 */
#include "instruments/angular_gauge.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace instruments {

namespace {

// Radii in logical units: the face ends at 90, the scale arc lies at 80, ticks run inward from it
// to 68 (major) or 73 (minor), and numbers are centred at 57.
constexpr qreal kBezelOuter = 100;
constexpr qreal kFace = 90;
constexpr qreal kScale = 80;
constexpr qreal kMajorTick = 68;
constexpr qreal kMinorTick = 73;
constexpr qreal kLabels = 57;

// The arrow pointer, pointing up from the hub.
constexpr qreal kArrowLength = 79;
// Tip at 79, barbs at ±6.5, a ±2.2 shaft widening to ±3.2 near the hub and a tail ending 19 below
// it; the last point repeats the tip.
constexpr std::array<QPointF, 9> kArrow{{
    {0, -kArrowLength}, {6.5, -60}, {2.2, -61}, {3.2, 16}, {0, 19}, {-3.2, 16}, {-2.2, -61}, {-6.5, -60}, {0, -79},
}};

// Scale steps for a gauge: 1, 2, 2.5, 3 or 5 times a power of ten, so that
// a scale of -90 to 90 reads in thirties.
double gaugeStep(double span)
{
    // Aims at about six major divisions: a span of 180 gives raw 30 and magnitude 10, so 30 is the
    // first candidate not below it; the default span of 100 gives 16.7 and so 20.
    const double raw = span / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 2.5, 3.0, 5.0}) {
        if (mantissa * magnitude >= raw * (1 - 1e-9))
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

int gaugeMinorDivisions(double step)
{
    // A step of 30 gets three minor divisions of 10, 20 gets four of 5, and 10, 25 or 50 get five;
    // the offset keeps an exact power of ten from flooring a decade low.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    if (std::abs(mantissa - 3) < 1e-6)
        return 3;
    if (std::abs(mantissa - 2) < 1e-6)
        return 4;
    return 5;
}

} // namespace

AngularGauge::AngularGauge(QWidget* parent)
    : InstrumentWidget(QSizeF(200, 200), parent), m_pointerColor(style::pointerYellow)
{
}

void AngularGauge::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_value = clampToScale(m_value);
    // Markers not yet set follow the new ends; set ones are clamped into the new scale.
    m_currentMax = m_hasCurrentMax ? clampToScale(m_currentMax) : maximum;
    m_currentMin = m_hasCurrentMin ? clampToScale(m_currentMin) : minimum;
    invalidateBackground();
}

void AngularGauge::setSweep(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    m_sweep = std::clamp(degrees, 30.0, 340.0);
    invalidateBackground();
}

void AngularGauge::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    invalidateBackground();
}

void AngularGauge::setUnits(const QString& units)
{
    if (units == m_units)
        return;
    m_units = units;
    invalidateBackground();
}

void AngularGauge::setPointerColor(const QColor& color)
{
    if (!color.isValid() || color == m_pointerColor)
        return;
    m_pointerColor = color;
    update();
}

void AngularGauge::setMarkersVisible(bool visible)
{
    if (visible == m_markersVisible)
        return;
    m_markersVisible = visible;
    invalidateBackground();
}

void AngularGauge::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    const double v = clampToScale(value);
    if (v == m_value)
        return;
    m_value = v;
    // Measured from where the pointer was last drawn, so small steps add up until the tip's arc
    // reaches detail::kInvisibleShift; on the default scale 0.1 unit turns 0.27° and moves the tip
    // about 0.37 logical units.
    const double turn = qDegreesToRadians(std::abs(angleOf(v) - angleOf(m_drawnValue)));
    if (turn * kArrowLength * pixelsPerUnit() >= detail::kInvisibleShift)
        update();
}

void AngularGauge::setCurrentMax(double value)
{
    if (!std::isfinite(value))
        return;
    const double v = clampToScale(value);
    // The first call always takes effect, even at the scale's end, because it switches the marker
    // on.
    if (m_hasCurrentMax && v == m_currentMax)
        return;
    m_currentMax = v;
    m_hasCurrentMax = true;
    invalidateBackground();
}

void AngularGauge::setCurrentMin(double value)
{
    if (!std::isfinite(value))
        return;
    const double v = clampToScale(value);
    if (m_hasCurrentMin && v == m_currentMin)
        return;
    m_currentMin = v;
    m_hasCurrentMin = true;
    invalidateBackground();
}

double AngularGauge::clampToScale(double value) const
{
    return std::clamp(value, m_minimum, m_maximum);
}

double AngularGauge::angleOf(double value) const
{
    // With 0 to 100 over 270 degrees, 0 maps to -135, 50 to 0 (top) and 100 to 135, clockwise
    // positive.
    return -m_sweep / 2 + (value - m_minimum) / (m_maximum - m_minimum) * m_sweep;
}

void AngularGauge::paintBackground(QPainter& painter)
{
    detail::drawRoundBezel(painter, kBezelOuter, kFace);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::faceBlack);
    painter.drawEllipse(QPointF(), kFace, kFace);

    // Scale arc, ticks and numbers.
    painter.setPen(QPen(style::marking, 1.3, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc(-kScale, -kScale, 2 * kScale, 2 * kScale);
    // drawArc counts sixteenths of a degree counterclockwise from three o'clock, so a negative
    // span from 90 + sweep/2 runs clockwise, 225° to -45° for a 270° sweep.
    painter.drawArc(arc, qRound((90 + m_sweep / 2) * 16), -qRound(m_sweep * 16));

    const double span = m_maximum - m_minimum;
    const double major = gaugeStep(span);
    const double minor = major / gaugeMinorDivisions(major);
    // The tolerances here and in the loop keep the scale's ends from being missed through
    // rounding.
    const double firstMinor = std::ceil(m_minimum / minor - 1e-9) * minor;
    painter.setFont(style::font(style::FontRole::Numeral, 14));
    for (double v = firstMinor; v <= m_maximum + minor * 1e-6; v += minor) {
        const double a = angleOf(v);
        const double q = v / major;
        const bool isMajor = std::abs(q - std::round(q)) < 1e-6;
        painter.setPen(QPen(style::marking, isMajor ? 2.2 : 1.2, Qt::SolidLine, Qt::FlatCap));
        detail::drawRadialTick(painter, isMajor ? kMajorTick : kMinorTick, kScale, a);
        if (isMajor) {
            painter.setPen(style::marking);
            detail::drawCentredText(painter, detail::polar(kLabels, a), detail::scaleLabel(v, major));
        }
    }

    // Title and units below the hub.
    painter.setPen(style::marking);
    painter.setFont(style::font(style::FontRole::Caption, 15));
    detail::drawCentredText(painter, QPointF(0, 33), m_title);
    painter.setPen(style::markingDim);
    painter.setFont(style::font(style::FontRole::Small, 10));
    detail::drawCentredText(painter, QPointF(0, 53), m_units);

    // Limit markers: red wedges just outside the scale, pointing in.
    if (m_markersVisible) {
        painter.setPen(QPen(style::aircraftOutline, 0.6));
        painter.setBrush(style::limitMarker);
        auto marker = [&](double value) {
            painter.save();
            painter.rotate(angleOf(value));
            const QPointF wedge[] = {{0, -kScale - 0.5}, {-4.2, -kFace + 0.5}, {4.2, -kFace + 0.5}};
            painter.drawPolygon(wedge, 3);
            painter.restore();
        };
        // A fresh gauge shows no markers until they are set.
        if (m_hasCurrentMax)
            marker(m_currentMax);
        if (m_hasCurrentMin)
            marker(m_currentMin);
    }
}

void AngularGauge::paintInstrument(QPainter& painter)
{
    m_drawnValue = m_value;

    // Pointer with its shadow, then the hub over both.
    painter.save();
    painter.rotate(angleOf(m_value));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::shadow);
    // The shadow is offset and drawn first; translating back keeps the rotation for the pointer.
    painter.translate(1.8, 1.8);
    painter.drawPolygon(kArrow.data(), static_cast<int>(kArrow.size()));
    painter.translate(-1.8, -1.8);
    painter.setPen(QPen(style::aircraftOutline, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(m_pointerColor);
    painter.drawPolygon(kArrow.data(), static_cast<int>(kArrow.size()));
    painter.restore();

    QRadialGradient hub(QPointF(-3, -3), 12);
    hub.setColorAt(0, style::bezelLight);
    hub.setColorAt(1, style::hub);
    painter.setPen(QPen(style::bezelEdge, 1));
    painter.setBrush(hub);
    // Drawn last, the hub covers the pointer's root.
    painter.drawEllipse(QPointF(), 8, 8);
}

} // namespace instruments
