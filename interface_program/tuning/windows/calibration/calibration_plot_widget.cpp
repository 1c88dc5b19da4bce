/*
 * Draws a CalibrationPlot onto a cached image so that each progress event paints only what is new.
 * A background image (card, letters, ring all uncovered) is cached per widget size. A picture
 * starts as a copy of it and has marks added in order, tracked by a drawn-marks count and a
 * per-sector covered flag. plotChanged() rebuilds the picture when the plot's generation, the size
 * or the mark count says the drawn marks are stale; otherwise it paints only the new marks and
 * requests an update of their dirty rectangle, which it also keeps for lastDirty(). paintEvent()
 * copies the exposed region and draws the fit overlay on top on every paint.
 */
#include "tuning/windows/calibration/calibration_plot_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "tuning/windows/calibration/calibration_plot.h"
#include "tuning/calibration_style.h"

namespace vantor {

namespace {

// The square's side in plot units: 36000.
constexpr double kSpan = 2.0 * CalibrationPlot::kHalfSize;  // plot units across the square
// Just outside the card's radius of 16384 and inside the square's half-side of 18000.
constexpr double kRingInner = 16700, kRingOuter = 17300;     // the coverage ring, plot units from the centre
// Each point is a 3 x 3 pixel square around the pixel it falls in.
constexpr int kDotPixels = 3;                                // drawing width of the original plot

}  // namespace

CalibrationPlotWidget::CalibrationPlotWidget(QWidget* parent) : QWidget(parent)
{
    // paintEvent always covers its whole exposed rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CalibrationPlotWidget::setPlot(const CalibrationPlot* plot)
{
    m_plot = plot;
    // A generation the plot will not match, so the next plotChanged() rebuilds.
    m_generation = ~std::uint64_t{0};
    plotChanged();
}

void CalibrationPlotWidget::setCardLetters(const std::array<QString, 4>& letters)
{
    m_letters = letters;
    // The letters are drawn into the background, so it must be drawn again.
    m_card = QImage();
    m_generation = ~std::uint64_t{0};
    plotChanged();
}

double CalibrationPlotWidget::unitsToPixels() const
{
    // With a 500-pixel side, 500 / 36000 ≈ 0.0139 pixels per unit.
    return m_side / kSpan;
}

QPointF CalibrationPlotWidget::toPixel(double x, double y) const
{
    // With a 500 x 500 widget, (0, -16384) maps to (250, 250 - 227.6) = (250, 22.4).
    return m_centre + QPointF(x, y) * unitsToPixels();
}

void CalibrationPlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both the background and the picture depend on the size.
    m_card = QImage();
    m_generation = ~std::uint64_t{0};
    plotChanged();
}

void CalibrationPlotWidget::drawCard(QPainter& p) const
{
    // The square is only min(width, height) across, so the rest of the widget gets the window
    // colour.
    p.fillRect(QRectF(0, 0, width(), height()), palette().window());
    const double k = unitsToPixels();
    const QRectF square(m_centre.x() - m_side / 2, m_centre.y() - m_side / 2, m_side, m_side);
    p.fillRect(square, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(calstyle::kCard);
    // The card's radius is one clean horizontal field, with rings at quarters of it.
    const double card = CalibrationPlot::kFieldLength * k;
    p.drawEllipse(m_centre, card, card);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(calstyle::kCardLines, 1));
    for (double r : {0.25, 0.5, 0.75, 1.0})
        p.drawEllipse(m_centre, card * r, card * r);
    // A tick every 10 degrees, longer every 30.
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * std::numbers::pi / 180;
        const double inner = card * (deg % 30 == 0 ? 0.88 : 0.94);
        // 0 degrees points up and 90 to the right, as in CalibrationPlot::headingOf.
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(m_centre + dir * inner, m_centre + dir * card);
    }
    p.setPen(QPen(calstyle::kCardLines, 1, Qt::DotLine));
    p.drawLine(QPointF(m_centre.x(), square.top()), QPointF(m_centre.x(), square.bottom()));
    p.drawLine(QPointF(square.left(), m_centre.y()), QPointF(square.right(), m_centre.y()));
    p.setPen(QPen(calstyle::kCardLines, 1));
    // Shrunk by one pixel so the 1-pixel outline stays inside the square.
    p.drawRect(square.adjusted(0, 0, -1, -1));
    // N, E, S, W at the middle of the top, right, bottom and left edges.
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(calstyle::kCardLetters);
    const QFontMetricsF fm(f);
    const double h = fm.height();
    // m_letters is taken in the order top, right, bottom, left, each inset 0.6 of the font height
    // from its edge.
    const std::array<QPointF, 4> at{QPointF(m_centre.x(), square.top() + h * 0.6),
                                    QPointF(square.right() - h * 0.6, m_centre.y()),
                                    QPointF(m_centre.x(), square.bottom() - h * 0.6),
                                    QPointF(square.left() + h * 0.6, m_centre.y())};
    for (std::size_t i = 0; i < 4; ++i) {
        const double w = fm.horizontalAdvance(m_letters[i]);
        p.drawText(QRectF(at[i].x() - w / 2 - 2, at[i].y() - h / 2, w + 4, h), Qt::AlignCenter, m_letters[i]);
    }
    // The ring of headings, none covered yet.
    for (int sector = 0; sector < CalibrationPlot::kSectors; ++sector)
        p.fillPath(sectorPath(sector), calstyle::kUncovered);
}

