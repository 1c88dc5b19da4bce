/*
 * Draws a HeadingErrorCurve as a small chart: the title, a symmetric vertical scale in whole
 * degrees, grid lines every 90 degrees of heading, one polyline per curve and a legend giving each
 * curve's largest error. setCurve and setTexts only store their values and request a repaint.
 * paintEvent then reads them and calls scaleDegrees afresh, so the chart follows the last values
 * set. Until a curve is set, only the frame and the title are drawn.
 */
#include "tuning/windows/calibration/heading_error_widget.h"

#include <QPainter>

#include <cmath>

#include "tuning/calibration_style.h"

namespace vantor {

HeadingErrorWidget::HeadingErrorWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 90);
}

void HeadingErrorWidget::setCurve(const std::optional<HeadingErrorCurve>& curve)
{
    m_curve = curve;
    update();
}

void HeadingErrorWidget::setTexts(const QString& title, const std::array<QString, 3>& legend)
{
    m_title = title;
    m_legend = legend;
    update();
}

double HeadingErrorWidget::scaleDegrees() const
{
    if (!m_curve)
        return 1;
    // The matrix curve counts only when hasMatrix is set, so an undrawn curve never widens the
    // scale. For example, worst errors of 5.72 and 0.3 give a scale of 6.
    const double worst = std::max({HeadingErrorCurve::worst(m_curve->oldOffsets),
                                   HeadingErrorCurve::worst(m_curve->newOffsets),
                                   m_curve->hasMatrix ? HeadingErrorCurve::worst(m_curve->withMatrix) : 0.0});
    // A whole number of degrees, at least one, so that small errors look small.
    return std::max(1.0, std::ceil(worst));
}

void HeadingErrorWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(calstyle::kCardLines);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font());
    const int line = fm.height();
    p.setPen(palette().windowText().color());
    p.drawText(QRect(4, 2, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_curve)
        return;

    const double scale = scaleDegrees();
    const QString top = QString::number(scale, 'f', 0);
    // The left margin fits the widest scale label, "-" plus the top value, with 8 pixels to spare.
    const int left = fm.horizontalAdvance("-" + top) + 8;
    // The legend, each entry with its largest error, on one line or two.
    const std::array<QColor, 3> colours{calstyle::kErrorOld, calstyle::kErrorNew, calstyle::kErrorMatrix};
    const std::array<double, 3> worst{HeadingErrorCurve::worst(m_curve->oldOffsets),
                                      HeadingErrorCurve::worst(m_curve->newOffsets),
                                      HeadingErrorCurve::worst(m_curve->withMatrix)};
    const std::size_t entries = m_curve->hasMatrix ? 3 : 2;
    std::array<QString, 3> legend;
    double legendWidth = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        legend[i] = m_legend[i] + QString(" %1\u00B0").arg(worst[i], 0, 'f', 1);
        // The 23 pixels per entry match the drawing loop below: a 13-pixel swatch and gap before
        // the text, plus 10 pixels after it.
        legendWidth += 23 + fm.horizontalAdvance(legend[i]);
    }
    // A second legend line is reserved when the entries, laid side by side after the margin, would
    // run past the right edge.
    const int legendLines = left + legendWidth > width() - 4 ? 2 : 1;
    // The chart height leaves room for the title line, the reserved legend lines and the margins
    // between them.
    const QRectF chart(left, line + 6, width() - left - 6, height() - (1 + legendLines) * line - 14);
    // In a widget this small, only the frame and the title are shown.
    if (chart.width() < 20 || chart.height() < 20)
        return;
    // Zero line and the scale.
    p.setPen(QPen(calstyle::kLightGrey, 1));
    p.drawLine(QPointF(chart.left(), chart.center().y()), QPointF(chart.right(), chart.center().y()));
    // Only 90, 180 and 270 get grid lines, because 0 and 360 degrees are the chart's edges.
    for (int deg = 90; deg < 360; deg += 90) {
        const double x = chart.left() + chart.width() * deg / 360.0;
        p.drawLine(QPointF(x, chart.top()), QPointF(x, chart.bottom()));
    }
    p.setPen(palette().windowText().color());
    p.drawText(QRectF(0, chart.top() - line / 2.0, left - 4, line), Qt::AlignRight | Qt::AlignVCenter, top);
    p.drawText(QRectF(0, chart.center().y() - line / 2.0, left - 4, line), Qt::AlignRight | Qt::AlignVCenter, "0");
    p.drawText(QRectF(0, chart.bottom() - line / 2.0, left - 4, line), Qt::AlignRight | Qt::AlignVCenter, "-" + top);
    p.setPen(calstyle::kCardLines);
    p.drawRect(chart);

    p.setRenderHint(QPainter::Antialiasing, true);
    const auto draw = [&](const std::array<double, HeadingErrorCurve::kSteps>& e, const QColor& colour,
                          Qt::PenStyle style) {
        QPolygonF line;
        // The loop runs to kSteps inclusive, and the index wraps back to heading 0, so each curve
        // closes at 360 degrees.
        for (int i = 0; i <= HeadingErrorCurve::kSteps; ++i) {
            const double v = std::clamp(e[static_cast<std::size_t>(i % HeadingErrorCurve::kSteps)], -scale, scale);
            // Plus scale maps to the chart's top and minus scale to its bottom. Clamping keeps
            // every point inside the chart.
            line << QPointF(chart.left() + chart.width() * i / HeadingErrorCurve::kSteps,
                            chart.center().y() - v / scale * chart.height() / 2);
        }
        p.setPen(QPen(colour, 1.6, style));
        p.drawPolyline(line);
    };
    draw(m_curve->oldOffsets, calstyle::kErrorOld, Qt::SolidLine);
    draw(m_curve->newOffsets, calstyle::kErrorNew, Qt::SolidLine);
    if (m_curve->hasMatrix)
        draw(m_curve->withMatrix, calstyle::kErrorMatrix, Qt::DashLine);

    p.setRenderHint(QPainter::Antialiasing, false);
    double x = chart.left();
    double y = chart.bottom() + 4;
    for (std::size_t i = 0; i < entries; ++i) {
        const double w = 13 + fm.horizontalAdvance(legend[i]);
        // An entry moves to the next line only if the current line already holds one, so no line
        // is left empty.
        if (x > chart.left() && x + w > width() - 4) {
            x = chart.left();
            y += line + 2;
        }
        // The swatch is 10 by 3 pixels, centred on the text line.
        p.fillRect(QRectF(x, y + line / 2.0 - 1, 10, 3), colours[i]);
        p.setPen(palette().windowText().color());
        p.drawText(QPointF(x + 13, y + fm.ascent()), legend[i]);
        x += w + 10;
    }
}

}  // namespace vantor
