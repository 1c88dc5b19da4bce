/*
 * Draws an attitude indicator in a 200-unit square centred on the origin: sky and ground that
 * shift with pitch and turn with roll, a pitch ladder clipped to a smaller window, a fixed bank
 * scale with a pointer that turns with roll, and a fixed aircraft symbol on top. setPitch and
 * setRoll both pass through setAttitude, which clamps, normalises and rounds the values.
 * setAttitude asks for a repaint only when the rounded pair changes. While the widget itself is
 * disabled, readings are dropped and an OFF flag is drawn.
 */
#include "instruments/attitude_indicator.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace instruments {

namespace {

constexpr qreal kBezelOuter = 100;
constexpr qreal kFace = 90;
// Pitch becomes a vertical offset of the sky, ground and ladder: at 10 degrees they move 22 units,
// and 5-degree rungs sit 11 units apart.
constexpr qreal kPixelsPerDegree = 2.2;
constexpr qreal kLadderClip = 66;
constexpr qreal kLadderBand = 44;
constexpr qreal kBankScale = 78;      // radius of the bank scale's arc
constexpr qreal kBankPointer = 76;    // tip of the bank pointer

// One wing of the fixed aircraft reference (the left one; the right is its
// mirror image), as a bar with a short downward elbow at the inner end.
constexpr std::array<QPointF, 6> kLeftWing{{
    {-62, -2.5}, {-22, -2.5}, {-22, 10}, {-27, 10}, {-27, 2.5}, {-62, 2.5},
}};

// Rounding to a tenth means a change below 0.05 degrees leaves the stored value equal, so
// setAttitude skips the repaint.
double roundToTenth(double value)
{
    return std::round(value * 10) / 10 + 0.0; // + 0.0 turns -0 into 0
}

void drawSkyAndGround(QPainter& painter, double pitch)
{
    // Positive pitch gives a positive shift, which with Qt's downward y moves the horizon down and
    // shows more sky.
    const qreal shift = pitch * kPixelsPerDegree;
    constexpr qreal far = 500; // beyond the face at any pitch and bank
    QLinearGradient sky(0, shift - kFace, 0, shift);
    sky.setColorAt(0, style::skyHigh);
    sky.setColorAt(1, style::skyLow);
    // The sky fills the tall rect ending at the horizon and the ground the one starting there;
    // each gradient ramps over the first 90 units from the horizon, and its end colour carries on
    // beyond that.
    painter.fillRect(QRectF(-far, shift - far, 2 * far, far), sky);
    QLinearGradient ground(0, shift, 0, shift + kFace);
    ground.setColorAt(0, style::groundHigh);
    ground.setColorAt(1, style::groundLow);
    painter.fillRect(QRectF(-far, shift, 2 * far, far), ground);
    painter.setPen(QPen(style::horizonLine, 1.6));
    painter.drawLine(QPointF(-far, shift), QPointF(far, shift));
}

void drawPitchLadder(QPainter& painter, double pitch)
{
    // Only the rungs near the aircraft symbol are drawn, as on a flight
    // display: a band about 20 degrees each way that never meets the face.
    const qreal shift = pitch * kPixelsPerDegree;
    painter.setClipRect(QRectF(-60, -kLadderBand, 120, 2 * kLadderBand), Qt::IntersectClip);
    painter.setFont(style::font(style::FontRole::Numeral, 10));
    for (int step = -18; step <= 18; ++step) { // 5 degrees each
        if (step == 0)
            continue;
        const double degrees = step * 5.0;
        // A rung's offset is the pitch shift minus its own angle: at pitch 0 the 10-degree rung
        // sits at y = -22. Rungs more than 52 units out are skipped before drawing, which leaves 8
        // units of slack over the clip band.
        const qreal y = shift - degrees * kPixelsPerDegree;
        if (std::abs(y) > kLadderBand + 8)
            continue;
        // Every even step (10, 20 and so on, positive or negative) is a long, labelled rung; odd
        // steps are short and bare.
        const bool major = step % 2 == 0;
        const qreal half = major ? 22 : 10;
        painter.setPen(QPen(style::marking, major ? 1.5 : 1.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(-half, y), QPointF(half, y));
        if (major) {
            // Both directions share the unsigned number, so the -10 rung is labelled 10.
            const QString label = QString::number(std::abs(degrees), 'f', 0);
            detail::drawCentredText(painter, QPointF(-half - 10, y), label);
            detail::drawCentredText(painter, QPointF(half + 10, y), label);
        }
    }
}

void drawBankScale(QPainter& painter)
{
    painter.setPen(QPen(style::marking, 1.4, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc(-kBankScale, -kBankScale, 2 * kBankScale, 2 * kBankScale);
    // Qt arc angles are in sixteenths of a degree, counterclockwise from three o'clock, so this
    // spans 30 to 150 degrees: 60 degrees each side of the top.
    painter.drawArc(arc, (90 - 60) * 16, 120 * 16);
    for (int d : {10, 20, 30, 45, 60}) {
        // The 30 and 60 degree ticks are longer and heavier than the 10, 20 and 45 degree ones;
        // each is drawn on both sides of the top.
        const qreal length = (d == 30 || d == 60) ? 9 : 5;
        const qreal width = (d == 30 || d == 60) ? 2.0 : 1.4;
        painter.setPen(QPen(style::marking, width, Qt::SolidLine, Qt::FlatCap));
        for (int sign : {-1, 1})
            detail::drawRadialTick(painter, kBankScale, kBankScale + length, sign * d);
    }
    // The zero index: a filled triangle at the top, pointing down at the scale.
    painter.setPen(QPen(style::marking, 1.2));
    painter.setBrush(style::marking);
    const QPointF index[] = {{0, -kBankScale}, {-5, -kBankScale - 9}, {5, -kBankScale - 9}};
    painter.drawPolygon(index, 3);
}

void drawBankPointer(QPainter& painter)
{
    painter.setPen(QPen(style::aircraftOutline, 0.8));
    painter.setBrush(style::aircraft);
    // Its tip at 76 faces the zero index's tip at 78, so at zero roll the two triangles point at
    // each other across the scale.
    const QPointF pointer[] = {{0, -kBankPointer}, {-5.5, -kBankPointer + 9}, {5.5, -kBankPointer + 9}};
    painter.drawPolygon(pointer, 3);
}

void drawAircraftReference(QPainter& painter)
{
    painter.setPen(QPen(style::aircraftOutline, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(style::aircraft);
    painter.drawPolygon(kLeftWing.data(), static_cast<int>(kLeftWing.size()));
    painter.save();
    // The mirror draws the right wing from the same points; save and restore keep the flip from
    // reaching the centre square.
    painter.scale(-1, 1);
    painter.drawPolygon(kLeftWing.data(), static_cast<int>(kLeftWing.size()));
    painter.restore();
    painter.drawRect(QRectF(-3, -3, 6, 6));
}

void drawOffFlag(QPainter& painter)
{
    // The flag sits in the upper left of the face, inside the bezel.
    const QRectF flag(-kFace * 0.62, -kFace * 0.5, 30, 15);
    painter.setPen(QPen(style::aircraftOutline, 0.8));
    painter.setBrush(style::warningFlag);
    painter.drawRect(flag);
    painter.setPen(style::marking);
    painter.setFont(style::font(style::FontRole::Small, 10));
    painter.drawText(flag, Qt::AlignCenter, QStringLiteral("OFF"));
}

} // namespace

AttitudeIndicator::AttitudeIndicator(QWidget* parent) : InstrumentWidget(QSizeF(200, 200), parent)
{
}

// While this returns false, setAttitude drops readings and paintInstrument adds the OFF flag; the
// base class repaints on EnabledChange, so the flag shows at once.
bool AttitudeIndicator::isLive() const
{
    // Only the widget's own flag freezes it, not a disabled ancestor.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void AttitudeIndicator::setPitch(double degrees)
{
    setAttitude(degrees, m_roll);
}

void AttitudeIndicator::setRoll(double degrees)
{
    setAttitude(m_pitch, degrees);
}

void AttitudeIndicator::setAttitude(double pitchDegrees, double rollDegrees)
{
    if (!isLive())
        return;
    // Starting from the stored values lets a non-finite argument leave its own axis unchanged
    // while the other still updates.
    double pitch = m_pitch;
    double roll = m_roll;
    if (std::isfinite(pitchDegrees))
        pitch = roundToTenth(std::clamp(pitchDegrees, -kPitchLimit, kPitchLimit));
    if (std::isfinite(rollDegrees)) {
        // Into (-180, 180]: 180 stays 180, -180 becomes 180.
        roll = roundToTenth(180 - detail::wrap360(180 - rollDegrees));
        if (roll == -180)
            roll = 180;
    }
    // Compared after rounding, so jitter within a tenth of a degree causes no repaint.
    if (pitch == m_pitch && roll == m_roll)
        return;
    m_pitch = pitch;
    m_roll = roll;
    update();
}

void AttitudeIndicator::paintBackground(QPainter& painter)
{
    detail::drawRoundBezel(painter, kBezelOuter, kFace);
}

void AttitudeIndicator::paintInstrument(QPainter& painter)
{
    // Two clip windows: the full face for sky and ground, and the 66-unit circle for the ladder,
    // which keeps it clear of the bank scale.
    QPainterPath face;
    face.addEllipse(QPointF(), kFace, kFace);
    QPainterPath ladderWindow;
    ladderWindow.addEllipse(QPointF(), kLadderClip, kLadderClip);

    painter.save();
    painter.setClipPath(face);
    // Positive Qt angles turn clockwise on screen, so -roll turns sky and ground counterclockwise
    // by the roll angle; the pitch shift is applied inside the rotated frame, along the tilted
    // vertical.
    painter.rotate(-m_roll);
    drawSkyAndGround(painter, m_pitch);
    painter.restore();

    painter.save();
    painter.setClipPath(ladderWindow);
    painter.rotate(-m_roll);
    drawPitchLadder(painter, m_pitch);
    painter.restore();

    painter.save();
    painter.setClipPath(face);
    // The scale is drawn before rotating, so it stays fixed while the pointer turns with the sky.
    drawBankScale(painter);
    painter.rotate(-m_roll);
    drawBankPointer(painter);
    painter.restore();

    // Drawn after restore, unclipped and unrotated, so the aircraft symbol stays level above the
    // moving parts.
    drawAircraftReference(painter);
    if (!isLive())
        drawOffFlag(painter);

    // A faint inner shadow gives the face depth below the bezel.
    QRadialGradient shade(QPointF(), kFace);
    // Only the outer 15 percent of the radius, from 76.5 units out, gets the shading ramp; it is
    // painted last, over everything already drawn near the rim.
    shade.setColorAt(0.85, style::noShade);
    shade.setColorAt(1.0, style::faceShade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(), kFace, kFace);
}

} // namespace instruments