// One sector of the coverage ring, 8 of its 10 degrees, clockwise from north.
QPainterPath CalibrationPlotWidget::sectorPath(int s) const
{
    const double k = unitsToPixels();
    const auto around = [&](double r) { return QRectF(m_centre.x() - r * k, m_centre.y() - r * k, 2 * r * k, 2 * r * k); };
    // Sector s covers headings 10s to 10s + 10; Qt's angle is 90 minus the heading. For s = 0 the
    // arc runs from 81 to 89 degrees in Qt terms, headings 9 down to 1, leaving a 1-degree gap at
    // each side.
    const double startDeg = 90.0 - s * 10.0 - 9.0;  // Qt counts anticlockwise from east
    QPainterPath arc;
    arc.arcMoveTo(around(kRingOuter), startDeg);
    arc.arcTo(around(kRingOuter), startDeg, 8.0);
    // The outer arc out, the inner arc back, then closing makes a band segment.
    arc.arcTo(around(kRingInner), startDeg + 8.0, -8.0);
    arc.closeSubpath();
    return arc;
}

QRect CalibrationPlotWidget::drawSector(QPainter& p, int s) const
{
    const QPainterPath arc = sectorPath(s);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(arc, calstyle::kCovered);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Grown by a pixel each way to cover the antialiased edge.
    return arc.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect CalibrationPlotWidget::drawMarks(QPainter& p, std::size_t from)
{
    QRect dirty;
    const auto& marks = m_plot->marks();
    const double k = unitsToPixels();
    const double arm = CalibrationPlot::kCrossArm * k;
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = from; i < marks.size(); ++i) {
        const PlotMark& m = marks[i];
        const QColor colour = m.colour == MarkColour::DarkBlue ? calstyle::kDarkBlue : calstyle::kLightGrey;
        const QPointF c = toPixel(m.x, m.y);
        // Flooring picks the pixel; the square spans it and one pixel on each side.
        const QPoint dot(static_cast<int>(std::floor(c.x())), static_cast<int>(std::floor(c.y())));
        QRect r(dot.x() - 1, dot.y() - 1, kDotPixels, kDotPixels);
        p.fillRect(r, colour);
        if (m.shape == MarkShape::Cross) {
            p.setPen(QPen(colour, 1));
            p.drawLine(c - QPointF(arm, arm), c + QPointF(arm, arm));
            p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
            // With side 500 the arm is about 9.7 pixels, so a = 11 and the dirty square is 23
            // pixels across, covering both diagonals and their pen.
            const int a = static_cast<int>(std::ceil(arm)) + 1;
            r = r.united(QRect(dot.x() - a, dot.y() - a, 2 * a + 1, 2 * a + 1));
        }
        dirty = dirty.united(r);
    }
    // Sectors of the ring that have just become covered.
    const auto& coverage = m_plot->coverage();
    // m_covered mirrors what the ring in the picture shows, so only sectors newly gaining readings
    // are painted.
    for (int s = 0; s < CalibrationPlot::kSectors; ++s) {
        const bool covered = coverage[static_cast<std::size_t>(s)] > 0;
        if (covered && !m_covered[static_cast<std::size_t>(s)])
            dirty = dirty.united(drawSector(p, s));
        m_covered[static_cast<std::size_t>(s)] = covered;
    }
    return dirty;
}

