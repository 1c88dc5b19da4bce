/*
 * Draws a ZRefPlot into an off-screen image, and paintEvent copies the exposed part of that image
 * to the screen. plotChanged compares the plot's generation, the image size and the line length
 * with what it last drew. If any of them changed, it redraws the grid and the whole line and
 * repaints everything. Otherwise it draws only the segments added since the last call and repaints
 * just their bounding box.
 */
#include "tuning/windows/z_reference/z_reference_plot_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "tuning/calibration_style.h"
#include "tuning/windows/z_reference/z_reference_plot.h"

namespace vantor {

ZReferencePlotWidget::ZReferencePlotWidget(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole widget, either from the image or with white, so Qt need not
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZReferencePlotWidget::setPlot(const ZRefPlot* plot)
{
    m_plot = plot;
    // Invalidating the remembered generation makes the next plotChanged rebuild, even when the new
    // plot's counter matches the old one.
    m_generation = ~std::uint64_t{0};
    plotChanged();
}

QPointF ZReferencePlotWidget::toPixel(double index, double value) const
{
    if (!m_plot)
        return {};
    const double w = width() - 1, h = height() - 1;
    const double range = m_plot->top() - m_plot->bottom();
    // With top 120, bottom 40 and h 99, a field of 80 lands at (120-80)/80*99 = 49.5, midway down;
    // a zero range puts every point on the middle row.
    const double y = range != 0 ? (m_plot->top() - value) / range * h : h / 2;
    return {index / m_plot->span() * w, y};
}

void ZReferencePlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_generation = ~std::uint64_t{0};
    plotChanged();
}

void ZReferencePlotWidget::rebuild()
{
    m_picture = QImage(size(), QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    QPainter p(&m_picture);
    // Seven inner lines of the eight divisions; the middle one (the mean) solid.
    const double h = height() - 1;
    for (int i = 1; i < ZRefPlot::kDivisions; ++i) {
        const double y = h * i / ZRefPlot::kDivisions;
        if (i == ZRefPlot::kDivisions / 2)
            p.setPen(QPen(palette().button().color().darker(115), 2));
        else
            p.setPen(QPen(calstyle::kLightGrey, 1, Qt::DashLine));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    p.setPen(QPen(calstyle::kCardLines, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The grid has replaced the picture, so the line must be drawn again from its first point.
    m_drawn = 0;
}

QRect ZReferencePlotWidget::drawSegments(std::size_t from)
{
    const auto& line = m_plot->line();
    if (line.size() < 2 || from >= line.size())
        return {};
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(calstyle::kDarkBlue, m_plot->lineWidth()));
    p.setClipRect(rect());
    QRectF dirty;
    // m_drawn counts points, and segment i joins point i-1 to i; with 5 drawn and 7 in the line,
    // segments 4-5 and 5-6 are drawn.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < line.size(); ++i) {
        const QPointF a = toPixel(double(i - 1), line[i - 1]), b = toPixel(double(i), line[i]);
        p.drawLine(a, b);
        dirty = dirty.united(QRectF(a, b).normalized());
    }
    // Widened by 3 pixels so the pen width and antialiasing stay inside the repainted area.
    return dirty.toAlignedRect().adjusted(-3, -3, 3, 3);
}

void ZReferencePlotWidget::plotChanged()
{
    if (width() <= 0 || height() <= 0)
        return;
    // A line shorter than what was drawn cannot be extended, so it too forces a rebuild.
    const bool fresh = !m_plot || m_plot->generation() != m_generation || m_picture.size() != size() ||
                       m_plot->line().size() < m_drawn;
    if (fresh) {
        rebuild();
        m_generation = m_plot ? m_plot->generation() : 0;
    }
    QRect dirty;
    if (m_plot) {
        dirty = drawSegments(m_drawn);
        m_drawn = m_plot->line().size();
    }
    if (fresh)
        update();
    else if (!dirty.isEmpty())
        update(dirty);
}

void ZReferencePlotWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Until plotChanged has built a picture of the current size, the widget shows plain white.
    if (m_picture.size() != size()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.drawImage(event->rect(), m_picture, event->rect());
}

}  // namespace vantor
