/*
 * Holds the geometry and painting helpers the instruments share. polar turns a radius and angle
 * into a point with y growing downward, and the tick and bezel helpers build on it and on layered
 * fills. niceStep, minorDivisions and scaleLabel choose scale spacing and number formats, and
 * wrap360 normalises angles.
 */
#include "scale_util.h"

#include "instruments/instrument_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace instruments::detail {

QPointF polar(qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    // 0 degrees gives (0, -r), the top, and 90 gives (r, 0), the right, so angles run clockwise on
    // screen.
    return {radius * std::sin(a), -radius * std::cos(a)};
}

void drawRoundBezel(QPainter& painter, qreal outerRadius, qreal innerRadius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Light from the upper left: the outer slope catches it, the inner
    // slope facing the other way is shaded, which reads as a raised ring.
    QLinearGradient outer(-outerRadius, -outerRadius, outerRadius, outerRadius);
    outer.setColorAt(0, style::bezelLight);
    outer.setColorAt(1, style::bezelDark);
    // Each disc paints over the last, so only rings remain: a 0.8-unit edge, the lit outer slope,
    // the shaded inner slope, and a 0.8-unit edge just outside the face the caller draws. With
    // radii 100 and 90 the slopes meet at 95.5.
    painter.setBrush(style::bezelEdge);
    painter.drawEllipse(QPointF(), outerRadius, outerRadius);
    painter.setBrush(outer);
    const qreal r1 = outerRadius - 0.8;
    painter.drawEllipse(QPointF(), r1, r1);
    const qreal r2 = (outerRadius + innerRadius) / 2 + 0.5;
    QLinearGradient inner(-r2, -r2, r2, r2);
    inner.setColorAt(0, style::bezelDark);
    inner.setColorAt(1, style::bezelLight);
    painter.setBrush(inner);
    painter.drawEllipse(QPointF(), r2, r2);
    painter.setBrush(style::bezelEdge);
    painter.drawEllipse(QPointF(), innerRadius + 0.8, innerRadius + 0.8);
    painter.restore();
}

void drawRectBezel(QPainter& painter, const QRectF& outer, qreal width, qreal cornerRadius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QLinearGradient light(outer.topLeft(), outer.bottomRight());
    light.setColorAt(0, style::bezelLight);
    light.setColorAt(1, style::bezelDark);
    painter.setBrush(style::bezelEdge);
    painter.drawRoundedRect(outer, cornerRadius, cornerRadius);
    painter.setBrush(light);
    painter.drawRoundedRect(outer.adjusted(0.8, 0.8, -0.8, -0.8), cornerRadius, cornerRadius);
    // The reversed gradient starts half the bezel width in: 3 units for a width of 6.
    const QRectF mid = outer.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QLinearGradient shade(mid.topLeft(), mid.bottomRight());
    shade.setColorAt(0, style::bezelDark);
    shade.setColorAt(1, style::bezelLight);
    painter.setBrush(shade);
    painter.drawRoundedRect(mid, cornerRadius * 0.7, cornerRadius * 0.7);
    painter.restore();
}

void drawScrew(QPainter& painter, QPointF centre, qreal radius, qreal slotDegrees)
{
    painter.save();
    painter.translate(centre);
    // The highlight is offset up and left, matching the bezels' light.
    QRadialGradient head(QPointF(-radius / 3, -radius / 3), radius * 1.4);
    head.setColorAt(0, style::bezelLight);
    head.setColorAt(1, style::bezelDark);
    painter.setPen(QPen(style::bezelEdge, radius * 0.15));
    painter.setBrush(head);
    painter.drawEllipse(QPointF(), radius, radius);
    painter.rotate(slotDegrees);
    painter.setPen(QPen(style::bezelEdge, radius * 0.3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-radius * 0.75, 0), QPointF(radius * 0.75, 0));
    painter.restore();
}

void drawRadialTick(QPainter& painter, qreal inner, qreal outer, qreal degrees)
{
    painter.drawLine(polar(inner, degrees), polar(outer, degrees));
}

void drawCentredText(QPainter& painter, QPointF centre, const QString& text)
{
    // A box far larger than any label; AlignCenter puts the text's centre
    // on the point whatever the font.
    constexpr qreal box = 400;
    painter.drawText(QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), Qt::AlignCenter,
                     text);
}

double niceStep(double span, int targetCount)
{
    // Also catches a NaN span, since the comparison is then false.
    if (!(span > 0) || targetCount < 1)
        return 1;
    const double raw = span / targetCount;
    // For span 100 and 4 intervals, raw is 25 and magnitude 10, and the first mantissa reaching it
    // is 2.5, giving 25; the tolerance keeps a raw value a hair above a candidate from skipping
    // it.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (mantissa * magnitude >= raw * (1 - 1e-9))
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

int minorDivisions(double majorStep)
{
    // The +1e-9 keeps a log10 that lands just under a whole number, as for 1000, from pushing the
    // mantissa to 10. A step of 2, 20 or 0.2 splits into 4; 25 or 50 splits into 5.
    const double mantissa = majorStep / std::pow(10.0, std::floor(std::log10(majorStep) + 1e-9));
    if (std::abs(mantissa - 2) < 1e-6)
        return 4;
    return 5;
}

QString scaleLabel(double value, double step)
{
    int decimals = 0;
    // Decimals are the fewest that make the step whole, up to 6: step 0.25 gives 2, so 0.5 prints
    // as "0.50".
    while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    if (std::abs(value) < step * 1e-9)
        value = 0; // no "-0"
    return QString::number(value, 'f', decimals);
}

double wrap360(double degrees)
{
    // fmod keeps the sign: -30 gives -30, and adding 360 gives 330.
    double h = std::fmod(degrees, 360.0);
    if (h < 0)
        h += 360.0;
    // fmod of a tiny negative number plus 360 rounds to 360 itself.
    if (h >= 360.0)
        h = 0;
    return h + 0.0; // no -0
}

} // namespace instruments::detail