void CalibrationPlotWidget::rebuild()
{
    m_side = std::min(width(), height());
    m_centre = QPointF(width() / 2.0, height() / 2.0);
    // A rebuild at the same size reuses the cached background.
    if (m_card.size() != size()) {
        m_card = QImage(size(), QImage::Format_RGB32);
        QPainter p(&m_card);
        drawCard(p);
    }
    // QImage is implicitly shared, so the picture is detached from the background only when marks
    // are painted on it.
    m_picture = m_card;
    // Matches the all-uncovered ring just copied; every mark will be drawn again.
    m_covered.fill(false);
    m_drawn = 0;
}

void CalibrationPlotWidget::plotChanged()
{
    // No image can be drawn at zero size; resizeEvent() calls again once the widget has a size.
    if (width() <= 0 || height() <= 0)
        return;
    const bool fresh = !m_plot || m_plot->generation() != m_generation || m_picture.size() != size() ||
                       m_plot->marks().size() < m_drawn;
    if (fresh) {
        rebuild();
        m_generation = m_plot ? m_plot->generation() : 0;
    }
    QRect dirty;
    if (m_plot && m_drawn < m_plot->marks().size()) {
        QPainter p(&m_picture);
        dirty = drawMarks(p, m_drawn);
        m_drawn = m_plot->marks().size();
    }
    if (fresh) {
        // After a rebuild the whole widget is repainted; otherwise only the clipped dirty area,
        // and nothing when no new mark changed pixels.
        m_lastDirty = rect();
        update();
    } else if (!dirty.isEmpty()) {
        m_lastDirty = dirty.intersected(rect());
        update(m_lastDirty);
    } else {
        m_lastDirty = QRect();
    }
}

void CalibrationPlotWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The picture does not match the widget yet, so the widget is just filled.
    if (m_picture.size() != size()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    p.drawImage(event->rect(), m_picture, event->rect());
    // The overlay is never put into the picture, so each paint draws it again over the copied
    // region.
    if (!m_plot || !m_plot->overlay())
        return;
    const PlotOverlay& o = *m_plot->overlay();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(calstyle::kFit, 2));
    QPolygonF outline;
    for (const auto& pt : o.outline)
        outline << toPixel(pt[0], pt[1]);
    if (!outline.isEmpty())
        p.drawPolygon(outline);
    // The centre: a small circle with a cross through it.
    const QPointF c = toPixel(o.centreX, o.centreY);
    // The centre marker grows with the plot but is never below 4 pixels; its cross reaches 1.6
    // times the radius.
    const double r = std::max(4.0, m_side / 60);
    p.drawEllipse(c, r, r);
    p.drawLine(c - QPointF(r * 1.6, 0), c + QPointF(r * 1.6, 0));
    p.drawLine(c - QPointF(0, r * 1.6), c + QPointF(0, r * 1.6));
}

}  // namespace vantor
