#pragma once
// Drawing helpers shared by the instruments: polar points, bezels, scale
// steps and centred text. Angles are in degrees, clockwise from straight up,
// as on a compass card.

#include <QPointF>
#include <QtGlobal>
#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace instruments::detail {

// A moving part that would shift less than this many device pixels is not
// redrawn: the change cannot be seen, and a noisy sensor would otherwise
// have an instrument redrawn for every reading. The value is still taken
// and shown by the next redraw.
inline constexpr qreal kInvisibleShift = 0.2;

QPointF polar(qreal radius, qreal degrees);

// A round bevelled metal bezel between the two radii; the face inside is
// left to the caller.
void drawRoundBezel(QPainter& painter, qreal outerRadius, qreal innerRadius);

// A rectangular bevelled bezel around `outer`, `width` thick.
void drawRectBezel(QPainter& painter, const QRectF& outer, qreal width, qreal cornerRadius);

void drawScrew(QPainter& painter, QPointF centre, qreal radius, qreal slotDegrees);

// A tick running radially from `inner` to `outer` at `degrees`.
void drawRadialTick(QPainter& painter, qreal inner, qreal outer, qreal degrees);

// Text centred on a point, in the painter's current font and pen.
void drawCentredText(QPainter& painter, QPointF centre, const QString& text);

// A "nice" scale step (1, 2, 2.5, 5 times a power of ten) giving about
// `targetCount` intervals over `span`.
double niceStep(double span, int targetCount);

// How many minor intervals a major step of niceStep() is divided into.
int minorDivisions(double majorStep);

// A scale number without trailing noise: as many decimals as the step needs.
QString scaleLabel(double value, double step);

// Degrees normalised to [0, 360).
double wrap360(double degrees);

} // namespace instruments::detail
